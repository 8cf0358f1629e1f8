#include "ui/platform/file_dialogs.h"

#include "ui/platform/service_slot.h"

namespace kladdora {

namespace {

ServiceSlot<FileDialogs> registered;

} // namespace

void setFileDialogs(std::shared_ptr<FileDialogs> dialogs)
{
    registered.set(std::move(dialogs));
}

std::shared_ptr<FileDialogs> fileDialogs()
{
    return registered.get();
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
