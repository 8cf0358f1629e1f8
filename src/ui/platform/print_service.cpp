// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/print_service.h"

#include "ui/platform/service_slot.h"

namespace kladdora {

namespace {

ServiceSlot<PrintService> registered;

} // namespace

void setPrintService(std::shared_ptr<PrintService> service)
{
    registered.set(std::move(service));
}

std::shared_ptr<PrintService> printService()
{
    // The caller gets its own shared_ptr, copied under the slot's lock, so a service in use stays
    // alive even when another is registered in its place.
    return registered.get();
}

QString printServiceUnavailableText()
{
    return QStringLiteral("Drucken steht in dieser Umgebung nicht zur Verfügung.");
}

} // namespace kladdora
