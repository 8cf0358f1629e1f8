#include "ui/platform/print_service.h"

#include <mutex>

namespace kladdora {

namespace {

std::mutex registrationMutex;
std::shared_ptr<PrintService> registered;

} // namespace

void setPrintService(std::shared_ptr<PrintService> service)
{
    const std::lock_guard lock(registrationMutex);
    registered = std::move(service);
}

std::shared_ptr<PrintService> printService()
{
    const std::lock_guard lock(registrationMutex);
    return registered;
}

QString printServiceUnavailableText()
{
    return QStringLiteral("Drucken steht in dieser Umgebung nicht zur Verfügung.");
}

} // namespace kladdora
