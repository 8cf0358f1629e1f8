// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace kladdora {

// What went wrong, as far as the teacher needs to know. Every failure the
// program shows is put into one of these, and each has one German sentence.
enum class ErrorKind {
    noSpace, // the disk (or a size limit) is full
    noPermission, // the system does not allow reading or writing there
    inUse, // another program holds the data or the file
    notFound, // a file or folder is not there
    damaged, // not a database, a corrupt one, a malformed checkpoint
    storage, // reading or writing failed for another reason
    wrongPassword,
    backupInvalid,
    backupNewer,
    newerData, // data written by a later program version
    unsupportedImage,
    classGone,
    studentGone,
    subjectGone,
    trackGone,
    examGone,
    entryGone, // a checkpoint or grading-key preset
    cancelled,
    other,
};

// The kind of a failure. QtConcurrent's wrapper around a foreign exception
// is looked through; a null error is `other`.
ErrorKind errorKind(std::exception_ptr error);

// The sentence the teacher reads for a kind: what happened and, where she
// can do something, what.
QString errorSentence(ErrorKind kind);

// The developer's account of a failure: its what() text and, for engine and
// file errors, the result code and the system's error number. Never shown
// to the teacher.
QString errorDetail(std::exception_ptr error);

// The sentence for `error`, after writing its detail to the program's log
// (category "kladdora.errors", a warning, which reaches standard error).
// The one way a failure becomes text on screen.
QString errorText(std::exception_ptr error);

Q_DECLARE_LOGGING_CATEGORY(lcErrors)

} // namespace kladdora
