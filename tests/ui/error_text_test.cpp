// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/backup_manifest.h"
#include "data/checkpoints/class_snapshot.h"
#include "data/database/sqlite.h"
#include "data/errors.h"
#include "data/session/database_file.h"
#include "data/storage/picture_store.h"
#include "testkit/log_capture.h"
#include "testkit/qstring_printer.h"
#include "ui/framework/error_text.h"

#include <QSet>
#include <QUnhandledException>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

namespace kladdora {
namespace {

// Packs a value into an exception_ptr without a throw at the call site. The stored type is the
// deduced E, so pass the concrete error class and not a reference to its base, or the object would
// be sliced. E need not be an exception class: the table also passes a plain 42.
template <typename E> std::exception_ptr error(E e)
{
    return std::make_exception_ptr(std::move(e));
}

// What QtConcurrent hands on for an exception that is no QException.
std::exception_ptr wrapped(std::exception_ptr inner)
{
    // The real error sits one level down in the wrapper, so errorKind() must look inside to see
    // its type. Calls can be nested, which the table uses for an error wrapped twice.
    return std::make_exception_ptr(QUnhandledException(std::move(inner)));
}

// Kept by hand: a new ErrorKind has to be added here too, since nothing makes the compiler
// complain and the sentence test would pass over it.
constexpr ErrorKind allKinds[] = {ErrorKind::noSpace, ErrorKind::noPermission, ErrorKind::inUse, ErrorKind::notFound,
    ErrorKind::damaged, ErrorKind::storage, ErrorKind::wrongPassword, ErrorKind::backupInvalid, ErrorKind::backupNewer,
    ErrorKind::newerData, ErrorKind::unsupportedImage, ErrorKind::classGone, ErrorKind::studentGone,
    ErrorKind::subjectGone, ErrorKind::trackGone, ErrorKind::examGone, ErrorKind::entryGone, ErrorKind::cancelled,
    ErrorKind::other};

// Maps each sample failure to the kind the user is told about. For engine errors the result code
// alone is not enough: SQLITE_IOERR_WRITE counts as noSpace with EFBIG or with no errno, but as
// storage with EIO. Likewise SQLITE_CANTOPEN becomes noPermission with EACCES and notFound with
// ENOENT.
TEST(ErrorText, EachFailureHasItsKind)
{
    using Row = RowMissingError::Row;
    const struct {
        // Label for the trace only; it names the failing row and has no effect on the result.
        const char* what;
        // May be null: the row "no error at all" expects ErrorKind::other. Rethrowing a null
        // exception_ptr is undefined behaviour, so errorKind() has to deal with that case first.
        std::exception_ptr error;
        // Several errors can share a kind: a missing checkpoint and a missing preset are both
        // entryGone, while a constraint failure and a StateError both end up as other.
        ErrorKind kind;
    } cases[] = {
        {"engine: disk full", error(SqliteError(SQLITE_FULL, "database or disk is full")), ErrorKind::noSpace},
        {"engine: write error under a size limit", error(SqliteError(SQLITE_IOERR_WRITE, "disk I/O error", EFBIG)),
            ErrorKind::noSpace},
        {"engine: write error, no system answer", error(SqliteError(SQLITE_IOERR_WRITE, "disk I/O error")),
            ErrorKind::noSpace},
        {"engine: sync on a full disk", error(SqliteError(SQLITE_IOERR_FSYNC, "disk I/O error", ENOSPC)),
            ErrorKind::noSpace},
        {"engine: read error", error(SqliteError(SQLITE_IOERR_READ, "disk I/O error", EIO)), ErrorKind::storage},
        {"engine: write error of a failing drive", error(SqliteError(SQLITE_IOERR_WRITE, "disk I/O error", EIO)),
            ErrorKind::storage},
        {"engine: read-only", error(SqliteError(SQLITE_READONLY, "attempt to write a readonly database")),
            ErrorKind::noPermission},
        {"engine: permission", error(SqliteError(SQLITE_PERM, "access permission denied")), ErrorKind::noPermission},
        {"engine: cannot open, denied", error(SqliteError(SQLITE_CANTOPEN, "unable to open database file", EACCES)),
            ErrorKind::noPermission},
        {"engine: cannot open, missing folder",
            error(SqliteError(SQLITE_CANTOPEN, "unable to open database file", ENOENT)), ErrorKind::notFound},
        {"engine: busy", error(SqliteError(SQLITE_BUSY, "database is locked")), ErrorKind::inUse},
        {"engine: locked", error(SqliteError(SQLITE_LOCKED, "database table is locked")), ErrorKind::inUse},
        {"engine: corrupt", error(SqliteError(SQLITE_CORRUPT, "database disk image is malformed")), ErrorKind::damaged},
        {"engine: not a database", error(SqliteError(SQLITE_NOTADB, "file is not a database")), ErrorKind::damaged},
        {"engine: constraint", error(SqliteError(SQLITE_CONSTRAINT, "FOREIGN KEY constraint failed")),
            ErrorKind::other},
        {"file: no space", error(FileError::fromErrno(ENOSPC, "Cannot write x")), ErrorKind::noSpace},
        {"file: too large", error(FileError::fromErrno(EFBIG, "Cannot write x")), ErrorKind::noSpace},
        {"file: denied", error(FileError::fromErrno(EACCES, "Cannot write x")), ErrorKind::noPermission},
        {"file: read-only system", error(FileError::fromErrno(EROFS, "Cannot write x")), ErrorKind::noPermission},
        {"file: busy", error(FileError::fromErrno(EBUSY, "Cannot move x")), ErrorKind::inUse},
        {"file: missing", error(FileError::fromErrno(ENOENT, "Cannot write x")), ErrorKind::notFound},
        {"file: other", error(FileError::fromErrno(EIO, "Cannot write x")), ErrorKind::storage},
        {"file: unknown", error(FileError::fromErrno(0, "Cannot write x")), ErrorKind::storage},
        {"data directory in use", error(DataDirectoryInUseError("in use")), ErrorKind::inUse},
        {"damaged checkpoint", error(DamagedDataError("Invalid checkpoint payload")), ErrorKind::damaged},
        {"checkpoint of a later version", error(UnsupportedFormatError("Unknown checkpoint format 3")),
            ErrorKind::newerData},
        {"wrong password", error(WrongPasswordException()), ErrorKind::wrongPassword},
        {"invalid backup", error(InvalidBackupException::invalid("no database.sqlite")), ErrorKind::backupInvalid},
        {"newer backup", error(InvalidBackupException::newerVersion("format 9")), ErrorKind::backupNewer},
        {"no image", error(UnsupportedImageError()), ErrorKind::unsupportedImage},
        {"class gone", error(RowMissingError(Row::schoolClass, "Class not found")), ErrorKind::classGone},
        {"student gone", error(RowMissingError(Row::student, "No student with id 7")), ErrorKind::studentGone},
        {"subject gone", error(RowMissingError(Row::subject, "No subject with id 7")), ErrorKind::subjectGone},
        {"track gone", error(RowMissingError(Row::track, "Track not found")), ErrorKind::trackGone},
        {"exam gone", error(RowMissingError(Row::exam, "Exam not found")), ErrorKind::examGone},
        {"checkpoint gone", error(RowMissingError(Row::checkpoint, "No checkpoint with id 7")), ErrorKind::entryGone},
        {"preset gone", error(RowMissingError(Row::preset, "No preset with id 7")), ErrorKind::entryGone},
        {"cancelled", error(CancelledError()), ErrorKind::cancelled},
        {"state error", error(StateError("Database is not open")), ErrorKind::other},
        {"invalid argument", error(std::invalid_argument("Invalid grade: 9")), ErrorKind::other},
        {"something else", error(std::runtime_error("boom")), ErrorKind::other},
        {"not even an exception", error(42), ErrorKind::other},
        {"no error at all", nullptr, ErrorKind::other},
        {"wrapped by a worker: full disk", wrapped(error(SqliteError(SQLITE_FULL, "database or disk is full"))),
            ErrorKind::noSpace},
        {"wrapped by a worker: class gone", wrapped(error(RowMissingError(Row::schoolClass, "No class with id 3"))),
            ErrorKind::classGone},
        {"wrapped twice", wrapped(wrapped(error(WrongPasswordException()))), ErrorKind::wrongPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorKind(c.error), c.kind);
        // The text shown depends on the kind alone, so nothing of the exception's own message gets
        // into it. Comparing with errorSentence() keeps the wording out of this table.
        EXPECT_EQ(errorText(c.error), errorSentence(c.kind));
    }
}

// Walks allKinds and holds each sentence to the same form: unique, a capital at the start, a full
// stop at the end, no English error words. Two kinds with the same sentence would leave the user
// unable to tell them apart.
TEST(ErrorText, EverySentenceIsGermanAndItsOwn)
{
    QSet<QString> seen;
    for (ErrorKind kind : allKinds) {
        const QString sentence = errorSentence(kind);
        SCOPED_TRACE(sentence.toStdString());
        // Has to precede the insert, or each sentence would find itself in the set.
        EXPECT_FALSE(seen.contains(sentence));
        seen.insert(sentence);
        EXPECT_TRUE(sentence.endsWith(QLatin1Char('.')));
        EXPECT_TRUE(sentence.at(0).isUpper());
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the words that were found.
        EXPECT_EQ(testkit::englishErrorWords(sentence), QStringList());
    }
    // The loop above checks form only; this and the next two comparisons fix the exact words, so a
    // change of wording has to be made here as well.
    EXPECT_EQ(errorSentence(ErrorKind::noSpace),
        QStringLiteral("Der Speicherplatz reicht nicht aus. Bitte Platz schaffen und erneut versuchen."));
    // The backup section's two refusals keep their words.
    EXPECT_EQ(
        errorSentence(ErrorKind::backupInvalid), QStringLiteral("Die Datei ist keine gültige Kladdora-Sicherung."));
    EXPECT_EQ(errorSentence(ErrorKind::backupNewer),
        QStringLiteral("Die Sicherung stammt von einer neueren Programmversion."));
}

// The counterpart to the fixed sentences: what errorText() leaves out for the user must be found
// in the log, in a single line per call. The wrapped row shows that the inner error's message is
// logged, not just the wrapper's.
TEST(ErrorText, TheDetailGoesToTheLog)
{
    const struct {
        std::exception_ptr error;
        // Fragments that must be in the log line and must not be in the shown text. In the first
        // row 778 is SQLite's extended code SQLITE_IOERR_WRITE, 10 + 3 * 256, so the log keeps the
        // full code and not just the primary 10.
        QStringList detail;
    } cases[] = {
        {error(SqliteError(SQLITE_IOERR_WRITE, "disk I/O error", EFBIG)),
            {QStringLiteral("disk I/O error (code 778)"), QStringLiteral("errno %1").arg(EFBIG)}},
        {wrapped(error(FileError::fromErrno(ENOSPC, "Cannot write /tmp/x.pdf"))),
            {QStringLiteral("Cannot write /tmp/x.pdf")}},
        {error(InvalidBackupException::newerVersion("manifest: format 9")),
            {QStringLiteral("Invalid backup (newerVersion)"), QStringLiteral("manifest: format 9")}},
        {error(RowMissingError(RowMissingError::Row::exam, "Exam not found")), {QStringLiteral("Exam not found")}},
    };
    for (const auto& c : cases) {
        // Created anew for each row and before errorText() runs, so the count below covers this
        // one call.
        testkit::LogCapture log;
        // Called once per row, because the call itself writes the log line.
        const QString shown = errorText(c.error);
        const QStringList lines = log.linesOf(QStringLiteral("kladdora.errors"));
        // Guards lines.front() below and also rules out an error being logged twice; on failure
        // the whole captured log is printed.
        ASSERT_EQ(lines.size(), 1) << log.text().toStdString();
        for (const QString& part : c.detail) {
            EXPECT_TRUE(lines.front().contains(part)) << lines.front().toStdString();
            // The same fragment is checked against both outputs, so a detail that slips into the
            // user's sentence fails even if it was logged properly.
            EXPECT_FALSE(shown.contains(part)) << shown.toStdString();
        }
    }
}

} // namespace
} // namespace kladdora
