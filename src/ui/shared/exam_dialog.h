// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/app_dialog.h"

#include <QDate>
#include <QFuture>
#include <QString>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace kladdora {

// What the exam dialog answers: the trimmed name and the date.
struct ExamFormResult {
    QString name;
    QDate date;
    bool operator==(const ExamFormResult&) const = default;
};

// The form for a new exam or for editing one: the name (focused when the
// dialog opens; Enter confirms; an empty or blank name keeps the dialog open
// with "Bitte einen Namen eingeben.") and the date, which always holds a day.
// It only collects and checks the input; whoever opened it writes. Shared by
// the subject screen (new exams) and the exam screen (editing).
class ExamDialog : public AppDialog {
    Q_OBJECT
public:
    enum class Mode { newExam, edit };

    ExamDialog(Mode mode, const QString& initialName, const QDate& initialDate, QWidget* parent = nullptr);

    // Set once the dialog was confirmed with a valid name.
    const std::optional<ExamFormResult>& formResult() const { return result_; }

public slots:
    // Checks the name and closes with a result, or shows the error.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<ExamFormResult> result_;
    NameField name_;
    QDateEdit* date_ = nullptr;
};

// Opens the exam dialog window-modal over `context`'s window; the future
// finishes with the confirmed form, or none when the dialog was cancelled or
// went away.
QFuture<std::optional<ExamFormResult>> askExam(
    QWidget* context, ExamDialog::Mode mode, const QString& initialName, const QDate& initialDate);

} // namespace kladdora
