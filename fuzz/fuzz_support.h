// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared by the fuzz targets: a check that turns a broken invariant into a
// crash libFuzzer records, and the Qt set-up a target needs once per process.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kladdora::fuzz {

// Stops the run with the broken invariant named; libFuzzer saves the input.
[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::kladdora::fuzz::fail(#condition, __FILE__, __LINE__);                                                    \
    } while (false)

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The time zone of the program's users, so that local times (daylight
// saving time included) are what they are in real use; set before Qt or the
// C library read it.
inline void useGermanTime()
{
    setenv("TZ", "Europe/Berlin", 1);
}

// Drops Qt's warnings (an image decoder's complaints about a broken file, for
// example): hostile input provokes them by the thousand. Fatal messages
// still abort.
inline void silenceQtWarnings()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::abort();
        }
    });
}

} // namespace kladdora::fuzz
