// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/gradebook/gradebook.h"
#include "ui/framework/report_request.h"

#include <QList>
#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kladdora {

class AppState;
class ElidedLabel;
class Router;
class StudentAvatar;
class StudentSubjectCard;

// The shown student: header and the scrolling list of subject cards. One
// page belongs to one student; `present` brings it up to date with a new
// gradebook in place (cards are made anew only when the subjects change).
class StudentPage : public QWidget {
    Q_OBJECT
public:
    StudentPage(AppState& state, Router& router, std::int64_t classId, std::int64_t studentId,
        OpenReport openReport = {}, QWidget* parent = nullptr);

    std::int64_t studentId() const { return studentId_; }
    void present(const GradebookPtr& book, const Student& student);
    // The cards made so far: those a window shows come at once, the others
    // right after the first frame is painted.
    const QList<StudentSubjectCard*>& cards() const { return cards_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void makeCards(qsizetype count, const Student& student);

    AppState& state_;
    Router& router_;
    std::int64_t classId_;
    std::int64_t studentId_;
    OpenReport openReport_;
    GradebookPtr book_;

    StudentAvatar* avatar_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* classLine_ = nullptr;
    QPushButton* classButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* cardLayout_ = nullptr;
    QLabel* noSubjects_ = nullptr;
    QList<StudentSubjectCard*> cards_;
    QList<std::int64_t> subjectIds_;
    bool restPosted_ = false;
};

} // namespace kladdora
