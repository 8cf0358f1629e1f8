// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The students' pictures: square JPEG files of at most 512 × 512 pixels in the
// pictures directory, each named by the SHA-256 digest of its bytes plus
// ".jpg". Students and the students inside checkpoints hold such a name.
//
// Import decodes, crops, scales and encodes on a background thread and writes
// each picture once, atomically. The clean-up deletes the files that no
// student and no checkpoint refers to.
//
// A picture imported by this process is never deleted by a clean-up in this
// process, whether it started before, during or after the clean-up: the name
// is returned before the student that uses it is saved, and a clean-up that
// read the references in between would otherwise delete a file that is about
// to be referenced. Such a file, if it stays unused, goes at the first
// clean-up of a later run of the program.

#include "data/database/app_database.h"
#include "data/errors.h"
#include "data/storage/app_paths.h"

#include <QByteArray>
#include <QFuture>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace kladdora {

// The bytes are not an image the import can decode ("Unsupported image").
class UnsupportedImageError : public InvalidDataError {
public:
    UnsupportedImageError()
        : InvalidDataError("Unsupported image")
    {
    }
};

class PictureStore {
public:
    // The longest side of a stored picture.
    static constexpr int maxSide = 512;
    static constexpr int jpegQuality = 90;

    explicit PictureStore(QString directory);

    const QString& directory() const { return directory_; }

    // Turns the bytes of an image file (the format is recognised by content;
    // the EXIF orientation is applied) into a stored picture and answers its
    // file name. Fails with UnsupportedImageError when the bytes cannot be
    // decoded; write errors are passed on.
    QFuture<QString> import(QByteArray bytes) const;

    // The path of the file `name` in the pictures directory, whether it exists
    // or not. A name that is not a plain file name (empty, ".", "..", or with a
    // path separator, drive colon or NUL) gives an empty path, so a name read
    // from stored data can never point outside the directory.
    QString file(const QString& name) const;

    // The picture names a checkpoint's payload refers to. Throws when the
    // payload cannot be read; the clean-up then deletes nothing.
    using PayloadPictures = std::function<QSet<QString>(const QString& payload)>;

    // Deletes every regular file directly in the pictures directory that no
    // student and no checkpoint refers to and that this process has not
    // imported; answers how many were deleted. `picturesOf` reads the names a
    // checkpoint refers to (the store does not know the payload's format).
    // Subdirectories, symbolic links and referenced files stay. When anything
    // fails while the references are collected (an undecodable checkpoint, a
    // closed database), nothing is deleted; an error while deleting stops at
    // that file.
    QFuture<int> collectGarbage(std::shared_ptr<AppDatabase> database, PayloadPictures picturesOf) const;

    // True for a plain file name that stays inside a directory.
    static bool isPlainName(const QString& name);

    // The stored form of an image file's bytes: upright, the centred square
    // of the shorter side scaled to at most maxSide, JPEG of quality 90.
    // Throws UnsupportedImageError. Blocking; used by `import`.
    static QByteArray encodePicture(const QByteArray& bytes);
    // Lower-case hexadecimal SHA-256 of the bytes followed by ".jpg".
    static QString nameFor(const QByteArray& jpeg);

private:
    QString directory_;
};

} // namespace kladdora
