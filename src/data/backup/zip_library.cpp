// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/zip_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>
#include <stdexcept>
#include <string>

namespace kladdora::libzip {

namespace {

std::unique_ptr<const Functions> load(std::string& error)
{
#ifdef _WIN32
    // vcpkg's and MSYS2's DLL, from beside the program only: under a bare name
    // Windows would look in the current directory too, which may be the
    // folder of a backup the teacher opened.
    const QDir programDirectory(QCoreApplication::applicationDirPath());
    QLibrary library(programDirectory.filePath(QStringLiteral("zip.dll")));
    if (!library.load())
        library.setFileName(programDirectory.filePath(QStringLiteral("libzip.dll")));
#else
    // Debian's runtime package.
    QLibrary library(QStringLiteral("zip"), 4);
#endif
    if (!library.isLoaded() && !library.load()) {
        error = "Cannot load libzip: " + library.errorString().toStdString();
        return nullptr;
    }
    // Stays loaded for the life of the process: QLibrary unloads only on an
    // explicit unload().
    auto functions = std::make_unique<Functions>();
#define KLADDORA_LIBZIP_RESOLVE(name)                                                                                  \
    functions->name = reinterpret_cast<decltype(functions->name)>(library.resolve(#name));                             \
    if (!functions->name) {                                                                                            \
        error = "libzip has no function " #name;                                                                       \
        return nullptr;                                                                                                \
    }
    KLADDORA_LIBZIP_FUNCTIONS(KLADDORA_LIBZIP_RESOLVE)
#undef KLADDORA_LIBZIP_RESOLVE
    return functions;
}

} // namespace

const Functions& functions()
{
    static std::string error;
    static const std::unique_ptr<const Functions> loaded = load(error);
    if (!loaded)
        throw std::runtime_error(error);
    return *loaded;
}

} // namespace kladdora::libzip
