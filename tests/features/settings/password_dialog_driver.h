// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Drives the password dialog the way a user does: types into the inputs the
// dialog has and submits with Enter.

#include "features/settings/password_dialog.h"
#include "testkit/find_child.h"
#include "testkit/widget_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace kladdora::testkit {

// Fills the inputs of the shown password dialog that exist and presses Enter
// in the last one.
inline void submitPassword(QWidget* root, const QString& current, const QString& next, const QString& repeat)
{
    auto* dialog = shownDialog<PasswordDialog>(root, "passwordDialog");
    ASSERT_NE(dialog, nullptr);
    QLineEdit* last = nullptr;
    for (auto [name, text] : {std::pair {"currentPasswordInput", current}, std::pair {"newPasswordInput", next},
             std::pair {"repeatPasswordInput", repeat}}) {
        if (auto* input = dialog->findChild<QLineEdit*>(QLatin1String(name))) {
            EXPECT_EQ(input->echoMode(), QLineEdit::Password);
            input->clear();
            QTest::keyClicks(input, text);
            last = input;
        }
    }
    QTest::keyClick(last, Qt::Key_Return);
}

// Whether a password dialog is shown now (without waiting for one).
inline bool passwordDialogShown(QWidget* root)
{
    const auto dialogs = root->findChildren<PasswordDialog*>();
    return std::any_of(dialogs.begin(), dialogs.end(), [](PasswordDialog* dialog) { return dialog->isVisible(); });
}

// The error line of the shown password dialog once it has answered the last
// submit (the current password is checked against the file, off the UI
// thread), or "(closed)".
inline QString passwordError(QWidget* root)
{
    auto* dialog = shownDialog<PasswordDialog>(root, "passwordDialog");
    if (!dialog || !waitUntil([&] { return !dialog->isBusy(); }))
        return QStringLiteral("(closed)");
    return child<QLabel>(dialog, "passwordError")->text();
}

} // namespace kladdora::testkit
