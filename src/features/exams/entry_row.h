// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/exams/result_reading.h"
#include "ui/shared/student_avatar.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QSpacerItem;

namespace kladdora {

class AppState;
class ResultInput;

// One participant of an exam in the entry list: avatar, name, the result
// input, in points mode the grade the points give, and "Abwesend".
//
// The row paints the avatar, the name (cut with an ellipsis, the whole name
// as the tool tip over it) and the grade itself: an exam screen opens with
// dozens of rows, and only the input and the box need to be widgets. The
// row is announced with the student's name and, in points mode, the grade.
//
// The input starts with what is stored. A new stored value replaces the
// text only while the input does not have the focus, so typing is never
// overwritten. Committing (Enter, leaving the input) writes the text when it
// is valid and differs from what is stored or already being written; an
// invalid text is refused with a message on the row (a line below it) and
// writes nothing.
//
// "Abwesend" is no stop of Tab: it answers the mouse and Alt+A in the row.
// While the row is an absence its input cannot take the focus; a row that
// becomes absent while the teacher is in it keeps the focus on the box, so
// Alt+A (or Space) there takes the absence back. Ticking it drops a result
// the row held; the notice that says so offers to write it back.
class EntryRow : public QWidget {
    Q_OBJECT
public:
    // Writes go through `state`'s services; notices about them appear over
    // `writeContext`, which outlives the row's rebuilds.
    EntryRow(AppState& state, QWidget* writeContext, const Exam& exam, const Student& student, const GradeEntry* entry,
        QWidget* parent = nullptr);

    std::int64_t studentId() const { return student_.id; }
    ResultInput* input() const { return input_; }
    // What the stored entry shows in the input ("2-", "12,5", empty).
    QString savedText() const { return saved_; }
    // Whether the input can take the focus (not while the entry is an absence).
    bool takesInput() const;

    // What the row paints: the name ("Last, First", uncut), the grade the
    // points give (empty without one, and in a direct exam), and whether the
    // student shows as inactive (avatar dimmed, name muted).
    QString shownName() const { return name_; }
    QString shownGrade() const { return grade_; }
    bool showsInactive() const { return avatar_.isInactive(); }

    // A new stored state of the exam, the student and the entry.
    void update(const Exam& exam, const Student& student, const GradeEntry* entry);

    // Commits the input's text. True when the row holds a valid text, written
    // now, earlier, or being written; false when it was refused (the row
    // shows the message).
    bool commit();

    // For pasting: shows `text` (the row's error, if any, set from it) and
    // answers how it reads; nothing is written.
    ResultReading place(const QString& text);
    // The text `text` is being written by someone else (a pasted batch); the
    // row treats it as written until the write answers with `done`.
    void beginWrite(const QString& text);
    void endWrite(bool done);

signals:
    void nextRequested();
    void moveRequested(int step);
    void tabRequested(int step);
    void linesPasted(const QStringList& lines);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void write(const ResultReading& reading, const QString& text);
    void setAbsent(bool absent);
    void offerUndo(const GradeEntry& dropped);
    void showError(const QString& message);
    void showSaved();
    // Whether the name is cut at the width the row gives it.
    bool nameIsCut() const;

    AppState& state_;
    QWidget* writeContext_;
    Exam exam_;
    Student student_;
    std::optional<GradeEntry> entry_;
    QString saved_;
    // The text of a write that has not answered yet.
    std::optional<QString> pending_;
    int writesInFlight_ = 0;

    StudentAvatarDrawing avatar_;
    QString name_;
    QString grade_;
    // Where the layout puts the painted parts (no grade slot in a direct exam).
    QSpacerItem* avatarSlot_ = nullptr;
    QSpacerItem* nameSlot_ = nullptr;
    QSpacerItem* gradeSlot_ = nullptr;
    // The name's full width in the row's font, measured once per name.
    mutable std::optional<int> nameWidth_;
    ResultInput* input_ = nullptr;
    QCheckBox* absent_ = nullptr;
    QLabel* error_ = nullptr; // made the first time a text is refused
};

} // namespace kladdora
