// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/app_database.h"
#include "data/database/partial_rows.h"
#include "data/database/rows.h"
#include "data/errors.h"
#include "data/session/database_file.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Checks what opening a database file does to its schema and which rules the tables then enforce,
// using unencrypted files in temporary directories. A file is opened fresh, prepared as version 1
// or marked as version 3, and comes out as version 2 each time. The remaining tests fill one class
// with a row in each dependent table and look at cascades, defaults, updates and rejected writes.
// Statements run as jobs on the database, and await brings their results or exceptions back to the
// test. Each test closes its database before the temporary directory goes away.
std::shared_ptr<AppDatabase> openPlain(const QString& file)
{
    return await(openDatabaseFile(file, std::nullopt));
}

// Answers the first column of the first row, or -1 if there is no row, which no count can be
// mistaken for. The job gets its own copy of the text and does not depend on the caller's pointer.
std::int64_t scalar(AppDatabase& db, const char* sql)
{
    return await(db.run([sql = std::string(sql)](SqlContext& ctx) {
        auto st = ctx.prepare(sql);
        return st.step() ? st.int64(0) : std::int64_t(-1);
    }));
}

// Joins the stored CREATE statements, sorted by name, into one string, so two states of a schema
// can be compared at once. Automatic indexes have no SQL text, and group_concat skips those nulls.
QString schemaText(AppDatabase& db)
{
    return await(db.run([](SqlContext& ctx) {
        auto st = ctx.prepare("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master ORDER BY name)");
        return st.step() ? st.text(0) : QString();
    }));
}

// A class with one student, subject, track, exam, grade entry and term grade.
struct ClassIds {
    std::int64_t classId, studentId, subjectId, trackId, examId;
};

// Inserts parents before children, because foreign keys are enforced and each row needs the id
// returned for its parent. An empty {} in a patch leaves that column to its default, which
// DefaultsFillAbsentColumns relies on for the student and the exam.
ClassIds fillClass(AppDatabase& db)
{
    return await(db.write([](SqlContext& ctx) {
        ClassIds ids {};
        ids.classId = insert(
            ctx, SchoolClassPatch {{}, QStringLiteral("7b"), 2024, QDateTime(QDate(2025, 2, 1), QTime(0, 0)), {}});
        ids.studentId = insert(
            ctx, StudentPatch {{}, ids.classId, QStringLiteral("Anna"), QStringLiteral("Meier"), {}, {}, {}, {}});
        ids.subjectId = insert(ctx, SubjectPatch {{}, ids.classId, QStringLiteral("Mathematik"), {}});
        ids.trackId = insert(ctx, TrackPatch {{}, ids.subjectId, QStringLiteral("Schriftlich"), 2.0, {}});
        ids.examId = insert(ctx,
            ExamPatch {
                {}, ids.trackId, QStringLiteral("KA 1"), QDateTime(QDate(2024, 10, 1), QTime(0, 0)), {}, {}, {}, {}});
        insert(ctx,
            GradeEntryPatch {
                ids.examId, ids.studentId, GradeState::graded, std::optional<std::int64_t>(2), {}, {}, {}});
        insert(ctx, TermGradePatch {ids.studentId, ids.subjectId, Term::midterm, 2, {}});
        // Carries the name and year of the class as well as its id, so it still says which class
        // it belonged to once that row is gone.
        insert(ctx,
            CheckpointPatch {{}, ids.classId, QStringLiteral("7b"), 2024, QDateTime::currentDateTime(),
                CheckpointKind::manual, {}, QStringLiteral("{}")});
        return ids;
    }));
}

} // namespace

TEST(Schema, FreshFileHasTablesPresetAndForeignKeys)
{
    TempDir dir;
    auto db = openPlain(dir.file("kladdora.sqlite"));
    EXPECT_EQ(scalar(*db, "PRAGMA user_version"), 2);
    // SQLite keeps this setting per connection and not in the file, so opening has to switch it on
    // each time. Without it the cascades and parent checks tested below would do nothing.
    EXPECT_EQ(scalar(*db, "PRAGMA foreign_keys"), 1);
    const QStringList tables = await(db->run([](SqlContext& ctx) {
        QStringList names;
        // Leaves out SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT brings.
        // Sorting by rowid makes the expected list check the order of creation too.
        auto st = ctx.prepare(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
        while (st.step())
            names << st.text(0);
        return names;
    }));
    EXPECT_EQ(tables,
        (QStringList {"school_classes", "students", "subjects", "tracks", "exams", "grade_entries", "term_grades",
            "distribution_presets", "checkpoints"}));
    const auto presets = await(db->run([](SqlContext& ctx) {
        std::vector<std::tuple<QString, QString, std::int64_t>> rows;
        auto st = ctx.prepare("SELECT name, bounds, is_default FROM distribution_presets");
        while (st.step())
            rows.emplace_back(st.text(0), st.text(1), st.int64(2));
        return rows;
    }));
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(std::get<0>(presets[0]), "Standard");
    // The bounds are stored as text and compared character by character, so a different spacing or
    // number format would fail here as well.
    EXPECT_EQ(std::get<1>(presets[0]), "[0.92,0.81,0.67,0.5,0.3]");
    EXPECT_EQ(std::get<2>(presets[0]), 1);
    await(db->close());
}

TEST(Schema, VersionOneFileGetsSeedsAndKeepsOtherColumns)
{
    TempDir dir;
    const QString file = dir.file("kladdora.sqlite");
    {
        // The connection lives only in this block, so the old file is closed before openPlain
        // upgrades it.
        Connection c(file);
        // A file with only two tables and no avatar seed for students. The three students differ
        // on purpose: one has a picture, one is inactive with a time, and one has neither, so a
        // column lost or swapped during the upgrade shows up.
        c.exec(R"(CREATE TABLE school_classes (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,
                     start_year INTEGER NOT NULL, second_half_start INTEGER NOT NULL, created_at INTEGER NOT NULL DEFAULT 0);
                  CREATE TABLE students (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, class_id INTEGER NOT NULL
                     REFERENCES school_classes (id) ON DELETE CASCADE, first_name TEXT NOT NULL, last_name TEXT NOT NULL,
                     picture TEXT NULL, active INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1)), deactivated_at INTEGER NULL);
                  INSERT INTO school_classes (name, start_year, second_half_start) VALUES ('5a', 2023, 1700000000);
                  INSERT INTO students (class_id, first_name, last_name, picture, active, deactivated_at)
                     VALUES (1, 'Jonas', 'Becker', 'abc.jpg', 1, NULL), (1, 'Lea', 'Schulz', NULL, 0, 1700001000),
                            (1, 'Mia', 'Wagner', NULL, 1, NULL);
                  PRAGMA user_version = 1;)");
    }
    auto db = openPlain(file);
    EXPECT_EQ(scalar(*db, "PRAGMA user_version"), 2);
    const auto students = await(db->run([](SqlContext& ctx) {
        std::vector<Student> rows;
        auto st = ctx.prepare(std::string("SELECT ") + Student::columns + " FROM students ORDER BY id");
        while (st.step())
            rows.push_back(Student::read(st));
        return rows;
    }));
    ASSERT_EQ(students.size(), 3u);
    QSet<QString> seeds;
    for (const auto& s : students) {
        // The upgrade has to give each existing student a seed of exactly twelve lower-case
        // letters or digits; the anchors rule out longer text.
        EXPECT_TRUE(QRegularExpression("^[0-9a-z]{12}$").match(s.avatarSeed).hasMatch()) << s.avatarSeed.toStdString();
        seeds.insert(s.avatarSeed);
    }
    // A set drops duplicates, so three entries mean three different seeds. One seed shared by all
    // rows would leave a size of 1.
    EXPECT_EQ(seeds.size(), 3);
    EXPECT_EQ(students[0].firstName, "Jonas");
    EXPECT_EQ(students[0].picture, std::optional<QString>("abc.jpg"));
    EXPECT_FALSE(students[1].active);
    // Times are stored as whole seconds since 1970, and the value written by the INSERT above
    // comes back unchanged.
    EXPECT_EQ(students[1].deactivatedAt->toSecsSinceEpoch(), 1700001000);
    EXPECT_EQ(students[2].lastName, "Wagner");
    await(db->close());
}

TEST(Schema, NewerFileIsOpenedUnchangedAndStoredAsTwo)
{
    TempDir dir;
    const QString file = dir.file("kladdora.sqlite");
    auto db = openPlain(file);
    const QString before = schemaText(*db);
    // Only the version number is raised. The tables stay those of version 2, so any difference
    // found after reopening would come from the opening itself.
    await(db->run([](SqlContext& ctx) { ctx.exec("PRAGMA user_version = 3"); }));
    await(db->close());

    db = openPlain(file);
    // Opening writes the program's own version back, 3 becoming 2, without touching the tables.
    EXPECT_EQ(scalar(*db, "PRAGMA user_version"), 2);
    EXPECT_EQ(schemaText(*db), before);
    // Still one preset: reopening must not add the standard preset a second time.
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM distribution_presets"), 1);
    await(db->close());
}

TEST(Schema, DeletingAClassCascadesButKeepsCheckpoints)
{
    TempDir dir;
    auto db = openPlain(dir.file("k.sqlite"));
    const ClassIds ids = fillClass(*db);
    // Only the class row is deleted by hand. The rest has to follow through the foreign keys, for
    // a grade entry by way of subject, track and exam.
    await(db->write(
        [&](SqlContext& ctx) { ctx.prepare("DELETE FROM school_classes WHERE id = ?").bind(1, ids.classId).run(); }));
    for (const char* table : {"students", "subjects", "tracks", "exams", "grade_entries", "term_grades"})
        EXPECT_EQ(scalar(*db, (std::string("SELECT count(*) FROM ") + table).c_str()), 0) << table;
    // Checkpoints must not hang from the class by a cascade, since a deleted class is restored
    // from them.
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM checkpoints"), 1);
    await(db->close());
}

TEST(Schema, DefaultsFillAbsentColumns)
{
    TempDir dir;
    auto db = openPlain(dir.file("k.sqlite"));
    const ClassIds ids = fillClass(*db);
    const auto student = await(db->run([&](SqlContext& ctx) {
        auto st = ctx.prepare(std::string("SELECT ") + Student::columns + " FROM students WHERE id = ?");
        st.bind(1, ids.studentId);
        st.step();
        return Student::read(st);
    }));
    // A plain insert without a seed stores an empty string; the random-looking seeds checked above
    // come from the upgrade of old rows.
    EXPECT_EQ(student.avatarSeed, "");
    EXPECT_TRUE(student.active);
    EXPECT_FALSE(student.picture.has_value());
    const auto exam = await(db->run([&](SqlContext& ctx) {
        auto st = ctx.prepare(std::string("SELECT ") + Exam::columns + " FROM exams WHERE id = ?");
        st.bind(1, ids.examId);
        st.step();
        return Exam::read(st);
    }));
    EXPECT_EQ(exam.mode, GradingMode::direct);
    // The creation time was left out of the patch, so it is filled in at the insert. Five seconds
    // allow for a slow run and for the dropped fraction.
    EXPECT_LE(std::abs(exam.createdAt.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_FALSE(exam.bounds.has_value());
    await(db->close());
}

TEST(Schema, InsertOrUpdateKeepsOneGradeEntry)
{
    TempDir dir;
    auto db = openPlain(dir.file("k.sqlite"));
    const ClassIds ids = fillClass(*db);
    await(db->write([&](SqlContext& ctx) {
        // fillClass already stored grade 2 for this exam and student, so the insert meets an
        // existing row and has to update it instead of adding a second one.
        insert(ctx,
            GradeEntryPatch {
                ids.examId, ids.studentId, GradeState::graded, std::optional<std::int64_t>(4), std::int64_t(1), {}, {}},
            InsertMode::insertOrUpdate);
    }));
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM grade_entries"), 1);
    // Folds two columns into one number: grade 4 and tendency 1 give 4 * 10 + 1 = 41, so a write
    // that changed only one of them would be noticed.
    EXPECT_EQ(scalar(*db, "SELECT grade * 10 + tendency FROM grade_entries"), 41);
    await(db->close());
}

TEST(Schema, DateTimeDropsTheFractionOfASecond)
{
    TempDir dir;
    auto db = openPlain(dir.file("k.sqlite"));
    // 999 milliseconds tell cutting off from rounding: cut off, the time stays 12:00:00, while
    // rounding would give 12:00:01.
    const QDateTime noon(QDate(2025, 3, 14), QTime(12, 0, 0, 999));
    const auto stored = await(db->write([&](SqlContext& ctx) {
        const auto id = insert(ctx, SchoolClassPatch {{}, QStringLiteral("x"), 2024, noon, noon});
        // Reads the row back from the table, so the comparison sees what was stored and not the
        // value passed in.
        auto st = ctx.prepare(std::string("SELECT ") + SchoolClass::columns + " FROM school_classes WHERE id = ?");
        st.bind(1, id);
        st.step();
        return SchoolClass::read(st);
    }));
    EXPECT_EQ(stored.createdAt, QDateTime(QDate(2025, 3, 14), QTime(12, 0, 0)));
    EXPECT_EQ(stored.secondHalfStart.timeSpec(), Qt::LocalTime);
    await(db->close());
}

TEST(Schema, BadWritesAreRejectedAndChangeNothing)
{
    TempDir dir;
    auto db = openPlain(dir.file("k.sqlite"));
    const ClassIds ids = fillClass(*db);

    // A missing required column is refused before any SQL runs.
    try {
        // Caught by hand and not with EXPECT_THROW because the message is checked too: it has to
        // name the missing column. An exception of another type leaves the try block and fails the
        // test.
        await(db->write([&](SqlContext& ctx) {
            insert(ctx, StudentPatch {{}, ids.classId, QStringLiteral("Ben"), {}, {}, {}, {}, {}});
        }));
        FAIL() << "expected an error";
    } catch (const InvalidDataError& e) {
        EXPECT_NE(std::string(e.what()).find("last_name"), std::string::npos);
    }
    // A parent that does not exist, and a broken check constraint.
    EXPECT_THROW(await(db->write([](SqlContext& ctx) {
        // fillClass created a single class, so 999 has no parent row and the foreign key refuses
        // the subject.
        insert(ctx, SubjectPatch {{}, std::int64_t(999), QStringLiteral("Deutsch"), {}});
    })),
        SqliteError);
    EXPECT_THROW(await(db->write([&](SqlContext& ctx) {
        // This insert is valid by itself and comes first on purpose: when the update after it
        // fails, the whole write has to be rolled back, including this subject.
        insert(ctx, SubjectPatch {{}, ids.classId, QStringLiteral("Deutsch"), {}});
        ctx.exec("UPDATE students SET active = 5");
    })),
        SqliteError);
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM students"), 1);
    // Only "Mathematik" from fillClass is left. A count of 2 would mean that the subject inserted
    // before the failing update had stayed.
    EXPECT_EQ(scalar(*db, "SELECT count(*) FROM subjects"), 1);

    // An unknown enumeration name in a row makes its read fail.
    await(db->run([](SqlContext& ctx) { ctx.exec("UPDATE exams SET mode = 'Points'"); }));
    // The update above went through, so the name is checked only when the row is turned into an
    // Exam. That is why the error is std::invalid_argument and not SqliteError.
    EXPECT_THROW(await(db->run([](SqlContext& ctx) {
        auto st = ctx.prepare(std::string("SELECT ") + Exam::columns + " FROM exams");
        st.step();
        return Exam::read(st);
    })),
        std::invalid_argument);
    await(db->close());
}
