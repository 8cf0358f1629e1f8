// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/errors.h"

#include <cerrno>
#include <cstring>

namespace kladdora {

// Sorts system error numbers into the few problems the program tells apart and builds FileError
// objects from them. Both factories go through this mapping, and unlisted numbers become other.
FileError::Problem FileError::problemOf(int systemError)
{
    switch (systemError) {
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT
    // Not defined on every platform, hence the guard.
    case EDQUOT:
#endif
        return Problem::noSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return Problem::noPermission;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return Problem::inUse;
    case ENOENT:
    case ENOTDIR:
        return Problem::notFound;
    default:
        return Problem::other;
    }
}

FileError FileError::fromErrno(int systemError, const std::string& message)
{
    // Zero means no cause is known, so no system words are added.
    if (systemError == 0)
        return FileError(Problem::other, message);
    return FileError(problemOf(systemError), message + " (" + std::strerror(systemError) + ")");
}

FileError FileError::fromErrorCode(const std::error_code& error, const std::string& message)
{
    // Numbers from other categories are not errno values, so they are not mapped; their message is
    // still appended.
    const bool posix = error.category() == std::generic_category() || error.category() == std::system_category();
    return FileError(posix ? problemOf(error.value()) : Problem::other, message + ": " + error.message());
}

} // namespace kladdora
