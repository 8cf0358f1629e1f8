// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/framework/error_text.h"

#include "data/backup/backup_manifest.h"
#include "data/checkpoints/class_snapshot.h"
#include "data/database/sqlite.h"
#include "data/errors.h"
#include "data/session/database_file.h"
#include "data/storage/picture_store.h"

#include <QUnhandledException>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <typeinfo>

namespace kladdora {

// Turns a caught exception into a German sentence for the screen and a technical line for the log.
// errorText joins the two: it logs errorDetail, then returns the errorSentence of the errorKind.
// Both errorKind and errorDetail first strip QtConcurrent's wrappers with unwrapped, then rethrow
// the error and sort it by catch clause; engine, file and missing-row errors go on to a mapping
// helper of their own. No state is kept between calls.
Q_LOGGING_CATEGORY(lcErrors, "kladdora.errors")

namespace {

// QtConcurrent wraps exceptions that are no QException.
std::exception_ptr unwrapped(std::exception_ptr error)
{
    // Each pass removes one wrapper, and the limit of 8 ends the loop however deep the nesting is.
    // For a SqliteError wrapped twice, two passes unwrap and the third breaks out.
    for (int depth = 0; error && depth < 8; ++depth) {
        try {
            // An exception_ptr does not reveal its type, so it has to be thrown again and caught
            // to be examined.
            std::rethrow_exception(error);
        } catch (const QUnhandledException& wrapper) {
            // An empty wrapper is returned itself, so the caller still has an exception to
            // describe instead of a null pointer.
            if (!wrapper.exception())
                return error;
            error = wrapper.exception();
            continue;
        } catch (...) {
        }
        // Reached when something other than a wrapper was thrown: error is then the actual
        // failure.
        break;
    }
    return error;
}

bool meansNoSpace(int systemError)
{
    // Asks FileError's own classification, so engine errors and file errors agree on what counts
    // as a full disk.
    return FileError::problemOf(systemError) == FileError::Problem::noSpace;
}

ErrorKind fileKind(FileError::Problem problem)
{
    // Has no default, so compilers can warn when a new Problem is not handled. The unspecific
    // problem ends as storage, not as ErrorKind::other, because it is still known to concern a
    // file.
    switch (problem) {
    case FileError::Problem::noSpace:
        return ErrorKind::noSpace;
    case FileError::Problem::noPermission:
        return ErrorKind::noPermission;
    case FileError::Problem::inUse:
        return ErrorKind::inUse;
    case FileError::Problem::notFound:
        return ErrorKind::notFound;
    case FileError::Problem::other:
        break;
    }
    return ErrorKind::storage;
}

// The engine's result codes by their primary code; the extended code and the
// system's error number tell a full disk from other I/O errors.
ErrorKind sqliteKind(const SqliteError& error)
{
    // The primary code groups the extended ones: SQLITE_IOERR_WRITE arrives here as SQLITE_IOERR,
    // and code() is needed to tell it apart.
    switch (error.primaryCode()) {
    case SQLITE_FULL:
        return ErrorKind::noSpace;
    case SQLITE_IOERR:
        // The system's error number is the more precise evidence, so it is consulted before the
        // guess about unexplained writes further down.
        if (meansNoSpace(error.systemError()))
            return ErrorKind::noSpace;
        if (error.systemError() != 0 && FileError::problemOf(error.systemError()) == FileError::Problem::noPermission)
            return ErrorKind::noPermission;
        // A write the system refused without saying why: most often a full
        // disk or a size limit, and making room is what helps then.
        if (error.code() == SQLITE_IOERR_WRITE && error.systemError() == 0)
            return ErrorKind::noSpace;
        return ErrorKind::storage;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return ErrorKind::noPermission;
    case SQLITE_CANTOPEN:
        // ENOENT means the path does not exist, ENOTDIR that a part of it is not a folder. Any
        // other failure to open, including one without a system error number, is reported as
        // denied access.
        if (error.systemError() == ENOENT || error.systemError() == ENOTDIR)
            return ErrorKind::notFound;
        return ErrorKind::noPermission;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::inUse;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorKind::damaged;
    case SQLITE_INTERRUPT:
        return ErrorKind::cancelled;
    // Takes the remaining codes, for example SQLITE_CONSTRAINT, for which the teacher gets only
    // the general sentence.
    default:
        return ErrorKind::other;
    }
}

ErrorKind rowKind(RowMissingError::Row row)
{
    switch (row) {
    case RowMissingError::Row::schoolClass:
        return ErrorKind::classGone;
    case RowMissingError::Row::student:
        return ErrorKind::studentGone;
    case RowMissingError::Row::subject:
        return ErrorKind::subjectGone;
    case RowMissingError::Row::track:
        return ErrorKind::trackGone;
    case RowMissingError::Row::exam:
        return ErrorKind::examGone;
    // These two have no sentence of their own and share the general entryGone.
    case RowMissingError::Row::checkpoint:
    case RowMissingError::Row::preset:
        break;
    }
    return ErrorKind::entryGone;
}

QString systemErrorText(int systemError)
{
    // The number is inserted first and the system's text last, so a percent sign in that text is
    // not taken for a placeholder. strerror answers in the system's local encoding, hence
    // fromLocal8Bit.
    return QStringLiteral("errno %1 (%2)").arg(systemError).arg(QString::fromLocal8Bit(std::strerror(systemError)));
}

} // namespace

ErrorKind errorKind(std::exception_ptr error)
{
    error = unwrapped(error);
    // Rethrowing a null exception_ptr is undefined behaviour, so this check has to come before the
    // try block.
    if (!error)
        return ErrorKind::other;
    try {
        // The first matching clause wins. If a listed type is ever derived from another one, its
        // clause has to stand before that of its base.
        std::rethrow_exception(error);
    } catch (const SqliteError& e) {
        return sqliteKind(e);
    } catch (const FileError& e) {
        return fileKind(e.problem());
    } catch (const RowMissingError& e) {
        return rowKind(e.row());
    } catch (const WrongPasswordException&) {
        return ErrorKind::wrongPassword;
    } catch (const InvalidBackupException& e) {
        // Only this one reason gets a sentence of its own; every other reason counts as an invalid
        // backup.
        return e.reason() == "newerVersion" ? ErrorKind::backupNewer : ErrorKind::backupInvalid;
    } catch (const DataDirectoryInUseError&) {
        return ErrorKind::inUse;
    } catch (const UnsupportedFormatError&) {
        return ErrorKind::newerData;
    } catch (const DamagedDataError&) {
        return ErrorKind::damaged;
    } catch (const UnsupportedImageError&) {
        return ErrorKind::unsupportedImage;
    } catch (const CancelledError&) {
        // Gives the same kind as SQLITE_INTERRUPT in sqliteKind, so a cancelled operation reads
        // alike whichever way it ended.
        return ErrorKind::cancelled;
    } catch (...) {
    }
    // Types without a clause, such as std::bad_alloc, end here.
    return ErrorKind::other;
}

QString errorSentence(ErrorKind kind)
{
    // Every kind but other returns inside the switch; a new kind without a case would fall through
    // to the general sentence at the end.
    switch (kind) {
    case ErrorKind::noSpace:
        return QStringLiteral("Der Speicherplatz reicht nicht aus. Bitte Platz schaffen und erneut versuchen.");
    case ErrorKind::noPermission:
        return QStringLiteral("Der Zugriff wurde verweigert. Bitte einen anderen Speicherort wählen oder die "
                              "Zugriffsrechte prüfen.");
    case ErrorKind::inUse:
        return QStringLiteral("Die Daten werden gerade von einem anderen Programm verwendet. Bitte das andere "
                              "Programm schließen und erneut versuchen.");
    case ErrorKind::notFound:
        return QStringLiteral("Die Datei oder der Ordner wurde nicht gefunden. Bitte den Speicherort prüfen.");
    case ErrorKind::damaged:
        return QStringLiteral("Die Daten sind beschädigt und können nicht gelesen werden. Bitte eine Sicherung "
                              "importieren.");
    case ErrorKind::storage:
        return QStringLiteral("Beim Lesen oder Schreiben der Daten ist etwas schiefgegangen. Bitte prüfen, ob das "
                              "Laufwerk erreichbar ist, und erneut versuchen.");
    case ErrorKind::wrongPassword:
        return QStringLiteral("Falsches Passwort.");
    case ErrorKind::backupInvalid:
        return QStringLiteral("Die Datei ist keine gültige Kladdora-Sicherung.");
    case ErrorKind::backupNewer:
        return QStringLiteral("Die Sicherung stammt von einer neueren Programmversion.");
    case ErrorKind::newerData:
        return QStringLiteral("Die Daten stammen von einer neueren Programmversion. Bitte Kladdora aktualisieren.");
    case ErrorKind::unsupportedImage:
        return QStringLiteral("Das Bild kann nicht gelesen werden. Bitte ein Bild im PNG- oder JPEG-Format wählen.");
    case ErrorKind::classGone:
        return QStringLiteral("Die Klasse ist nicht mehr vorhanden.");
    case ErrorKind::studentGone:
        return QStringLiteral("Der Schüler ist nicht mehr vorhanden.");
    case ErrorKind::subjectGone:
        return QStringLiteral("Das Fach ist nicht mehr vorhanden.");
    case ErrorKind::trackGone:
        return QStringLiteral("Der Bereich ist nicht mehr vorhanden.");
    case ErrorKind::examGone:
        return QStringLiteral("Die Prüfung ist nicht mehr vorhanden.");
    case ErrorKind::entryGone:
        return QStringLiteral("Der Eintrag ist nicht mehr vorhanden.");
    case ErrorKind::cancelled:
        return QStringLiteral("Der Vorgang wurde abgebrochen.");
    case ErrorKind::other:
        break;
    }
    return QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden. Bitte erneut versuchen.");
}

QString errorDetail(std::exception_ptr error)
{
    error = unwrapped(error);
    if (!error)
        return QStringLiteral("no error object");
    try {
        std::rethrow_exception(error);
    } catch (const SqliteError& e) {
        QString detail = QString::fromUtf8(e.what());
        // Zero means there is no system error to report. Otherwise its text follows after a comma:
        // on Linux, 28 adds ", errno 28 (No space left on device)".
        if (e.systemError() != 0)
            detail += QStringLiteral(", ") + systemErrorText(e.systemError());
        return detail;
    } catch (const InvalidBackupException& e) {
        // Joins the message with detail(), which the general clause below would leave out;
        // specific clauses therefore come first.
        return QString::fromUtf8(e.what()) + QStringLiteral(": ") + QString::fromUtf8(e.detail());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // For thrown values that are no std::exception, such as an int, there is no message to
        // read.
        return QStringLiteral("an exception of unknown type");
    }
}

QString errorText(std::exception_ptr error)
{
    // noquote keeps QDebug from putting the string in quotation marks and escaping it. Each call
    // writes a warning, so calling this twice for one failure logs it twice; use errorSentence
    // with errorKind where only the text is needed.
    qCWarning(lcErrors).noquote() << errorDetail(error);
    return errorSentence(errorKind(error));
}

} // namespace kladdora
