// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <zip.h>

// libzip, loaded when the program first reads or writes an archive rather
// than with the program: the library and what it links (OpenSSL's libcrypto
// among them) would otherwise be mapped and relocated at every start, though
// no start needs an archive. Call libzip through kladdora::libzip; the
// program itself is not linked with the library, so a call that bypasses the
// loader does not link.
namespace kladdora::libzip {

// The functions the program calls, by their libzip names.
#define KLADDORA_LIBZIP_FUNCTIONS(X)                                                                                   \
    X(zip_close)                                                                                                       \
    X(zip_discard)                                                                                                     \
    X(zip_error_fini)                                                                                                  \
    X(zip_error_init)                                                                                                  \
    X(zip_error_set)                                                                                                   \
    X(zip_error_strerror)                                                                                              \
    X(zip_error_to_data)                                                                                               \
    X(zip_fclose)                                                                                                      \
    X(zip_file_add)                                                                                                    \
    X(zip_file_set_external_attributes)                                                                                \
    X(zip_file_set_mtime)                                                                                              \
    X(zip_file_strerror)                                                                                               \
    X(zip_fopen_index)                                                                                                 \
    X(zip_fread)                                                                                                       \
    X(zip_get_num_entries)                                                                                             \
    X(zip_open_from_source)                                                                                            \
    X(zip_set_file_compression)                                                                                        \
    X(zip_source_buffer)                                                                                               \
    X(zip_source_buffer_create)                                                                                        \
    X(zip_source_close)                                                                                                \
    X(zip_source_error)                                                                                                \
    X(zip_source_file)                                                                                                 \
    X(zip_source_file_create)                                                                                          \
    X(zip_source_free)                                                                                                 \
    X(zip_source_function_create)                                                                                      \
    X(zip_source_keep)                                                                                                 \
    X(zip_source_make_command_bitmap)                                                                                  \
    X(zip_source_open)                                                                                                 \
    X(zip_source_read)                                                                                                 \
    X(zip_source_seek)                                                                                                 \
    X(zip_source_seek_compute_offset)                                                                                  \
    X(zip_source_tell)                                                                                                 \
    X(zip_stat_index)                                                                                                  \
    X(zip_strerror)

struct Functions {
#define KLADDORA_LIBZIP_POINTER(name) decltype(&::name) name = nullptr;
    KLADDORA_LIBZIP_FUNCTIONS(KLADDORA_LIBZIP_POINTER)
#undef KLADDORA_LIBZIP_POINTER
};

// The library's functions, loaded by the first call (thread-safe) and kept
// for the life of the process. Throws std::runtime_error when the library
// or one of its functions is missing.
const Functions& functions();

// libzip::zip_fread(...) and so on: each calls the loaded function.
#define KLADDORA_LIBZIP_CALL(name)                                                                                     \
    template <typename... Args> auto name(Args... args)                                                                \
    {                                                                                                                  \
        return functions().name(args...);                                                                              \
    }
KLADDORA_LIBZIP_FUNCTIONS(KLADDORA_LIBZIP_CALL)
#undef KLADDORA_LIBZIP_CALL

} // namespace kladdora::libzip
