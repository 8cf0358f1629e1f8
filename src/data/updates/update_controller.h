// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/updates/app_version.h"
#include "data/updates/update_backend.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace kladdora {

class AutoUpdateCheckSetting;

// When the automatic check runs: `first` after start-up or after it is
// turned on, then every `period`.
struct UpdateSchedule {
    std::chrono::milliseconds first {5000};
    std::chrono::milliseconds period {24 * 60 * 60 * 1000};
};

// Looks for updates through the backend: by itself 5 seconds after start-up
// and then every 24 hours while the automatic check is on, and when the
// user asks. Turning the setting off stops the schedule; turning it on
// starts it again with the short delay. There is only ever one timer,
// however quickly the setting is toggled. Without a backend nothing is
// scheduled and checks do nothing.
//
// What a check finds, and every failure, the framework shows in its own
// windows (or, in the background, not at all): nothing reaches the caller.
class UpdateController : public QObject {
    Q_OBJECT
public:
    UpdateController(std::shared_ptr<UpdateBackend> backend, AutoUpdateCheckSetting& setting,
        UpdateSchedule schedule = UpdateSchedule {}, QObject* parent = nullptr);

    bool hasBackend() const { return backend_ != nullptr; }
    const std::shared_ptr<UpdateBackend>& backend() const { return backend_; }

    // Hands a check to the backend; failures are swallowed.
    void check(bool interactive);

    // Whether the timer of the automatic check is running.
    bool isScheduled() const { return timer_.isActive(); }

private:
    void reschedule(bool on);
    void onTimer();

    std::shared_ptr<UpdateBackend> backend_;
    UpdateSchedule schedule_;
    QTimer timer_;
};

} // namespace kladdora
