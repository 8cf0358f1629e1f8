#include "data/repositories/student_repository.h"

#include "data/database/partial_rows.h"
#include "data/repositories/row_lookup.h"

#include <string>

namespace kladdora {

namespace {

auto classOfStudent(std::int64_t studentId)
{
    return [studentId](SqlContext& ctx) { return readStudent(ctx, studentId).classId; };
}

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
    Statement st = ctx.prepare(std::string("SELECT ") + Student::columns
        + " FROM students WHERE class_id = ?1 ORDER BY last_name COLLATE NOCASE, first_name COLLATE NOCASE, id");
    st.bind(1, classId);
    QList<Student> list;
    while (st.step())
        list.append(Student::read(st));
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
    return writer_->write(classId, [classId, fields](SqlContext& ctx) {
        StudentPatch row;
        row.classId = classId;
        row.firstName = fields.firstName;
        row.lastName = fields.lastName;
        row.avatarSeed = fields.avatarSeed;
        row.picture = fields.picture;
        return insert(ctx, row);
    });
}

QFuture<void> StudentRepository::update(std::int64_t studentId, const StudentFields& fields)
{
    return writer_->writeFor(classOfStudent(studentId), [studentId, fields](SqlContext& ctx) {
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
        values.deactivatedAt = active ? std::optional<QDateTime>() : std::optional(QDateTime::currentDateTime());
        updateStudent(ctx, studentId, values);
    });
}

QFuture<void> StudentRepository::remove(std::int64_t studentId)
{
    return writer_->writeFor(classOfStudent(studentId), [studentId](SqlContext& ctx) {
        Statement st = ctx.prepare("DELETE FROM students WHERE id = ?1");
        st.bind(1, studentId);
        st.run();
    });
}

} // namespace kladdora
