// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/large_class_database.h"

#include "data/session/database_file.h"
#include "testkit/await.h"

#include <QElapsedTimer>

#include <optional>

namespace kladdora::testkit {

// Constructing the object opens a database file in the temporary directory, builds the large class
// through the services and takes one snapshot, from which the row count and the summary come. The
// opening call uses file(), which reads dir_, so dir_ must stay declared before services_.
LargeClassDatabase::LargeClassDatabase()
    : services_(await(openDatabaseFile(file(), std::nullopt)))
{
    QElapsedTimer timer;
    timer.start();
    fixture_ = ClassFixtureBuilder(services_).build(ClassFixtureSize::large());
    // Read before the snapshot is captured, so the reported time covers the build alone.
    const qint64 buildMs = timer.elapsed();
    const ClassSnapshot s = capture();
    rows_ = 1 + s.students.size() + s.subjects.size() + s.tracks.size() + s.exams.size() + s.gradeEntries.size()
        + s.termGrades.size();
    summary_ = QStringLiteral("large class built in %1 ms: %2 students, %3 tracks, %4 exams, %5 grade entries, %6 rows")
                   .arg(buildMs)
                   .arg(s.students.size())
                   .arg(s.tracks.size())
                   .arg(s.exams.size())
                   .arg(s.gradeEntries.size())
                   .arg(rows_);
}

LargeClassDatabase::~LargeClassDatabase()
{
    // Waits here because dir_ is destroyed after this body.
    await(services_.database->close());
}

ClassSnapshot LargeClassDatabase::capture() const
{
    return await(ClassSnapshot::capture(database(), fixture_.classId));
}

} // namespace kladdora::testkit
