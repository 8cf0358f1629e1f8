// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Files may grow to `bytes` only while the object lives: a write beyond fails
// as on a full disk, whoever runs the test (a read-only directory does not
// stop the super-user). SIGXFSZ is ignored meanwhile, so the write returns an
// error instead of ending the process. Linux and other POSIX systems only.

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace kladdora::testkit {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
            throw std::runtime_error("cannot limit the file size");
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_ {};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace kladdora::testkit
