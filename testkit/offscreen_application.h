// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application object of a test or tool program: on the offscreen
// platform unless QT_QPA_PLATFORM names another, German as the default
// locale, and the program's organisation with an application name of its
// own, so the preferences a test or tool stores never mix with the user's.

#include <QApplication>
#include <QString>

#include <memory>

namespace kladdora::testkit {

std::unique_ptr<QApplication> makeOffscreenApplication(int& argc, char** argv, const QString& applicationName);

} // namespace kladdora::testkit
