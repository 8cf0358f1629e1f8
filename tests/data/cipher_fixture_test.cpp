// SPDX-License-Identifier: GPL-3.0-or-later
// A file encrypted by an earlier build keeps opening: the cipher and its key
// derivation are set by the program, not taken from the library's defaults.
// The fixture was written with SQLite3 Multiple Ciphers 2.3.5 as the
// program encrypts plain data (a rekey of the open file) with the password
// below; should a build stop opening it, teachers would be locked out of
// their data by an upgrade.

#include "data/session/database_session.h"
#include "testkit/await.h"
#include "testkit/qstring_printer.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kladdora;
using namespace kladdora::testkit;

TEST(CipherFixture, AFileEncryptedByAnEarlierBuildOpensWithItsPassword)
{
    TempDir dir;
    const AppPaths paths {dir.path()};
    ASSERT_TRUE(QFile::copy(QStringLiteral(KLADDORA_TEST_FIXTURES "/encrypted-2.3.5.sqlite"), paths.databaseFile()));
    QFile::setPermissions(paths.databaseFile(), QFile::ReadOwner | QFile::WriteOwner);

    DatabaseSession session(paths);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return !session.state().isLoading(); }));
    ASSERT_TRUE(session.state().hasData()) << session.state().errorMessage().toStdString();
    ASSERT_TRUE(std::holds_alternative<DatabaseLocked>(session.state().value()));
    EXPECT_FALSE(await(session.unlock(QStringLiteral("Fixture 'Schlüssel' 2025"))));
    ASSERT_TRUE(await(session.unlock(QStringLiteral("Fixture 'Schlüssel' 2026"))));
    AppDatabase& db = *session.database();
    EXPECT_EQ(testkit::text(db, "SELECT name FROM school_classes"), QStringLiteral("Schlüssel 5a"));
    EXPECT_EQ(testkit::text(db, "SELECT first_name || ' ' || last_name FROM students"), QStringLiteral("Lea Adler"));
    EXPECT_EQ(testkit::text(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
    await(session.close());
}
