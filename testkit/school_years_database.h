// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The data of a teacher who keeps several school years, for benchmarks of how
// the program scales with it: many classes, some of them deleted (only their
// checkpoints are left), and checkpoints in proportion. Written as plain rows
// in one transaction straight through SQLite after the program has created
// the schema, so even the largest size takes a moment rather than minutes.
// The classes hold students but no subjects or grades, and the checkpoints'
// payloads are placeholders: the lists that show them never read them, and
// nothing restores them.

#include <QString>

#include <cstdint>

namespace kladdora::testkit {

struct SchoolYearsSize {
    int classes = 150; // all classes ever made, the deleted ones included
    int deletedClasses = 30;
    int checkpoints = 3000; // spread evenly over all classes
    int studentsPerClass = 25;
    // One more class (not counted in `classes`) with this many checkpoints of
    // its own; none when 0.
    int busyClassCheckpoints = 0;

    // `classes` classes, one in five deleted, 20 checkpoints for each.
    static SchoolYearsSize scaled(int classes);
};

// The ids of what was written.
struct SchoolYears {
    std::int64_t firstClassId = 0; // an ordinary class that is not deleted
    std::int64_t busyClassId = 0; // 0 without a busy class
};

// Creates the database file (plain, schema current) and fills it.
SchoolYears writeSchoolYears(const QString& file, const SchoolYearsSize& size);

} // namespace kladdora::testkit
