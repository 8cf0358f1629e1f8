// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"

#include <QPushButton>
#include <QStringList>

namespace kladdora {

class Gradebook;

// One exam of a track section: a full-width ghost button, content on the
// left, that opens the exam (the section tells the screen):
//
//   08.10.2024   Klassenarbeit 1   (Punkte)      18 von 25 benotet    2,4
//
// The date, the name cut with an ellipsis (the whole name as its tool tip),
// the badge "Punkte" only for an exam graded in points, the number of graded
// participants and the exam average ("–" with no grade), in the decimals of
// the average format around it. `setExam` updates it in place.
//
// The row paints its texts itself: a subject screen holds dozens of rows, and
// one widget per row instead of one per text is what lets it open within a
// frame. Like a link, Enter opens the exam as well as Space and a click.
class ExamRow : public QPushButton {
    Q_OBJECT
public:
    ExamRow(const Gradebook& book, const Exam& exam, QWidget* parent = nullptr);

    std::int64_t examId() const { return examId_; }
    void setExam(const Gradebook& book, const Exam& exam);

    // What the row shows, left to right, the name uncut: date, name, "Punkte"
    // (for an exam in points), graded count, average.
    QStringList shownTexts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Parts {
        QRect date, name, badge, graded, average;
    };
    Parts partsIn(const QRect& contents) const;
    static QFont bodyFont();
    static QFont smallFont();
    QSize badgeSize() const;
    void updateToolTip();

    std::int64_t examId_ = 0;
    QString date_;
    QString name_;
    bool points_ = false;
    QString graded_;
    QString average_;
};

} // namespace kladdora
