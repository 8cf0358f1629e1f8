// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/offscreen_application.h"

#include <QLocale>

namespace kladdora::testkit {

// Prepares the environment and default locale first, then constructs the application, since Qt
// chooses its platform plugin inside the QApplication constructor.
std::unique_ptr<QApplication> makeOffscreenApplication(int& argc, char** argv, const QString& applicationName)
{
    // A variable that is set but empty counts as unset here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("net.vostrel"));
    QApplication::setApplicationName(applicationName);
    return application;
}

} // namespace kladdora::testkit
