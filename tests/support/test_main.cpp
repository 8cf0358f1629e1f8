#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

// One QApplication for every test executable: widget tests need it, and the
// database worker delivers its results through the Qt event loop.
int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("net.vostrel"));
    QApplication::setApplicationName(QStringLiteral("KladdoraTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
