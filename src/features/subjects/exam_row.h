// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"

#include <QPushButton>

class QLabel;

namespace kladdora {

class ElidedLabel;
class Gradebook;

// One exam of a track section: a full-width ghost button, content on the
// left, that opens the exam (the section tells the screen):
//
//   08.10.2024   Klassenarbeit 1   (Punkte)      18 von 25 benotet    2,4
//
// The date, the name cut with an ellipsis, the badge "Punkte" only for an
// exam graded in points, the number of graded participants and the exam
// average ("–" with no grade), in the decimals of the average format around
// it. `setExam` updates it in place.
class ExamRow : public QPushButton {
    Q_OBJECT
public:
    ExamRow(const Gradebook& book, const Exam& exam, QWidget* parent = nullptr);

    std::int64_t examId() const { return examId_; }
    void setExam(const Gradebook& book, const Exam& exam);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::int64_t examId_ = 0;
    QLabel* date_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* graded_ = nullptr;
    QLabel* average_ = nullptr;
};

} // namespace kladdora
