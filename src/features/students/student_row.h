// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace kladdora {

class ElidedLabel;
class PictureStore;
class StudentAvatar;

// One student of the students tab, as a card with one line:
//
//   (avatar)  Nachname, Vorname   [Inaktiv]      [Deaktivieren] [✎] [🗑]
//
// The avatar (36 units) is dimmed and the name muted for a deactivated
// student, who also carries the badge "Inaktiv" and offers "Reaktivieren"
// instead of "Deaktivieren". An active student's name is underlined. The
// name is a link to the student's page: a click, or Enter or Space while it
// has the focus.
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

signals:
    void openRequested(std::int64_t studentId);
    void activeRequested(std::int64_t studentId, bool active);
    void editRequested(const kladdora::Student& student);
    void deleteRequested(const kladdora::Student& student);

private:
    Student student_;
    StudentAvatar* avatar_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* badge_ = nullptr;
    QPushButton* active_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace kladdora
