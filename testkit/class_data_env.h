#pragma once

// A real database file with the checkpoint service, the class writer and
// every repository of the class data, plus helpers the class-data tests
// share: full table dumps, row counts and injected faults.

#include "data/checkpoints/checkpoint_service.h"
#include "data/checkpoints/class_snapshot.h"
#include "data/checkpoints/class_writer.h"
#include "data/database/app_database.h"
#include "data/database/partial_rows.h"
#include "data/repositories/checkpoint_repository.h"
#include "data/repositories/class_repository.h"
#include "data/repositories/exam_repository.h"
#include "data/repositories/student_repository.h"
#include "data/repositories/subject_repository.h"
#include "data/session/database_file.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace kladdora::test_env {

// Every table of the file, row by row in rowid order, with NULLs marked; two
// dumps are equal exactly when the data is.
inline QStringList dumpTables(AppDatabase& db)
{
    return await(db.run([](SqlContext& ctx) {
        QStringList out;
        for (const char* table : {"school_classes", "students", "subjects", "tracks", "exams", "grade_entries",
                 "term_grades", "distribution_presets", "checkpoints", "sqlite_sequence"}) {
            Statement st = ctx.prepare(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
            while (st.step()) {
                QString row = QString::fromUtf8(table);
                for (int c = 0; c < st.columnCount(); ++c)
                    row += QLatin1Char('|') + (st.isNull(c) ? QStringLiteral("NULL") : st.text(c));
                out << row;
            }
        }
        return out;
    }));
}

inline std::int64_t scalar(AppDatabase& db, const std::string& sql, std::optional<std::int64_t> arg = std::nullopt)
{
    return await(db.run([sql, arg](SqlContext& ctx) {
        Statement st = ctx.prepare(sql);
        if (arg)
            st.bind(1, *arg);
        return st.step() ? st.int64(0) : std::int64_t(-1);
    }));
}

inline void exec(AppDatabase& db, const std::string& sql)
{
    await(db.run([sql](SqlContext& ctx) { ctx.exec(sql.c_str()); }));
}

// A fault for atomicity tests: a trigger that aborts the statement it fires
// on with the message "injected fault". `when` is the trigger's event and
// condition, e.g. "BEFORE INSERT ON tracks WHEN NEW.name = 'B'".
inline void injectFault(AppDatabase& db, const std::string& when)
{
    exec(db, "CREATE TEMP TRIGGER fault " + when + " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
}
inline void clearFault(AppDatabase& db)
{
    exec(db, "DROP TRIGGER IF EXISTS temp.fault");
}

inline QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

class ClassDataEnv {
public:
    ClassDataEnv() { open(); }
    ~ClassDataEnv() { close(); }

    // Closes the database object and opens the file again: a new writer with
    // an empty covered set, as after an unlock or a backup installation.
    void reopen()
    {
        close();
        open();
    }

    AppDatabase& database() { return *db; }
    QStringList dump() { return dumpTables(*db); }
    std::int64_t count(const std::string& table) { return scalar(*db, "SELECT count(*) FROM " + table); }
    std::int64_t checkpointCount(std::int64_t classId, std::optional<CheckpointKind> kind = std::nullopt)
    {
        return await(db->run([classId, kind](SqlContext& ctx) {
            Statement st = ctx.prepare(kind ? "SELECT count(*) FROM checkpoints WHERE class_id = ?1 AND kind = ?2"
                                            : "SELECT count(*) FROM checkpoints WHERE class_id = ?1");
            st.bind(1, classId);
            if (kind)
                st.bind(2, toName(*kind));
            st.step();
            return st.int64(0);
        }));
    }
    ClassSnapshot capture(std::int64_t classId) { return await(ClassSnapshot::capture(*db, classId)); }

    TempDir dir;
    // New checkpoints are stamped one second apart, so their order by time
    // is their order of creation.
    std::atomic<qint64> clockSeconds {1'730'000'000};
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<CheckpointService> checkpoints;
    std::shared_ptr<ClassWriter> writer;
    std::unique_ptr<ClassRepository> classes;
    std::unique_ptr<StudentRepository> students;
    std::unique_ptr<SubjectRepository> subjects;
    std::unique_ptr<ExamRepository> exams;
    std::unique_ptr<CheckpointRepository> checkpointRepo;

private:
    void open()
    {
        db = await(openDatabaseFile(dir.file("kladdora.sqlite"), std::nullopt));
        checkpoints = std::make_shared<CheckpointService>(
            db, [this] { return QDateTime::fromSecsSinceEpoch(clockSeconds.fetch_add(1)); });
        writer = std::make_shared<ClassWriter>(db, checkpoints);
        classes = std::make_unique<ClassRepository>(db, writer, checkpoints);
        students = std::make_unique<StudentRepository>(db, writer);
        subjects = std::make_unique<SubjectRepository>(db, writer);
        exams = std::make_unique<ExamRepository>(db, writer);
        checkpointRepo = std::make_unique<CheckpointRepository>(checkpoints, writer);
    }
    void close()
    {
        if (!db)
            return;
        checkpointRepo.reset();
        exams.reset();
        subjects.reset();
        students.reset();
        classes.reset();
        writer.reset();
        checkpoints.reset();
        await(db->close());
        QCoreApplication::processEvents();
        db.reset();
    }
};

} // namespace kladdora::test_env
