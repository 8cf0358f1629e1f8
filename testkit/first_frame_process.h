// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program, or another one with the same first-frame hook
// (host/first_frame_hook.h), started as a whole process and timed to its
// first painted frame: for the start-up benchmarks. The environment must ask
// for the hook with KLADDORA_EXIT_AFTER_FIRST_FRAME.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace kladdora::testkit {

// The environment of such a start: the data under `dataHome` (the program
// looks for it in net.vostrel/Kladdora there), the preferences under
// `configHome`, the offscreen platform unless QT_QPA_PLATFORM names another,
// and the hook that ends the program after its first frame.
inline QProcessEnvironment firstFrameEnvironment(const QString& dataHome, const QString& configHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("KLADDORA_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    return environment;
}

// Runs `program` to its first frame; the seconds that took, or an error.
inline std::string startToFirstFrame(const QString& program, const QProcessEnvironment& environment, double& seconds)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const auto begin = std::chrono::steady_clock::now();
    process.start(program, {});
    QByteArray out;
    while (!out.contains("first frame\n")) {
        if (!process.waitForReadyRead(60000))
            return "no first frame from " + program.toStdString() + ": " + process.readAllStandardError().toStdString();
        out += process.readAllStandardOutput();
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return program.toStdString() + " did not end cleanly after its first frame";
    return {};
}

// One start per iteration, timed as the benchmark's manual time.
inline void benchmarkStartToFirstFrame(
    benchmark::State& state, const QString& program, const QProcessEnvironment& environment)
{
    for (auto _ : state) {
        double seconds = 0;
        const std::string error = startToFirstFrame(program, environment, seconds);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace kladdora::testkit
