// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "ui/widgets/first_frame.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kladdora {

class PictureStore;
class StudentRow;

// What the students tab shows of a class's students:
//
//   24 Schüler                    [Liste einfügen] [+ Schüler hinzufügen]
//   ┌ row ┐
//   ┌ row ┐  …  (4 units apart, scrolling)
//
// or "Noch keine Schüler in dieser Klasse." instead of the rows. The count
// includes deactivated students.
//
// It is fed every new list of the class's students and keeps what it can:
// rows are matched by student id, so a row whose student stays is updated
// in place (keeping its focus), only rows of new students are made and those
// of vanished ones removed, a new order moves rows without rebuilding them,
// and the scroll position survives every update. Tab goes through the rows
// from top to bottom.
//
// The first list a shown tab gets makes only the rows a window can show, so
// the first frame comes quickly with real content; the others follow right
// after that frame is painted, before anyone can scroll to them. `rows()`
// holds the rows made so far.
//
// The list only asks (the signals); the tab runs the dialogs and writes.
class StudentList : public QWidget {
    Q_OBJECT
public:
    explicit StudentList(const PictureStore* store, QWidget* parent = nullptr);

    // Shows `students` in this order.
    void setStudents(const QList<Student>& students);
    const QList<StudentRow*>& rows() const { return rows_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

signals:
    void addRequested();
    void importRequested();
    void openRequested(std::int64_t studentId);
    void activeRequested(std::int64_t studentId, bool active);
    void editRequested(const kladdora::Student& student);
    void deleteRequested(const kladdora::Student& student);

private:
    // Shows `students`, making at most `newRows` rows that do not exist yet.
    void present(const QList<Student>& students, qsizetype newRows);
    StudentRow* makeRow(const Student& student);
    void updateTabOrder();

    const PictureStore* store_;
    QWidget* header_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<StudentRow*> rows_; // in the order shown
    QList<Student> students_; // the last list given
    FirstFrameRest rest_; // rows of `students_` still to be made
};

} // namespace kladdora
