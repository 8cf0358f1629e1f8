// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/grading_enums.h"
#include "ui/widgets/selection_box.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>

class QPushButton;

namespace kladdora {

class AppState;
class Gradebook;
struct Student;
struct Subject;

// The selection of a term grade: the whole grades 1 to 6, showing the
// explicit grade or else the suggestion. A suggestion reads "2 (Vorschlag)"
// in the muted colour, an explicit grade that differs from the suggestion
// is drawn semi-bold in the destructive colour, one equal to it normally;
// with neither it shows "–".
class TermGradeBox : public SelectionBox {
    Q_OBJECT
public:
    explicit TermGradeBox(QWidget* parent = nullptr);

    void setGrades(std::optional<int> explicitGrade, std::optional<int> suggested, bool overridden);
    // The text shown in the closed selection.
    QString shownText() const;
    bool isOverridden() const { return overridden_; }
    bool isSuggestion() const { return !explicit_ && suggested_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> explicit_;
    std::optional<int> suggested_;
    bool overridden_ = false;
};

// One term of one subject on the student screen: "Halbjahresnote" or
// "Jahresnote" with the subject average, the grade selection (choosing
// stores an explicit term grade) and, while an explicit grade is set, a
// button that removes it so the suggestion applies again.
//
// The row paints its title and average itself; the selection carries both,
// as its name (with the subject's) and its description.
class TermGradeRow : public QWidget {
    Q_OBJECT
public:
    TermGradeRow(AppState& state, std::int64_t classId, Term term, QWidget* parent = nullptr);

    void present(const Gradebook& book, const Student& student, const Subject& subject);
    // What the row paints: the title and the average line.
    QStringList shownTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title() const;
    void store(std::optional<int> grade);

    AppState& state_;
    std::int64_t classId_;
    Term term_;
    std::int64_t studentId_ = 0;
    std::int64_t subjectId_ = 0;
    QString average_; // "Durchschnitt 2,4"
    TermGradeBox* box_ = nullptr;
    QPushButton* reset_ = nullptr;
    std::optional<bool> resetOverridden_;
    // What the selection showed from the stored data, for a failed write.
    std::optional<int> explicit_;
    std::optional<int> suggested_;
    bool overridden_ = false;
};

} // namespace kladdora
