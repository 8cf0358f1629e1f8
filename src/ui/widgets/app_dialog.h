// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/theme.h"

#include <QDialog>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kladdora {

// The common frame of the program's dialogs:
//
//   Title (dialog-title style)
//   content …
//                                     [Abbrechen] [Confirm]
//
// Desktop habits: Enter presses the default button (the one added with
// `isDefault`), Escape rejects, Tab moves through content and buttons.
// Subclasses (or callers) fill `contentLayout()` and add the buttons from
// left to right:
//
//   auto* dialog = new AppDialog(QStringLiteral("Neue Klasse"), parent);
//   dialog->contentLayout()->addWidget(nameField);
//   dialog->addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
//   dialog->addButton(QStringLiteral("Anlegen"), theme::ButtonKind::primary, [=] { submit(); }, true);
class AppDialog : public QDialog {
    Q_OBJECT
public:
    // The width of every dialog of this kind.
    static constexpr int kDefaultWidth = 420;

    explicit AppDialog(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    // Where the content goes, below the title (8 px between items).
    QVBoxLayout* contentLayout() const { return content_; }

    // A button in the row at the bottom right. `onClick` is called on a
    // click (for example `&QDialog::reject`, or a lambda). `isDefault`
    // makes it the button that Enter presses.
    QPushButton* addButton(
        const QString& text, theme::ButtonKind kind, std::function<void()> onClick, bool isDefault = false);
    QPushButton* addButton(
        const QString& text, theme::ButtonKind kind, void (QDialog::*slot)(), bool isDefault = false);

    // The label above a form field (medium weight); its buddy gets the focus
    // for the label's mnemonic.
    static QLabel* fieldLabel(const QString& text, QWidget* buddy);

    // A required name in a form: the label "Name", the input spanning the
    // dialog's width, and below it "Bitte einen Namen eingeben.", hidden
    // until `requireName` finds the name blank.
    struct NameField {
        QLineEdit* input = nullptr;
        QLabel* error = nullptr;
    };
    // Adds the name field to the content, starting the form: label and field
    // close together, the groups further apart. `objectName` names the input,
    // with "Error" appended the error line.
    NameField addNameField(const QString& initialName, const QString& objectName);
    // The trimmed name; none when it is blank, after showing the error (it
    // stays until the dialog closes) and focusing the input.
    static std::optional<QString> requireName(const NameField& field);

private:
    QLabel* title_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
};

} // namespace kladdora
