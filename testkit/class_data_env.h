// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real database file with the production services on it (checkpoint
// service, class writer and every repository), whose checkpoints are stamped
// by a test clock, plus what the class-data tests share: row counts,
// snapshots and dates.

#include "data/checkpoints/checkpoint_service.h"
#include "data/checkpoints/class_snapshot.h"
#include "data/database/app_database.h"
#include "data/database/partial_rows.h"
#include "data/providers/services.h"
#include "data/session/database_file.h"
#include "testkit/await.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace kladdora::testkit {

inline QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

class ClassDataEnv {
public:
    ClassDataEnv() = default;
    ~ClassDataEnv() { close(); }
    ClassDataEnv(const ClassDataEnv&) = delete;
    ClassDataEnv& operator=(const ClassDataEnv&) = delete;

    // Closes the database object and opens the file again with new services:
    // a new writer with an empty covered set, as after an unlock or a backup
    // installation.
    void reopen()
    {
        close();
        services = open();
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
    Services services = open();

    // The parts of `services` under short names; they follow reopen().
    std::shared_ptr<AppDatabase>& db = services.database;
    std::shared_ptr<CheckpointService>& checkpoints = services.checkpointService;
    std::shared_ptr<ClassWriter>& writer = services.classWriter;
    std::shared_ptr<ClassRepository>& classes = services.classRepository;
    std::shared_ptr<StudentRepository>& students = services.studentRepository;
    std::shared_ptr<SubjectRepository>& subjects = services.subjectRepository;
    std::shared_ptr<ExamRepository>& exams = services.examRepository;
    std::shared_ptr<CheckpointRepository>& checkpointRepo = services.checkpointRepository;

private:
    Services open()
    {
        return Services(await(openDatabaseFile(dir.file("kladdora.sqlite"), std::nullopt)),
            [this] { return QDateTime::fromSecsSinceEpoch(clockSeconds.fetch_add(1)); });
    }
    // Waits until every queued write has committed and the worker is gone.
    void close()
    {
        await(db->close());
        QCoreApplication::processEvents();
    }
};

} // namespace kladdora::testkit
