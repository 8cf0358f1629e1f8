// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/student_list.h"

#include "features/students/student_row.h"
#include "l10n/app_localizations.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/row_focus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kRowSpacing = 4;
constexpr int kHeaderSpacing = 12;
// A row's height with its spacing, on the small side (a row is at least as
// tall as its avatar and margins), so the first frame never falls short.
constexpr int kRowPitchGuess = 48 + kRowSpacing;

// `widget` in a row of its own, as wide as the column of every class tab, on
// the left.
QHBoxLayout* leftColumn(QWidget* widget)
{
    widget->setMaximumWidth(theme::kTabColumnMaxWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(widget, 1);
    row->addStretch(0);
    return row;
}

} // namespace

StudentList::StudentList(const PictureStore* store, QWidget* parent)
    : QWidget(parent)
    , store_(store)
{
    setObjectName(QStringLiteral("studentList"));
    const QColor iconColor = theme::color::text;

    auto* header = header_ = new QWidget(this);
    header->setObjectName(QStringLiteral("studentListHeader"));
    count_ = new QLabel(header);
    count_->setObjectName(QStringLiteral("studentCount"));
    theme::setTextStyle(count_, theme::TextStyle::smallMuted);

    import_
        = makeButton(QStringLiteral("Liste einfügen"), theme::ButtonKind::outlined, icons::clipboardList(iconColor));
    import_->setParent(header);
    import_->setObjectName(QStringLiteral("importListButton"));
    import_->setToolTip(QStringLiteral("Mehrere Schüler auf einmal aus einer Liste oder Datei anlegen"));
    connect(import_, &QPushButton::clicked, this, &StudentList::importRequested);

    add_ = makeButton(
        QStringLiteral("Schüler hinzufügen"), theme::ButtonKind::primary, icons::plus(theme::color::primaryText));
    add_->setParent(header);
    add_->setObjectName(QStringLiteral("addStudentButton"));
    connect(add_, &QPushButton::clicked, this, &StudentList::addRequested);

    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(count_, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    headerRow->addWidget(import_);
    headerRow->addWidget(add_);

    empty_ = new QLabel(QStringLiteral("Noch keine Schüler in dieser Klasse."), this);
    empty_->setObjectName(QStringLiteral("studentsEmpty"));
    theme::setTextStyle(empty_, theme::TextStyle::muted);
    empty_->hide();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("studentScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a tab stop of its own: Tab goes to the rows, and the area scrolls
    // to show the one that has the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(scroll_);
    column_ = new QWidget(inner);
    column_->setObjectName(QStringLiteral("studentColumn"));
    rowsLayout_ = new QVBoxLayout(column_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(kRowSpacing);
    rowsLayout_->addStretch(1);
    QHBoxLayout* innerRow = leftColumn(column_);
    // Room for the scroll bar on the right and below the last row.
    innerRow->setContentsMargins(0, 0, 12, 8);
    inner->setLayout(innerRow);
    scroll_->setWidget(inner);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeaderSpacing);
    layout->addLayout(leftColumn(header));
    // While empty, the notice takes the spare height, so the top row stays
    // at the top instead of drifting to the middle.
    layout->addWidget(empty_, 1, Qt::AlignTop);
    layout->addWidget(scroll_, 1);

    // The header ends where the rows end, also when the scroll bar takes
    // its room beside them.
    column_->installEventFilter(this);
}

bool StudentList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == column_ && event->type() == QEvent::Resize)
        header_->setMaximumWidth(column_->width());
    return QWidget::eventFilter(watched, event);
}

void StudentList::setStudents(const QList<Student>& students)
{
    students_ = students;
    count_->setText(AppLocalizations::of().studentCount(int(students.size())));
    // Only a list about to be shown hurries; one that already has rows
    // takes every change at once, so no row is missing while it is used.
    const bool firstFrame = rows_.isEmpty() && parentWidget() && parentWidget()->isVisible();
    present(students,
        firstFrame ? FirstFrameRest::rowsFor(this, kRowPitchGuess, header_->sizeHint().height() + kHeaderSpacing)
                   : students.size());
}

void StudentList::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The first frame is being painted: the other rows come right after it.
    rest_.afterPaint(this, [this] { present(students_, students_.size()); });
}

void StudentList::present(const QList<Student>& students, qsizetype newRows)
{
    QHash<std::int64_t, StudentRow*> kept;
    for (StudentRow* row : std::as_const(rows_))
        kept.insert(row->student().id, row);

    QList<StudentRow*> next;
    next.reserve(students.size());
    rest_.setPending(false);
    for (const Student& student : students) {
        if (StudentRow* row = kept.take(student.id)) {
            if (!(row->student() == student))
                row->update(student);
            next.append(row);
        } else if (newRows > 0) {
            --newRows;
            next.append(makeRow(student));
        } else {
            rest_.setPending(true);
        }
    }
    // What is left has gone from the class.
    if (!kept.isEmpty()) {
        QSet<QWidget*> gone;
        for (StudentRow* row : std::as_const(kept))
            gone.insert(row);
        passFocusFromGoneRows(QList<QWidget*>(rows_.begin(), rows_.end()), gone, add_);
    }
    for (StudentRow* gone : std::as_const(kept)) {
        rowsLayout_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    if (next != rows_) {
        // Taking a widget out of the layout and putting it back moves it
        // without hiding it, so its focus stays.
        for (StudentRow* row : std::as_const(next))
            rowsLayout_->removeWidget(row);
        for (qsizetype i = 0; i < next.size(); ++i)
            rowsLayout_->insertWidget(int(i), next[i]);
        rows_ = next;
        updateTabOrder();
    }

    // Rows still to come are more than a window holds, so the scroll bar
    // is there from the first frame on and the rows keep their width.
    scroll_->setVerticalScrollBarPolicy(rest_.pending() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    empty_->setVisible(rows_.isEmpty());
    scroll_->setVisible(!rows_.isEmpty());
}

StudentRow* StudentList::makeRow(const Student& student)
{
    auto* row = new StudentRow(store_, student, column_);
    connect(row, &StudentRow::openRequested, this, &StudentList::openRequested);
    connect(row, &StudentRow::activeRequested, this, &StudentList::activeRequested);
    connect(row, &StudentRow::editRequested, this, &StudentList::editRequested);
    connect(row, &StudentRow::deleteRequested, this, &StudentList::deleteRequested);
    return row;
}

void StudentList::updateTabOrder()
{
    // New widgets join the focus chain at its end, so the row of a student
    // put between others would be reached last. The chain is laid anew from
    // the header's last button, through each row's controls in the order
    // they were made (left to right).
    QWidget* previous = add_;
    for (StudentRow* row : std::as_const(rows_)) {
        for (QWidget* control : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!(control->focusPolicy() & Qt::TabFocus))
                continue;
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

} // namespace kladdora
