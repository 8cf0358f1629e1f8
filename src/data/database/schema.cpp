// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/schema.h"

#include "data/database/avatar_seed.h"

namespace kladdora {

namespace {

// Creates the tables of a new file, or adds the avatar seeds to an older one, and records the
// version reached. migrateSchema reads the version stored in the file, picks createStatements or
// upgrade by it, and runs the chosen step together with the new version number in one transaction.
// Foreign keys are switched on last, whatever path was taken. The constant below is the SQL for
// the current time in whole seconds; the cast is needed because strftime returns text.
constexpr const char* kNow = "CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)";

std::string createStatements()
{
    const std::string now = kNow;
    // The time expression is spliced in between parentheses, which SQLite demands around a default
    // that is not a plain literal. Deleting a class cascades through students, subjects, tracks,
    // exams and grades. The checkpoints table refers to its class without a foreign key and keeps
    // the name and start year itself, so its rows outlive the class.
    return R"sql(
CREATE TABLE "school_classes" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "name" TEXT NOT NULL,
  "start_year" INTEGER NOT NULL,
  "second_half_start" INTEGER NOT NULL,
  "created_at" INTEGER NOT NULL DEFAULT ()sql"
        + now + R"sql()
);
CREATE TABLE "students" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "class_id" INTEGER NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE,
  "first_name" TEXT NOT NULL,
  "last_name" TEXT NOT NULL,
  "picture" TEXT NULL,
  "avatar_seed" TEXT NOT NULL DEFAULT '',
  "active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1)),
  "deactivated_at" INTEGER NULL
);
CREATE TABLE "subjects" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "class_id" INTEGER NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE,
  "name" TEXT NOT NULL,
  "position" INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE "tracks" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "subject_id" INTEGER NOT NULL REFERENCES subjects (id) ON DELETE CASCADE,
  "name" TEXT NOT NULL,
  "weight" REAL NOT NULL DEFAULT 1.0,
  "position" INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE "exams" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "track_id" INTEGER NOT NULL REFERENCES tracks (id) ON DELETE CASCADE,
  "name" TEXT NOT NULL,
  "date" INTEGER NOT NULL,
  "mode" TEXT NOT NULL DEFAULT 'direct',
  "total_points" REAL NULL,
  "bounds" TEXT NULL,
  "created_at" INTEGER NOT NULL DEFAULT ()sql"
        + now + R"sql()
);
CREATE TABLE "grade_entries" (
  "exam_id" INTEGER NOT NULL REFERENCES exams (id) ON DELETE CASCADE,
  "student_id" INTEGER NOT NULL REFERENCES students (id) ON DELETE CASCADE,
  "state" TEXT NOT NULL,
  "grade" INTEGER NULL,
  "tendency" INTEGER NOT NULL DEFAULT 0,
  "points" REAL NULL,
  PRIMARY KEY ("exam_id", "student_id")
);
CREATE TABLE "term_grades" (
  "student_id" INTEGER NOT NULL REFERENCES students (id) ON DELETE CASCADE,
  "subject_id" INTEGER NOT NULL REFERENCES subjects (id) ON DELETE CASCADE,
  "term" TEXT NOT NULL,
  "grade" INTEGER NOT NULL,
  PRIMARY KEY ("student_id", "subject_id", "term")
);
CREATE TABLE "distribution_presets" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "name" TEXT NOT NULL,
  "bounds" TEXT NOT NULL,
  "is_default" INTEGER NOT NULL DEFAULT 0 CHECK ("is_default" IN (0, 1))
);
CREATE TABLE "checkpoints" (
  "id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
  "class_id" INTEGER NOT NULL,
  "class_name" TEXT NOT NULL,
  "start_year" INTEGER NOT NULL,
  "created_at" INTEGER NOT NULL,
  "kind" TEXT NOT NULL,
  "label" TEXT NULL,
  "payload" TEXT NOT NULL
);
)sql";
}

// SQLite reports 0 for a file whose version was never set, which is how migrateSchema recognises a
// new one.
int userVersion(Connection& connection)
{
    Statement st = connection.prepare("PRAGMA user_version");
    return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

void upgrade(Connection& connection, int from)
{
    if (from >= 2)
        return; // written by a later version: left as it is
    // The empty default is required: SQLite refuses to add a NOT NULL column without a default
    // other than NULL. The loop below then replaces it row by row.
    connection.exec(R"sql(ALTER TABLE "students" ADD COLUMN "avatar_seed" TEXT NOT NULL DEFAULT '')sql");
    // The ids are collected first and the block ends the SELECT, so the table is not changed while
    // a query is still walking through it.
    std::vector<std::int64_t> ids;
    {
        Statement st = connection.prepare(R"sql(SELECT "id" FROM "students")sql");
        while (st.step())
            ids.push_back(st.int64(0));
    }
    Statement update = connection.prepare(R"sql(UPDATE "students" SET "avatar_seed" = ? WHERE "id" = ?)sql");
    for (std::int64_t id : ids) {
        // A statement that has run must be reset before SQLite accepts new bindings; on the first
        // pass this does nothing.
        update.reset();
        update.bind(1, newAvatarSeed()).bind(2, id).run();
    }
}

} // namespace

// Built once, on the first call. The list is not derived from the SQL, so a table added to
// createStatements must be added here too.
const QStringList& tableNames()
{
    static const QStringList names = {
        QStringLiteral("school_classes"),
        QStringLiteral("students"),
        QStringLiteral("subjects"),
        QStringLiteral("tracks"),
        QStringLiteral("exams"),
        QStringLiteral("grade_entries"),
        QStringLiteral("term_grades"),
        QStringLiteral("distribution_presets"),
        QStringLiteral("checkpoints"),
    };
    return names;
}

void migrateSchema(Connection& connection)
{
    const int stored = userVersion(connection);
    if (stored != 2) {
        // One transaction: a failed step leaves the file as it was.
        connection.exec("BEGIN IMMEDIATE");
        try {
            if (stored == 0) {
                connection.exec(createStatements());
                connection.exec(R"sql(INSERT INTO "distribution_presets" ("name", "bounds", "is_default")
                                      VALUES ('Standard', '[0.92,0.81,0.67,0.5,0.3]', 1))sql");
            } else {
                upgrade(connection, stored);
            }
            // The version lives in the file's header and belongs to the transaction, so a rollback
            // takes it back along with the tables.
            connection.exec("PRAGMA user_version = 2");
            connection.exec("COMMIT");
        } catch (...) {
            // After some errors, such as a full disk, SQLite may already have rolled back by
            // itself. A second ROLLBACK would then fail and hide the original error.
            if (!connection.inAutocommit())
                connection.exec("ROLLBACK");
            throw;
        }
    }
    connection.exec("PRAGMA foreign_keys = ON");
}

} // namespace kladdora
