// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace kladdora {

// An operation called in a state that does not allow it ("Database is not open").
class StateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A row the operation needs is not there (any more): deleted meanwhile, or
// never there ("No exam with id 7"). A StateError, so callers that catch
// those keep working.
class RowMissingError : public StateError {
public:
    enum class Row { schoolClass, student, subject, track, exam, checkpoint, preset };

    RowMissingError(Row row, const std::string& message)
        : StateError(message)
        , row_(row)
    {
    }
    Row row() const { return row_; }

private:
    Row row_;
};

// Data that breaks a rule before it reaches the database (a missing required
// column, a bad enumeration name, a malformed JSON row).
class InvalidDataError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Stored data that cannot be read back (a malformed checkpoint payload):
// damaged, not mistyped.
class DamagedDataError : public InvalidDataError {
public:
    using InvalidDataError::InvalidDataError;
};

// Another running process (a second window of the program, a tool) works on
// the data directory; nothing in it was touched.
class DataDirectoryInUseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation that was given up before it ended (its future was cancelled).
class CancelledError : public std::runtime_error {
public:
    CancelledError()
        : std::runtime_error("The operation was cancelled")
    {
    }
};

// A file or directory that could not be read, written, created or moved.
// problem() is what the system answered, as far as the program tells such
// answers apart; what() names the path and the system's words.
class FileError : public std::runtime_error {
public:
    enum class Problem { noSpace, noPermission, inUse, notFound, other };

    FileError(Problem problem, const std::string& message)
        : std::runtime_error(message)
        , problem_(problem)
    {
    }
    // The problem behind an errno value (ENOSPC and EFBIG are no space, …).
    static Problem problemOf(int systemError);
    // `message` with the system's words for `systemError` appended.
    static FileError fromErrno(int systemError, const std::string& message);
    // `message` with the error's words appended; the problem is read from a
    // system or generic error code.
    static FileError fromErrorCode(const std::error_code& error, const std::string& message);

    Problem problem() const { return problem_; }

private:
    Problem problem_;
};

} // namespace kladdora
