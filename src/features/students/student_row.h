// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "ui/shared/student_avatar.h"

#include <QFrame>
#include <QStringList>

class QPushButton;
class QSpacerItem;

namespace kladdora {

class ElidedLabel;
class PictureStore;

// One student of the students tab, as a card with one line:
//
//   (avatar)  Nachname, Vorname   [Inaktiv]      [Deaktivieren] [✎] [🗑]
//
// The avatar (36 units) is dimmed and the name muted for a deactivated
// student, who also carries the badge "Inaktiv" and offers "Reaktivieren"
// instead of "Deaktivieren". An active student's name is underlined. The
// name is a link to the student's page: a click, or Enter or Space while it
// has the focus; cut with an ellipsis, it shows in full as its tool tip.
//
// The row paints its avatar and badge itself and keeps widgets only for
// what takes the focus (the link and the buttons): a class has dozens of
// rows, and the students tab opens within a frame. The row is named for
// the assistive technologies as "Nachname, Vorname", with "Inaktiv" as its
// description for a deactivated student.
//
// The row only asks; the tab runs the writes, so that their notices do not
// depend on a row that the very write may remove. `update` shows a new
// state of the same student in place, keeping whatever focus its buttons
// hold.
class StudentRow : public QFrame {
    Q_OBJECT
public:
    StudentRow(const PictureStore* store, const Student& student, QWidget* parent = nullptr);

    const Student& student() const { return student_; }
    void update(const Student& student);

    // What the row shows as text, left to right, the name uncut: the name
    // and, for a deactivated student, "Inaktiv".
    QStringList shownTexts() const;
    // The round picture the row draws.
    const StudentAvatarDrawing& avatar() const { return avatar_; }

signals:
    void openRequested(std::int64_t studentId);
    void activeRequested(std::int64_t studentId, bool active);
    void editRequested(const kladdora::Student& student);
    void deleteRequested(const kladdora::Student& student);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect badgeRect() const;
    QFont badgeFont() const;

    Student student_;
    StudentAvatarDrawing avatar_;
    ElidedLabel* name_ = nullptr;
    QSpacerItem* badgeRoom_ = nullptr; // the badge's place beside the name
    QPushButton* active_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace kladdora
