// The password is held in memory only: after it was set, changed and removed
// and an encrypted backup was exported, neither password is in any file the
// program wrote (database, journal, preferences, pictures, backup, replaced
// data), in UTF-8 or UTF-16.

#include "data/backup/backup.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/providers/services.h"
#include "data/repositories/class_repository.h"
#include "data/session/database_session.h"
#include "data/storage/preferences.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

// Every file below `directory` that holds `secret` in one of its encodings.
QStringList filesHolding(const QString& directory, const QString& secret)
{
    const QByteArray utf8 = secret.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    QStringList found;
    QDirIterator files(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        if (bytes.contains(utf8) || bytes.contains(utf16))
            found.append(file.fileName());
    }
    return found;
}

TEST(Secrets, PasswordsLeaveNoTraceInFiles)
{
    const QString first = QStringLiteral("Kreide-Tafel-4711");
    const QString second = QStringLiteral("Zeugnis-Konferenz-0815");
    TempDir dir;
    {
        AppState state(
            Preferences::loadFile(dir.file(QStringLiteral("prefs.ini"))), AppPaths {dir.file(QStringLiteral("data"))});
        state.start();
        ASSERT_TRUE(waitUntil([&] { return state.session().database() != nullptr && state.data().hasServices(); }));
        await(state.data().services().classRepository->create(QStringLiteral("7b"), 2025));

        await(state.session().changePassword(first));
        await(exportBackup(state.session().database(), state.paths(), dir.file(QStringLiteral("first.kladdora"))));
        await(state.session().changePassword(second));
        await(exportBackup(state.session().database(), state.paths(), dir.file(QStringLiteral("second.kladdora"))));
        await(state.session().changePassword(std::nullopt));
        await(state.data().services().classRepository->create(QStringLiteral("7c"), 2025));
        await(state.session().close());
    }
    for (const QString& secret : {first, second})
        EXPECT_EQ(filesHolding(dir.path(), secret), QStringList()) << secret.toStdString();
}

} // namespace
} // namespace kladdora
