// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/app_dialog.h"

#include <QFuture>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kladdora {

// Asks for one line of text, usually a name. Modal over the window of
// `context`; the future finishes with the text without its leading and
// trailing white space, or with none when the dialog was cancelled.
// Submitting only white space keeps the dialog open and shows `emptyText`,
// by default "Bitte einen Namen eingeben." (a prompt for a number says
// "Bitte eine Zahl eingeben.").
//
//   whenDone(this, promptText(this, QStringLiteral("Fach umbenennen"), QStringLiteral("Name"),
//                                 QStringLiteral("Speichern"), subject.name),
//       [this](std::optional<QString> name) { if (name) rename(*name); });
QFuture<std::optional<QString>> promptText(QWidget* context, const QString& title, const QString& label,
    const QString& confirmLabel, const std::optional<QString>& initial = std::nullopt,
    const std::optional<QString>& placeholder = std::nullopt, const std::optional<QString>& emptyText = std::nullopt);

// The dialog behind `promptText`, at most 420 px wide: the label, the input
// (focused, Enter submits) and, once an empty text was submitted, the line
// `emptyText` ("Bitte einen Namen eingeben." unless given) until the dialog
// closes.
class PromptTextDialog : public AppDialog {
    Q_OBJECT
public:
    PromptTextDialog(const QString& title, const QString& label, const QString& confirmLabel,
        const std::optional<QString>& initial = std::nullopt, const std::optional<QString>& placeholder = std::nullopt,
        QWidget* parent = nullptr, const std::optional<QString>& emptyText = std::nullopt);

    // The submitted, trimmed text once the dialog was accepted, else none.
    const std::optional<QString>& submitted() const { return submitted_; }
    // Whether an empty text was submitted (the hint line is shown).
    bool isEmptyTextShown() const { return emptyText_; }

public slots:
    // Takes the trimmed text: closes the dialog with it, or shows the hint
    // line when it is empty.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QLabel* label_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* emptyLine_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
    std::optional<QString> submitted_;
    bool emptyText_ = false;
};

} // namespace kladdora
