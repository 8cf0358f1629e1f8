// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The large class of the performance yardsticks (ClassFixtureSize::large())
// in a database file of its own, in a temporary directory, with the
// production services on it: for benchmarks. Built when constructed, closed
// when destroyed (after every queued write has committed).

#include "data/checkpoints/class_snapshot.h"
#include "data/providers/services.h"
#include "testkit/class_fixture.h"
#include "testkit/temp_dir.h"

#include <QString>

#include <cstdint>

namespace kladdora::testkit {

class LargeClassDatabase {
public:
    LargeClassDatabase();
    ~LargeClassDatabase();
    LargeClassDatabase(const LargeClassDatabase&) = delete;
    LargeClassDatabase& operator=(const LargeClassDatabase&) = delete;

    QString file() const { return dir_.file(QStringLiteral("bench.sqlite")); }
    const Services& services() const { return services_; }
    AppDatabase& database() const { return *services_.database; }
    const ClassFixture& fixture() const { return fixture_; }
    // How many rows the class has: the class, its students, subjects,
    // tracks, exams, grade entries and term grades.
    std::int64_t rows() const { return rows_; }
    // One line on the class as built: how long it took and how many
    // students, tracks, exams, grade entries and rows it has.
    const QString& summary() const { return summary_; }

    // The class's snapshot as it is now, captured on the database worker.
    ClassSnapshot capture() const;

private:
    TempDir dir_;
    Services services_;
    ClassFixture fixture_;
    std::int64_t rows_ = 0;
    QString summary_;
};

} // namespace kladdora::testkit
