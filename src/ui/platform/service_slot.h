// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <mutex>

namespace kladdora {

// Where a platform service is registered for the whole process: the host
// sets it before the first window, tests swap in fakes. Set on the UI
// thread; the mutex only keeps a test that registers from another thread
// from tearing the pointer.
template <typename Service> class ServiceSlot {
public:
    void set(std::shared_ptr<Service> service)
    {
        const std::lock_guard lock(mutex_);
        service_ = std::move(service);
    }
    std::shared_ptr<Service> get() const
    {
        const std::lock_guard lock(mutex_);
        return service_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<Service> service_;
};

} // namespace kladdora
