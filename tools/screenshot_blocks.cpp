// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the shared screen building blocks and the theme's controls
// offscreen and writes them as PNGs, for looking at the look without a
// display:
//
//   screenshot_blocks [output directory]      (default: /work/shots)
//
// Writes blocks_page.png (a page with buttons of every kind, inputs, tabs,
// a table and notices), blocks_narrow.png (the same page narrow, actions
// wrapped), blocks_confirm.png, blocks_prompt.png, blocks_menu.png and
// blocks_async.png.

#include "data/errors.h"
#include "l10n/app_localizations.h"
#include "testkit/await.h"
#include "testkit/find_child.h"
#include "testkit/offscreen_application.h"
#include "ui/framework/error_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/prompt_text_dialog.h"
#include "ui/widgets/screen_scaffold.h"
#include "ui/widgets/toast.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Waits, then paints the widget into a pixmap and writes it as a PNG. The result goes back to
// main, which folds it into the exit code, so a failed write is reported without stopping the
// later pictures.
bool save(QWidget* widget, const QString& path)
{
    settle(400); // fade-ins and layouts finish
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Returns a button without a parent. The caller has to put it into a layout or hand it to the
// page, which then takes it over; the same holds for label() and card() below.
QPushButton* button(const QString& text, theme::ButtonKind kind, bool enabled = true)
{
    auto* b = new QPushButton(text);
    theme::setKind(b, kind);
    b->setEnabled(enabled);
    return b;
}

// Word wrap is on for each label, so a long text breaks into lines instead of forcing its card
// wider.
QLabel* label(const QString& text, theme::TextStyle style)
{
    auto* l = new QLabel(text);
    theme::setTextStyle(l, style);
    l->setWordWrap(true);
    return l;
}

QFrame* card()
{
    auto* frame = new QFrame;
    theme::makeCard(frame);
    return frame;
}

// Every button kind, enabled and disabled.
QWidget* buttonCard()
{
    auto* frame = card();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(label(QStringLiteral("Schaltflächen"), theme::TextStyle::heading));
    for (const bool enabled : {true, false}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(button(QStringLiteral("Speichern"), theme::ButtonKind::primary, enabled));
        row->addWidget(button(QStringLiteral("Abbrechen"), theme::ButtonKind::outlined, enabled));
        row->addWidget(button(QStringLiteral("Mehr"), theme::ButtonKind::ghost, enabled));
        row->addWidget(button(QStringLiteral("Löschen"), theme::ButtonKind::destructive, enabled));
        // The stretch takes the spare width, so the four buttons keep their natural size at the
        // left edge.
        row->addStretch(1);
        // The row had no parent widget while it was filled. Adding it here is what makes its
        // buttons children of the card; without this step they would stay outside it.
        layout->addLayout(row);
    }
    layout->addWidget(label(QStringLiteral("Kleiner Text für Hinweise und Fehlerzeilen."), theme::TextStyle::small));
    auto* error = label(QStringLiteral("Bitte einen Namen eingeben."), theme::TextStyle::small);
    theme::setDestructive(error);
    layout->addWidget(error);
    layout->addWidget(label(QStringLiteral("Gedämpfter Text für Beschreibungen."), theme::TextStyle::muted));
    return frame;
}

// Inputs of every kind.
QWidget* inputCard()
{
    auto* frame = card();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(label(QStringLiteral("Eingaben"), theme::TextStyle::heading));

    auto* form = new QFormLayout;
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* name = new QLineEdit;
    name->setPlaceholderText(QStringLiteral("z. B. 5a"));
    form->addRow(QStringLiteral("Name"), name);
    auto* focused = new QLineEdit(QStringLiteral("Mathematik"));
    // main looks this field up by its object name to give it the focus, and goes on without focus
    // if the name isn't found. Change the name in both places.
    focused->setObjectName(QStringLiteral("focusedInput"));
    form->addRow(QStringLiteral("Fach"), focused);
    auto* year = new QComboBox;
    year->addItems({QStringLiteral("2025/26"), QStringLiteral("2024/25"), QStringLiteral("2023/24")});
    form->addRow(QStringLiteral("Schuljahr"), year);
    auto* points = new QSpinBox;
    // The range comes before the value because setValue clamps to the current range. 40 would also
    // fit the default 0 to 99, but a sample value of 100 would be cut to 99 if it were set first.
    points->setRange(0, 100);
    points->setValue(40);
    points->setSuffix(QStringLiteral(" Punkte"));
    form->addRow(QStringLiteral("Punkte"), points);
    auto* date = new QDateEdit(QDate(2026, 2, 1));
    date->setCalendarPopup(true);
    form->addRow(QStringLiteral("Halbjahr ab"), date);
    auto* disabled = new QLineEdit(QStringLiteral("gesperrt"));
    disabled->setEnabled(false);
    form->addRow(QStringLiteral("Deaktiviert"), disabled);
    layout->addLayout(form);

    auto* checks = new QHBoxLayout;
    checks->setSpacing(20);
    auto* on = new QCheckBox(QStringLiteral("Automatisch prüfen"));
    on->setChecked(true);
    checks->addWidget(on);
    checks->addWidget(new QCheckBox(QStringLiteral("Aus")));
    // Both radio buttons end up as children of the same card, which makes them exclude each other:
    // checking one of them unchecks the other.
    auto* radio = new QRadioButton(QStringLiteral("Punkte"));
    radio->setChecked(true);
    checks->addWidget(radio);
    checks->addWidget(new QRadioButton(QStringLiteral("Noten")));
    checks->addStretch(1);
    layout->addLayout(checks);
    return frame;
}

// A table of students in a tab, as on the class screen.
QWidget* tabs()
{
    auto* model = new QStandardItemModel(0, 4);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Schriftlich"), QStringLiteral("Mündlich"),
        QStringLiteral("Halbjahr")});
    const char* rows[][4] = {{"Anna Berg", "2,3", "1,7", "2"}, {"Ben Clausen", "3,0", "2,7", "3"},
        {"Clara Dietz", "1,3", "1,0", "1"}, {"David Engel", "4,0", "3,3", "4+"}, {"Eva Fischer", "2,0", "2,3", "2"},
        {"Finn Graf", "2,7", "3,0", "3+"}, {"Greta Hahn", "1,7", "2,0", "2+"}, {"Hannes Illner", "3,3", "3,7", "3-"},
        {"Ida Jansen", "2,3", "2,0", "2"}, {"Jonas Kraus", "5,0", "4,3", "5+"}, {"Kim Lorenz", "2,0", "1,7", "2+"},
        {"Lena Meier", "3,0", "3,3", "3"}, {"Mats Neumann", "1,3", "2,0", "1-"}, {"Nora Otto", "2,7", "2,3", "2-"},
        {"Ole Peters", "3,7", "4,0", "4+"}, {"Paula Quast", "1,0", "1,3", "1"}, {"Quentin Roth", "2,3", "2,7", "2-"},
        {"Rita Schulz", "4,3", "3,7", "4"}};
    // Each entry becomes one table row of four items, in the order of the header labels. appendRow
    // hands the items over to the model, so they aren't deleted here.
    for (const auto& row : rows) {
        QList<QStandardItem*> items;
        for (const char* cell : row)
            items << new QStandardItem(QString::fromUtf8(cell));
        // Starts at 1 so that the name in column 0 stays left-aligned and the three grade columns
        // are set to the right.
        for (int i = 1; i < 4; ++i)
            items[i]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow(items);
    }
    auto* table = new QTableView;
    table->setObjectName(QStringLiteral("studentsTable"));
    table->setModel(model);
    // A view doesn't take ownership of its model. Making the table the parent deletes the model
    // together with it.
    model->setParent(table);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for the whole header, which would otherwise set column 0 back to
    // ResizeToContents. It also needs the model to be set already, since the column has to exist.
    // The names then take the width the grades leave over.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Overrides the left default for columns 1 to 3, so each grade header lines up with the
    // right-aligned cells below it. The flags are stored as a plain int because header data is a
    // QVariant.
    for (int column = 1; column < 4; ++column)
        model->setHeaderData(column, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    // At 36 pixels each, the 18 rows ask for 648 pixels, nearly the whole 720 of the window before
    // title, tabs and header are counted.
    table->verticalHeader()->setDefaultSectionSize(36);
    // Selects the third row, Clara Dietz. main hovers over a different row, so one picture shows
    // both states.
    table->selectRow(2);
    // Without tracking, Qt delivers mouse moves only while a button is held down, and main moves
    // the pointer with none pressed.
    table->setMouseTracking(true);

    auto* list = new QListWidget;
    for (const char* text : {"Mathematik", "Deutsch", "Englisch", "Biologie", "Geschichte"})
        list->addItem(QString::fromUtf8(text));
    list->setCurrentRow(1);

    // The first tab added becomes the current one and nothing switches it, so the other two add
    // only their titles to the pictures.
    auto* tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    auto* overview = new QWidget;
    auto* overviewLayout = new QVBoxLayout(overview);
    overviewLayout->setContentsMargins(0, 16, 0, 0);
    overviewLayout->addWidget(table);
    tabs->addTab(overview, QStringLiteral("Übersicht"));
    auto* subjects = new QWidget;
    auto* subjectsLayout = new QVBoxLayout(subjects);
    subjectsLayout->setContentsMargins(0, 16, 0, 0);
    subjectsLayout->addWidget(list);
    tabs->addTab(subjects, QStringLiteral("Fächer"));
    tabs->addTab(new QWidget, AppLocalizations::of().studentCount(27));
    return tabs;
}

ScreenScaffold* makeScreen()
{
    auto* page = new ScreenScaffold(QStringLiteral("Klasse 5a"));
    // The 27 is sample text, repeated in the third tab's title; it isn't counted from the table,
    // which holds 18 rows.
    page->setSubtitle(QStringLiteral("Schuljahr 2025/26 · ") + AppLocalizations::of().studentCount(27));
    page->addAction(button(QStringLiteral("Bericht"), theme::ButtonKind::ghost));
    page->addAction(button(QStringLiteral("Sicherungspunkte"), theme::ButtonKind::outlined));
    page->addAction(button(QStringLiteral("Klasse löschen"), theme::ButtonKind::destructive));
    page->addAction(button(QStringLiteral("Neue Prüfung"), theme::ButtonKind::primary));

    auto* body = new QWidget;
    auto* columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(24);
    auto* left = new QVBoxLayout;
    left->setSpacing(16);
    left->addWidget(buttonCard());
    left->addWidget(inputCard());
    left->addStretch(1);
    // Stretch 0 here against 1 for the tabs: the cards keep the width they ask for and the table
    // gets the rest.
    columns->addLayout(left, 0);
    columns->addWidget(tabs(), 1);
    page->setBody(body);
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeOffscreenApplication(argc, argv, QStringLiteral("KladdoraScreenshots"));
    theme::apply(*app);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/shots");
    QDir().mkpath(out);
    // Collects the results with &=, which doesn't short-circuit: after a failure the next save
    // still runs, and main returns 1 at the end.
    bool ok = true;

    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    ScreenScaffold* page = makeScreen();
    layout->addWidget(page);
    window.show();
    // Lets the window be laid out first, because the row position worked out below depends on the
    // table's final geometry.
    settle(50);
    if (auto* input = window.findChild<QLineEdit*>(QStringLiteral("focusedInput"))) {
        // In an inactive window setFocus only records which widget would get the focus, so the
        // window is made active first.
        QApplication::setActiveWindow(&window);
        input->setFocus();
    }
    // Hover over a table row.
    if (auto* table = window.findChild<QTableView*>(QStringLiteral("studentsTable"))) {
        // Row 4, column 1 is Eva Fischer's written grade. visualRect answers in viewport
        // coordinates, so the move has to go to the viewport and not to the table.
        const QRect row = table->visualRect(table->model()->index(4, 1));
        QTest::mouseMove(table->viewport(), row.center());
    }
    showToast(&window, QStringLiteral("Klasse gespeichert"));
    showToast(&window, errorText(std::make_exception_ptr(StateError("Database is not open"))), true);
    ok &= save(&window, out + QStringLiteral("/blocks_page.png"));

    window.resize(640, 720);
    ok &= save(&window, out + QStringLiteral("/blocks_narrow.png"));
    window.resize(1280, 720);

    {
        // confirm returns while its dialog is still open, which is why the dialog can be found as
        // a child of the window, pictured and then rejected. If none is found, the picture is
        // skipped and the run counts as failed.
        auto answer = confirm(&window, AppLocalizations::of().deleteClassTitle(QStringLiteral("5a")),
            QStringLiteral("Die Klasse mit allen Schülern, Fächern und Noten wird gelöscht. Vorher wird ein "
                           "Sicherungspunkt gespeichert."),
            AppLocalizations::of().deleteAction(), true);
        auto* dialog = window.findChild<ConfirmDialog*>();
        ok &= dialog && save(dialog, out + QStringLiteral("/blocks_confirm.png"));
        if (dialog)
            dialog->reject();
    }
    {
        auto answer = promptText(&window, QStringLiteral("Neues Fach"), QStringLiteral("Name des Fachs"),
            QStringLiteral("Anlegen"), std::nullopt, QStringLiteral("z. B. Mathematik"));
        auto* dialog = window.findChild<PromptTextDialog*>();
        if (dialog) {
            // Submits three spaces to picture how the dialog responds to a blank name. The dialog
            // is used again afterwards, so this relies on such an entry leaving it open.
            testkit::child<QLineEdit>(dialog, "promptInput")->setText(QStringLiteral("   "));
            dialog->submit();
        }
        ok &= dialog && save(dialog, out + QStringLiteral("/blocks_prompt.png"));
        if (dialog)
            dialog->reject();
    }
    {
        QMenu menu;
        menu.addAction(QStringLiteral("Umbenennen"));
        menu.addAction(QStringLiteral("Für das nächste Schuljahr kopieren"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Deaktiviert"))->setEnabled(false);
        menu.addAction(QStringLiteral("Löschen"));
        menu.setActiveAction(menu.actions().first());
        // The menu is never shown, so the steps that showing would bring are done by hand.
        // Polishing comes first because the style affects the size that adjustSize works out.
        menu.ensurePolished();
        menu.adjustSize();
        ok &= save(&menu, out + QStringLiteral("/blocks_menu.png"));
    }
    {
        QWidget states;
        states.resize(800, 300);
        auto* row = new QHBoxLayout(&states);
        // Gets neither a value nor an error, so its card shows the state a new view starts in.
        auto* loading = new AsyncView;
        auto* failed = new AsyncView;
        failed->showError(std::make_exception_ptr(StateError("Database is not open")));
        auto* shown = new AsyncView;
        shown->setValue(AsyncValue<QString>::data(QStringLiteral("Daten")), [](const QString& text) {
            auto* l = new QLabel(text);
            l->setAlignment(Qt::AlignCenter);
            return l;
        });
        for (QWidget* view :
            {static_cast<QWidget*>(loading), static_cast<QWidget*>(failed), static_cast<QWidget*>(shown)}) {
            auto* frame = card();
            auto* inner = new QVBoxLayout(frame);
            inner->addWidget(view);
            // Equal stretch shares the 800 pixels evenly among the three cards, whatever each view
            // holds.
            row->addWidget(frame, 1);
        }
        states.show();
        ok &= save(&states, out + QStringLiteral("/blocks_async.png"));
    }
    return ok ? 0 : 1;
}
