// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/updates/update_controller.h"

#include "data/updates/auto_update_check_setting.h"

namespace kladdora {

UpdateController::UpdateController(
    std::shared_ptr<UpdateBackend> backend, AutoUpdateCheckSetting& setting, UpdateSchedule schedule, QObject* parent)
    : QObject(parent)
    , backend_(std::move(backend))
    , schedule_(schedule)
{
    connect(&timer_, &QTimer::timeout, this, &UpdateController::onTimer);
    connect(&setting, &AutoUpdateCheckSetting::changed, this, &UpdateController::reschedule);
    reschedule(setting.value());
}

void UpdateController::reschedule(bool on)
{
    timer_.stop();
    if (!on || !backend_)
        return;
    timer_.setSingleShot(true);
    timer_.start(schedule_.first);
}

void UpdateController::onTimer()
{
    if (timer_.isSingleShot()) {
        // The first check after the delay; from now on once per period.
        timer_.setSingleShot(false);
        timer_.start(schedule_.period);
    }
    check(false);
}

void UpdateController::check(bool interactive)
{
    if (!backend_)
        return;
    // The future is not waited for: the framework reports for itself, and
    // a failure must not reach the user from here.
    try {
        backend_->check(interactive);
    } catch (...) {
    }
}

} // namespace kladdora
