// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A class for the overview tests, built through the repositories on a real
// database file; its gradebook is captured afresh on every request.

#include "data/gradebook/gradebook.h"
#include "testkit/class_data_env.h"

#include <QHash>

#include <optional>

namespace kladdora::testkit {

class OverviewClass {
public:
    OverviewClass() { classId = await(env.classes->create(QStringLiteral("8a"), 2024)); }

    std::int64_t student(const char* first, const char* last)
    {
        return await(env.students->create(classId,
            {QString::fromUtf8(first), QString::fromUtf8(last), QStringLiteral("seed-") + QString::fromUtf8(last),
                {}}));
    }
    void rename(std::int64_t studentId, const char* first, const char* last)
    {
        await(env.students->update(studentId,
            {QString::fromUtf8(first), QString::fromUtf8(last), QStringLiteral("seed-") + QString::fromUtf8(last),
                {}}));
    }
    void deactivate(std::int64_t studentId) { await(env.students->setActive(studentId, false)); }
    void removeStudent(std::int64_t studentId) { await(env.students->remove(studentId)); }

    // A subject with one track of weight 1.
    std::int64_t subject(const char* name)
    {
        const auto id = await(env.subjects->createSubject(classId, QString::fromUtf8(name)));
        tracks.insert(id, await(env.subjects->createTrack(id, QStringLiteral("Schriftlich"), 1)));
        return id;
    }
    void moveSubject(std::int64_t subjectId, int delta) { await(env.subjects->moveSubject(subjectId, delta)); }
    void renameSubject(std::int64_t subjectId, const char* name)
    {
        await(env.subjects->renameSubject(subjectId, QString::fromUtf8(name)));
    }
    void removeSubject(std::int64_t subjectId) { await(env.subjects->deleteSubject(subjectId)); }

    // An exam in the subject's track. The second half-year starts on
    // 1 February 2025: exams before count for both terms, later ones only
    // for the whole year.
    std::int64_t exam(std::int64_t subjectId, const QDate& date)
    {
        return await(env.exams->create(
            tracks.value(subjectId), QDateTime(date, QTime(0, 0)), QStringLiteral("Arbeit %1").arg(++exams)));
    }
    void grade(std::int64_t examId, std::int64_t studentId, const char* typed)
    {
        await(env.exams->setGrade(examId, studentId, Grade::tryParse(QString::fromUtf8(typed)).value()));
    }
    void termGrade(std::int64_t studentId, std::int64_t subjectId, Term term, std::optional<std::int64_t> grade)
    {
        await(env.exams->setTermGrade(classId, studentId, subjectId, term, grade));
    }

    GradebookPtr gradebook() { return Gradebook::build(env.capture(classId)); }

    testkit::ClassDataEnv env;
    std::int64_t classId = 0;
    QHash<std::int64_t, std::int64_t> tracks; // by subject
    int exams = 0;
};

} // namespace kladdora::testkit
