#include "ui/platform/file_dialogs.h"

#include <mutex>

namespace kladdora {

namespace {

// Registered from main() and read on the UI thread; the mutex only keeps a
// test that registers from another thread from tearing the pointer.
std::mutex registrationMutex;
std::shared_ptr<FileDialogs> registered;

} // namespace

void setFileDialogs(std::shared_ptr<FileDialogs> dialogs)
{
    const std::lock_guard lock(registrationMutex);
    registered = std::move(dialogs);
}

std::shared_ptr<FileDialogs> fileDialogs()
{
    const std::lock_guard lock(registrationMutex);
    return registered;
}

QString fileDialogsUnavailableText()
{
    return QStringLiteral("Die Dateiauswahl steht in dieser Umgebung nicht zur Verfügung.");
}

QString fileDialogFilter(const QString& filterName, const QStringList& patterns)
{
    return filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace kladdora
