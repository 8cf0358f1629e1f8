// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/student_repository.h"

#include "data/database/partial_rows.h"
#include "data/errors.h"
#include "data/repositories/row_lookup.h"
#include "domain/name_order.h"

#include <string>

namespace kladdora {

namespace {

// Reads the students of a class and turns each change to them into a function that the class
// writer runs with a database context. A write needs the class it belongs to: creating and
// restoring know it and call write, while changes that start from a student id pass this lookup to
// writeFor. The functions capture their arguments by value, so they don't depend on the caller's
// variables staying alive. Reading is static, which lets a live query repeat it without holding
// the repository.
auto classOfStudent(std::int64_t studentId)
{
    return [studentId](SqlContext& ctx) { return readStudent(ctx, studentId).classId; };
}

// Shared by create and createMany, so both build the row alike. The activity fields stay unset in
// the patch.
std::int64_t insertStudent(SqlContext& ctx, std::int64_t classId, const StudentFields& fields)
{
    StudentPatch row;
    row.classId = classId;
    row.firstName = fields.firstName;
    row.lastName = fields.lastName;
    row.avatarSeed = fields.avatarSeed;
    row.picture = fields.picture;
    return insert(ctx, row);
}

// The caller chooses what changes by the fields it sets in the patch.
void updateStudent(SqlContext& ctx, std::int64_t studentId, const StudentPatch& values)
{
    updateRows(ctx, StudentPatch::table, values.columns(), "id = ?", {studentId});
}

} // namespace

StudentRepository::StudentRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<ClassWriter> writer)
    : database_(std::move(database))
    , writer_(std::move(writer))
{
}

QList<Student> StudentRepository::readForClass(SqlContext& ctx, std::int64_t classId)
{
    // No ORDER BY: SQLite's order would be thrown away by the sort below.
    Statement st = ctx.prepare(std::string("SELECT ") + Student::columns + " FROM students WHERE class_id = ?1");
    st.bind(1, classId);
    QList<Student> list;
    while (st.step())
        list.append(Student::read(st));
    // SQLite's collations know no German; the order is the program's own.
    sortByName(list);
    return list;
}

std::unique_ptr<LiveQuery<QList<Student>>> StudentRepository::watchForClass(
    std::int64_t classId, LiveQuery<QList<Student>>::Deliver deliver) const
{
    return std::make_unique<LiveQuery<QList<Student>>>(
        database_, QSet<QString> {QStringLiteral("students")},
        [classId](SqlContext& ctx) { return readForClass(ctx, classId); }, std::move(deliver));
}

QFuture<std::int64_t> StudentRepository::create(std::int64_t classId, const StudentFields& fields)
{
    return writer_->write(classId, [classId, fields](SqlContext& ctx) { return insertStudent(ctx, classId, fields); });
}

QFuture<QList<std::int64_t>> StudentRepository::createMany(std::int64_t classId, const QList<StudentFields>& students)
{
    // Nothing to write: no transaction, so no checkpoint either.
    if (students.isEmpty())
        return QtFuture::makeReadyFuture(QList<std::int64_t>());
    return writer_->write(classId, [classId, students](SqlContext& ctx) {
        // Checked before the first insert; the transaction undoes the
        // inserts if the database refuses one later on.
        for (qsizetype i = 0; i < students.size(); ++i) {
            // Names are trimmed for the test only and stored as given. The seed is not trimmed, so
            // a seed of one space passes where such a name fails. The message counts from 1: the
            // entry at index 2 is "Student 3".
            const StudentFields& fields = students[i];
            if (fields.firstName.trimmed().isEmpty() || fields.lastName.trimmed().isEmpty()
                || fields.avatarSeed.isEmpty())
                throw InvalidDataError(
                    "Student " + std::to_string(i + 1) + " of the list needs a first name, a last name and a seed");
        }
        // Filled in the order of the input, so ids[i] belongs to students[i].
        QList<std::int64_t> ids;
        ids.reserve(students.size());
        for (const StudentFields& fields : students)
            ids.append(insertStudent(ctx, classId, fields));
        return ids;
    });
}

QFuture<void> StudentRepository::update(std::int64_t studentId, const StudentFields& fields)
{
    return writer_->writeFor(classOfStudent(studentId), [studentId, fields](SqlContext& ctx) {
        // The activity fields are left unset, so editing a deactivated student does not reactivate
        // it.
        StudentPatch values;
        values.firstName = fields.firstName;
        values.lastName = fields.lastName;
        values.picture = fields.picture;
        values.avatarSeed = fields.avatarSeed;
        updateStudent(ctx, studentId, values);
    });
}

QFuture<void> StudentRepository::setActive(std::int64_t studentId, bool active)
{
    return writer_->writeFor(classOfStudent(studentId), [studentId, active](SqlContext& ctx) {
        StudentPatch values;
        values.active = active;
        // Set in both cases, so activating clears an old time instead of leaving it beside an
        // active student. Deactivating a student who is already inactive moves the time to now.
        values.deactivatedAt = active ? std::optional<QDateTime>() : std::optional(QDateTime::currentDateTime());
        updateStudent(ctx, studentId, values);
    });
}

QFuture<RemovedRows> StudentRepository::remove(std::int64_t studentId)
{
    return writer_->writeFor(classOfStudent(studentId), [studentId](SqlContext& ctx) {
        // Collected before the DELETE, while the rows can still be read; afterwards there would be
        // nothing left to hand to restoreRemoved.
        RemovedRows removed = RemovedRows::ofStudent(ctx, studentId);
        Statement st = ctx.prepare("DELETE FROM students WHERE id = ?1");
        st.bind(1, studentId);
        st.run();
        return removed;
    });
}

QFuture<void> StudentRepository::restoreRemoved(const RemovedRows& rows)
{
    // The class comes from the removed rows, because classOfStudent would throw: the student's row
    // is gone at this point.
    return writer_->write(rows.classId, [rows](SqlContext& ctx) { rows.insertInto(ctx); });
}

} // namespace kladdora
