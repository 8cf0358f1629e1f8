// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/checkpoints/picture_cleanup.h"

#include "data/checkpoints/class_snapshot.h"

namespace kladdora {

QSet<QString> picturesInCheckpoint(const QString& payload)
{
    QSet<QString> names;
    const ClassSnapshot snapshot = ClassSnapshot::decode(payload);
    for (const Student& student : snapshot.students) {
        if (student.picture)
            names.insert(*student.picture);
    }
    return names;
}

QFuture<int> collectUnreferencedPictures(const PictureStore& store, std::shared_ptr<AppDatabase> database)
{
    return store.collectGarbage(std::move(database), picturesInCheckpoint);
}

void startPictureCleanup(const AppPaths& paths, const std::shared_ptr<AppDatabase>& database)
{
    if (!database)
        return;
    // Not waited for; a failure only means the files stay until the next open.
    collectUnreferencedPictures(PictureStore(paths.pictures()), database);
}

} // namespace kladdora
