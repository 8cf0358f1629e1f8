// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"

#include <QList>
#include <QScrollArea>

#include <cstdint>

namespace kladdora {

class AppState;
class EntryRow;
class Gradebook;

// The scrolling list of an exam's participants, one EntryRow each, in the
// gradebook's student order.
//
// A new gradebook updates the rows in place, so typed text, errors and the
// focus survive every write; the rows are built anew only when the
// participants or the grading mode change.
//
// Keyboard: Enter commits and moves to the next row that takes input (not
// past the last one); the arrows up and down and Tab and Shift+Tab move
// between the inputs, committing on the way out. Tab stays in the column of
// inputs: only past the last row (Shift+Tab: before the first) does it leave
// the list, to the control after (before) it, and coming in it lands in the
// first (last) row. Pasting several lines into an
// input fills that row and the following ones: when every line reads, all
// are written in one transaction; otherwise nothing is written and every
// refused row shows why. Empty lines leave their row alone; lines beyond the
// last row are reported in a notice.
class EntryList : public QScrollArea {
    Q_OBJECT
public:
    explicit EntryList(AppState& state, QWidget* parent = nullptr);

    void present(const Gradebook& book, const Exam& exam);

    // The rows made so far: those a window shows come at once, the others
    // right after the first frame has been painted.
    const QList<EntryRow*>& rows() const { return rows_; }
    // How many students take part, rows made or not.
    qsizetype participantCount() const { return participantIds_.size(); }
    // Makes the rows that are still to come now.
    void completeRows();
    // Puts the focus into the first row without a result (no grade, no
    // points, no absence), or the first row that takes input when every row
    // holds one: where the teacher starts typing.
    void focusFirstOpen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void makeRows(qsizetype count);
    // How many rows fill a viewport `height` pixels tall.
    qsizetype firstFrameRows(int height) const;
    // Moves to the next row in `step`'s direction that takes input; false
    // when there is none.
    bool moveFocus(EntryRow* from, int step);
    void tab(EntryRow* from, int step);
    // The focus to the control after (step +1) or before (-1) the list.
    void leave(int step);
    void paste(EntryRow* at, const QStringList& lines);

    AppState& state_;
    QWidget* content_ = nullptr;
    Exam exam_;
    QList<std::int64_t> participantIds_;
    std::optional<GradingMode> mode_;
    QList<EntryRow*> rows_;
    // The participants and their entries as last presented, for rows made later.
    QList<Student> pendingStudents_;
    QList<std::optional<GradeEntry>> pendingEntries_;
    int generation_ = 0;
    // Rows are still to be made once the list has been painted.
    bool restPending_ = false;
    // The first rows wait for the list's first size.
    bool sizePending_ = false;
};

} // namespace kladdora
