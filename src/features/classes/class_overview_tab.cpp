// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/class_overview_tab.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/classes/overview_table.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/theme/theme.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/selection_box.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// Shows one class's gradebook as a table, or a line of text when there is nothing to tabulate. The
// AsyncView passes each gradebook to build(), which reuses the current widget if it is already the
// right kind and otherwise returns a new one. Object names are how build() and message() recognise
// the current widget, so they must stay the same where they are set and where they are compared.
// The chosen term is kept in term_, outside the table, and so survives when a message replaces the
// table and a new one is built later.
constexpr int kTermSelectionWidth = 200;

// A centred muted line; reused while the text stays the same.
QWidget* message(const QString& text, QWidget* current)
{
    if (current && current->objectName() == QLatin1String("overviewMessage")) {
        auto* label = current->findChild<QLabel*>();
        // A message with another text is not changed in place; a new view is built, for instance
        // when the first student is added and the missing subjects are reported next.
        if (label && label->text() == text)
            return current;
    }
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("overviewMessage"));
    auto* label = new QLabel(text);
    theme::setTextStyle(label, theme::TextStyle::muted);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->addWidget(label, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
    return view;
}

} // namespace

ClassOverviewTab::ClassOverviewTab(AppState& state, Router& router, std::int64_t classId, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
{
    setObjectName(QStringLiteral("classOverviewTab"));
    view_ = new AsyncView;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->watch(state.data().gradebook(classId_),
        [this](const GradebookPtr& gradebook, QWidget* current) { return build(gradebook, current); });
}

QWidget* ClassOverviewTab::build(const GradebookPtr& gradebook, QWidget* current)
{
    if (!gradebook) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("overviewEmpty"));
        return empty;
    }
    // Students are checked first, so a class with neither students nor subjects reports the
    // missing students.
    if (gradebook->students().isEmpty())
        return message(QStringLiteral("Noch keine Schüler in dieser Klasse."), current);
    if (gradebook->subjects().isEmpty())
        return message(QStringLiteral("Noch keine Fächer in dieser Klasse."), current);

    // Keeping the content widget preserves the term selection and the table across gradebook
    // updates.
    QWidget* content = current && current->objectName() == QLatin1String("overviewContent") ? current : buildTable();
    // The lookup result is used directly, so type and name must match what buildTable() creates.
    content->findChild<OverviewTable*>(QStringLiteral("overviewTable"))->setGradebook(gradebook);
    return content;
}

QWidget* ClassOverviewTab::buildTable()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("overviewContent"));

    auto* terms = new SelectionBox;
    terms->setObjectName(QStringLiteral("termSelection"));
    terms->setAccessibleName(QStringLiteral("Zeitraum"));
    terms->setFixedWidth(theme::scaled(kTermSelectionWidth));
    terms->addItem(QStringLiteral("Halbjahr"), QVariant::fromValue(int(Term::midterm)));
    terms->addItem(QStringLiteral("Jahresende"), QVariant::fromValue(int(Term::finalTerm)));
    // Restores the last chosen term, before the connection below exists, so that it triggers no
    // update.
    terms->setCurrentIndex(terms->findData(int(term_)));

    auto* table = new OverviewTable;
    table->setObjectName(QStringLiteral("overviewTable"));
    table->setPictureStore(&state_.data().pictureStore());
    table->setTerm(term_);
    // With the table as context the connection ends when either widget is destroyed, so the
    // captured pointers are not used after that.
    connect(terms, &QComboBox::currentIndexChanged, table, [this, terms, table](int index) {
        term_ = Term(terms->itemData(index).toInt());
        table->setPictureStore(&state_.data().pictureStore());
        table->setTerm(term_);
    });
    connect(table, &OverviewTable::studentActivated, this,
        [this](std::int64_t studentId) { router_.go(Routes::student(classId_, studentId)); });

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(terms, 0, Qt::AlignLeft);
    layout->addWidget(table, 1);
    return content;
}

} // namespace kladdora
