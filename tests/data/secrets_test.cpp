// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "testkit/secret_traces.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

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
        EXPECT_EQ(testkit::filesHoldingSecret(dir.path(), secret), QStringList()) << secret.toStdString();
}

} // namespace
} // namespace kladdora
