// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/entry_list.h"

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/exams/entry_row.h"
#include "features/exams/result_input.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/widgets/toast.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// A row's height that errs on the small side.
constexpr int kRowHeightGuess = 40;

QString overflowNotice(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("1 eingefügte Zeile passt nicht mehr in die Liste und wurde nicht übernommen.");
    return QStringLiteral("%1 eingefügte Zeilen passen nicht mehr in die Liste und wurden nicht übernommen.")
        .arg(count);
}

} // namespace

EntryList::EntryList(AppState& state, QWidget* parent)
    : QScrollArea(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("entryList"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("entryListContent"));
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 12, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    setWidget(content_);
    content_->installEventFilter(this);
}

bool EntryList::eventFilter(QObject* watched, QEvent* event)
{
    // The rows below the first window-full follow the first frame: made in
    // the next turn of the event loop after the list was painted, long
    // before the teacher can scroll there. (A timer started when the rows
    // were made would run before the paint, which waits in the queue
    // behind it.)
    if (watched == content_ && event->type() == QEvent::Paint && restPending_) {
        restPending_ = false;
        QTimer::singleShot(0, this, [this, generation = generation_] {
            if (generation == generation_)
                completeRows();
        });
    }
    return QScrollArea::eventFilter(watched, event);
}

void EntryList::present(const Gradebook& book, const Exam& exam)
{
    const QList<Student> participants = book.participants(exam);
    QList<std::int64_t> ids;
    ids.reserve(participants.size());
    for (const Student& student : participants)
        ids.append(student.id);
    exam_ = exam;
    // What the rows not made yet start with.
    pendingStudents_ = participants;
    pendingEntries_.clear();
    pendingEntries_.reserve(participants.size());
    for (const Student& student : participants) {
        const GradeEntry* entry = book.entry(exam.id, student.id);
        pendingEntries_.append(entry ? std::optional(*entry) : std::nullopt);
    }
    if (ids != participantIds_ || mode_ != exam.mode) {
        rebuild();
        return;
    }
    for (qsizetype i = 0; i < rows_.size(); ++i)
        rows_[i]->update(exam, participants[i], book.entry(exam.id, participants[i].id));
}

void EntryList::rebuild()
{
    const bool hadFocus = content_->isAncestorOf(QApplication::focusWidget());
    for (EntryRow* row : std::as_const(rows_))
        delete row;
    rows_.clear();
    participantIds_.clear();
    for (const Student& student : std::as_const(pendingStudents_))
        participantIds_.append(student.id);
    mode_ = exam_.mode;
    ++generation_;

    // The rows the viewport shows are made for the first frame, the rest
    // once it is painted (eventFilter). A list that has not been given its
    // size yet makes them when it gets it: that comes before its first
    // paint, and the page around it knows only then how tall it is.
    if (testAttribute(Qt::WA_Resized))
        makeRows(firstFrameRows(height()));
    else
        sizePending_ = true;
    restPending_ = rows_.size() < pendingStudents_.size();
    // The focus was in a row that is gone: keep it in the list.
    if (hadFocus && !rows_.isEmpty())
        rows_.first()->input()->setFocus();
}

qsizetype EntryList::firstFrameRows(int height) const
{
    return std::min<qsizetype>(height / kRowHeightGuess + 1, pendingStudents_.size());
}

void EntryList::resizeEvent(QResizeEvent* event)
{
    // Before the scroll area sizes its content, so that the rows count.
    if (sizePending_) {
        sizePending_ = false;
        makeRows(firstFrameRows(event->size().height()));
    }
    QScrollArea::resizeEvent(event);
}

void EntryList::completeRows()
{
    makeRows(pendingStudents_.size());
}

void EntryList::makeRows(qsizetype count)
{
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    for (qsizetype i = rows_.size(); i < count; ++i) {
        const GradeEntry* entry = pendingEntries_[i] ? &*pendingEntries_[i] : nullptr;
        auto* row = new EntryRow(state_, this, exam_, pendingStudents_[i], entry, content_);
        layout->insertWidget(layout->count() - 1, row);
        rows_.append(row);
        connect(row, &EntryRow::nextRequested, this, [this, row] { moveFocus(row, 1); });
        connect(row, &EntryRow::moveRequested, this, [this, row](int step) { moveFocus(row, step); });
        connect(row, &EntryRow::tabRequested, this, [this, row](int step) { tab(row, step); });
        connect(row, &EntryRow::linesPasted, this, [this, row](const QStringList& lines) { paste(row, lines); });
        connect(row->input(), &ResultInput::focusEntered, this, [this, row] { ensureWidgetVisible(row, 0, 8); });
        // The window's Tab chain runs through the inputs in list order right
        // after the list, whenever the rows were made.
        setTabOrder(i == 0 ? static_cast<QWidget*>(this) : rows_[i - 1]->input(), row->input());
    }
}

void EntryList::focusFirstOpen()
{
    // The teacher got there first.
    if (content_->isAncestorOf(QApplication::focusWidget()))
        return;
    qsizetype open = -1;
    for (qsizetype i = 0; i < pendingEntries_.size() && open < 0; ++i) {
        const std::optional<GradeEntry>& entry = pendingEntries_[i];
        if (!entry || (entry->state == GradeState::graded && !entry->grade && !entry->points))
            open = i;
    }
    if (open >= 0)
        makeRows(open + 1);
    // Entered as by Tab, so a result already there is selected and what the
    // teacher types replaces it instead of being appended to it.
    if (open >= 0 && rows_[open]->takesInput()) {
        rows_[open]->input()->setFocus(Qt::TabFocusReason);
        return;
    }
    for (EntryRow* row : std::as_const(rows_)) {
        if (row->takesInput()) {
            row->input()->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void EntryList::focusInEvent(QFocusEvent* event)
{
    QScrollArea::focusInEvent(event);
    // Tab into the list goes on into its first row, Shift+Tab into its last.
    const bool forward = event->reason() == Qt::TabFocusReason;
    if (!forward && event->reason() != Qt::BacktabFocusReason)
        return;
    completeRows();
    for (qsizetype k = 0; k < rows_.size(); ++k) {
        EntryRow* row = rows_[forward ? k : rows_.size() - 1 - k];
        if (row->takesInput()) {
            row->input()->setFocus(event->reason());
            return;
        }
    }
    leave(forward ? 1 : -1);
}

bool EntryList::moveFocus(EntryRow* from, int step)
{
    completeRows();
    const qsizetype start = rows_.indexOf(from);
    if (start < 0)
        return false;
    for (qsizetype i = start + step; i >= 0 && i < rows_.size(); i += step) {
        EntryRow* row = rows_[i];
        if (!row->takesInput())
            continue;
        row->input()->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        row->input()->selectAll();
        ensureWidgetVisible(row, 0, 8);
        return true;
    }
    return false;
}

void EntryList::tab(EntryRow* from, int step)
{
    if (!moveFocus(from, step))
        leave(step);
}

void EntryList::leave(int step)
{
    // Along the window's Tab chain from the list itself, past the list and
    // everything in it; the chain is a ring, so it ends where it started.
    for (QWidget* next = step > 0 ? nextInFocusChain() : previousInFocusChain(); next && next != this;
         next = step > 0 ? next->nextInFocusChain() : next->previousInFocusChain()) {
        if (isAncestorOf(next) || next->window() != window())
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void EntryList::paste(EntryRow* at, const QStringList& lines)
{
    completeRows();
    const qsizetype start = rows_.indexOf(at);
    if (start < 0)
        return;
    const qsizetype fitting = std::min<qsizetype>(lines.size(), rows_.size() - start);
    if (fitting < lines.size())
        showToast(this, overflowNotice(lines.size() - fitting), true);

    QList<ExamResult> results;
    QList<QPair<EntryRow*, QString>> written;
    bool refused = false;
    for (qsizetype i = 0; i < fitting; ++i) {
        const QString text = lines[i].trimmed();
        if (text.isEmpty())
            continue;
        EntryRow* row = rows_[start + i];
        const ResultReading reading = row->place(text);
        if (reading.isInvalid()) {
            refused = true;
            continue;
        }
        if (const auto* grade = std::get_if<Grade>(&reading.value))
            results.append({row->studentId(), *grade});
        else if (const auto* points = std::get_if<double>(&reading.value))
            results.append({row->studentId(), *points});
        else
            continue;
        written.append({row, text});
    }
    if (refused || results.isEmpty())
        return;

    auto& exams = *state_.data().services().examRepository;
    const std::int64_t examId = exam_.id;
    const auto done = runGuarded(this, [&] { return exams.setResults(examId, results); });
    QList<QPointer<EntryRow>> rows;
    for (const auto& [row, text] : written) {
        row->beginWrite(text);
        rows.append(row);
    }
    whenDone(this, done, [rows](bool ok) {
        for (const QPointer<EntryRow>& row : rows) {
            if (row)
                row->endWrite(ok);
        }
    });
}

} // namespace kladdora
