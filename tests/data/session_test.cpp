// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/partial_rows.h"
#include "data/database/sqlite.h"
#include "data/repositories/class_repository.h"
#include "data/session/database_file.h"
#include "data/session/database_session.h"
#include "testkit/await.h"
#include "testkit/database_files.h"
#include "testkit/file_size_limit.h"
#include "testkit/secret_traces.h"
#include "testkit/table_dump.h"
#include "testkit/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/fsuid.h>
#endif

using namespace kladdora;
using namespace kladdora::testkit;

namespace {

// Tests the helpers for database files and the life of a DatabaseSession, using real files in
// temporary directories. The usual path is to prepare a directory, let started() open a session
// and wait until it stops loading, check whether it is open, locked or in error, and then unlock
// it, write, or change the password. Many tests close that session and start another on the same
// directory, which shows what really reached the disk. The constant is the start of an unencrypted
// SQLite file; its explicit length of 16 keeps the closing zero byte.
const QByteArray kPlainHeader("SQLite format 3\0", 16);

// Reads at most 16 bytes, the length of kPlainHeader, so the two can be compared directly. A
// shorter file gives a shorter array.
QByteArray head(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.read(16);
}

// Creates or truncates the file; its directory must exist. The QFile closes at the end of the
// function, so the bytes are written out before the caller goes on. A failed ASSERT leaves only
// this function, not the calling test.
void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// hasData() comes first, so value() is asked for only when there is one. An error state gives
// false here and in isLocked().
bool isOpen(const DatabaseSession& s)
{
    return s.state().hasData() && std::holds_alternative<DatabaseOpen>(s.state().value());
}
bool isLocked(const DatabaseSession& s)
{
    return s.state().hasData() && std::holds_alternative<DatabaseLocked>(s.state().value());
}
// Meant for an open session: on a locked one std::get throws std::bad_variant_access.
bool isEncrypted(const DatabaseSession& s)
{
    return std::get<DatabaseOpen>(s.state().value()).encrypted;
}

// A session on `dataDir`, started and settled.
std::unique_ptr<DatabaseSession> started(const QString& dataDir)
{
    auto session = std::make_unique<DatabaseSession>(AppPaths {dataDir});
    session->start();
    // If the wait fails, that is recorded but the session is still returned, so callers check the
    // state themselves.
    EXPECT_TRUE(waitUntil([&] { return !session->state().isLoading(); }));
    return session;
}

std::int64_t classCount(DatabaseSession& s)
{
    // Needs an open session, because database() is null when opening failed.
    return await(s.database()->run([](SqlContext& ctx) {
        auto st = ctx.prepare("SELECT count(*) FROM school_classes");
        // The step has to come before the column is read. A count without grouping yields one row
        // even for an empty table, so the result is then 0.
        st.step();
        return st.int64(0);
    }));
}

void addClass(DatabaseSession& s, const QString& name)
{
    // Waits for the write to finish, so a classCount() that follows sees the row. Only the name
    // differs between calls.
    await(s.database()->write([name](SqlContext& ctx) {
        insert(ctx, SchoolClassPatch {{}, name, 2024, QDateTime(QDate(2025, 2, 1), QTime(0, 0)), {}});
    }));
}

// True when `needle` occurs in any file below `dir` (as UTF-8 or UTF-16).
bool appearsOnDisk(const QString& dir, const QString& needle)
{
    return !testkit::filesHoldingSecret(dir, needle).isEmpty();
}

// While it lives, this thread opens files as an ordinary user: the
// super-user (tests may run as root) could otherwise read any file whatever
// its permissions. The file-system user id belongs to the calling thread only.
class AsOrdinaryUser {
public:
    AsOrdinaryUser()
    {
#ifdef Q_OS_LINUX
        // On Linux, moving the file-system user id away from 0 also takes away the right to bypass
        // file permissions, and moving it back to 0 restores that right.
        if (::geteuid() == 0) {
            ::setfsuid(65534);
            changed_ = true;
        }
#endif
    }
    ~AsOrdinaryUser()
    {
#ifdef Q_OS_LINUX
        if (changed_)
            ::setfsuid(0);
#endif
    }
    // Not copyable: a copy going out of scope would restore the id while the first object still
    // relies on the change.
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    // Stays false for an ordinary user and on other systems, where the destructor then has nothing
    // to undo.
    bool changed_ = false;
};

} // namespace

TEST(DatabaseFile, QuoteKeyDoublesSingleQuotesOnly)
{
    EXPECT_EQ(quoteKey(""), "''");
    EXPECT_EQ(quoteKey("abc"), "'abc'");
    EXPECT_EQ(quoteKey("it's"), "'it''s'");
    // Two quotes become four by doubling, and the enclosing pair makes six.
    EXPECT_EQ(quoteKey("''"), "''''''");
    // Inside a single-quoted SQL string, double quotes, backslashes, semicolons and dashes are
    // ordinary characters, so they pass unchanged.
    EXPECT_EQ(quoteKey("a\"b\\c;--"), "'a\"b\\c;--'");
}

TEST(DatabaseFile, TellsNewPlainAndEncryptedFilesApart)
{
    TempDir tmp;
    // A file counts as unencrypted when it is missing, empty, or begins with the whole 16-byte
    // header. With 15 of those bytes it already counts as encrypted, just like 64 bytes of x.
    const struct {
        const char* what;
        std::optional<QByteArray> bytes; // empty: no file
        bool encrypted;
    } cases[] = {
        {"no file", std::nullopt, false},
        {"an empty file", QByteArray(), false},
        {"a plain database", kPlainHeader + QByteArray(4080, '\0'), false},
        {"the plain header alone", kPlainHeader, false},
        {"15 bytes of the header", kPlainHeader.left(15), true},
        {"other bytes", QByteArray(64, 'x'), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has its own file name, so the case without bytes really finds no file.
        const QString file = tmp.file(QStringLiteral("case%1.sqlite").arg(n++));
        if (c.bytes)
            writeFile(file, *c.bytes);
        EXPECT_EQ(isEncryptedDatabase(file), c.encrypted) << c.what;
    }
}

TEST(DatabaseFile, AFileThatCannotBeReadIsAnErrorNotAnEncryptedFile)
{
    TempDir tmp;
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    // The other user id must be able to enter this directory. Otherwise an error could come from
    // here and not from the case being tested.
    ASSERT_TRUE(QFile::setPermissions(tmp.path(), everyone));
    const QByteArray plain = kPlainHeader + QByteArray(4080, '\0');

    // A directory where the file should be.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("directory.sqlite")));
    // A file nobody may read.
    writeFile(tmp.file("unreadable.sqlite"), QByteArray(64, 'x'));
    // The empty set takes away every permission, the owner's too.
    ASSERT_TRUE(QFile::setPermissions(tmp.file("unreadable.sqlite"), {}));
    // A file in a directory nobody may enter: it cannot even be looked at.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("closed")));
    // The file has to be written while the directory can still be entered; the permissions are
    // removed only afterwards.
    writeFile(tmp.file("closed/kladdora.sqlite"), plain);
    ASSERT_TRUE(QFile::setPermissions(tmp.file("closed"), {}));
    std::vector<const char*> names {"directory.sqlite", "unreadable.sqlite", "closed/kladdora.sqlite"};
#ifdef Q_OS_UNIX
    // A named pipe: opening it would wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tmp.file("pipe.sqlite")).constData(), 0644), 0);
    names.push_back("pipe.sqlite");
#endif

    for (const char* name : names) {
        // Created after the whole setup and ended with each round, so only the read itself runs
        // without the super-user's rights.
        AsOrdinaryUser user;
        try {
            // Either answer is a failure here: the call has to throw, since it could not see the
            // bytes that decide.
            const bool encrypted = isEncryptedDatabase(tmp.file(name));
            ADD_FAILURE() << name << " was read as " << (encrypted ? "encrypted" : "not encrypted");
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot read"), std::string::npos) << name << ": " << e.what();
        }
    }
    // Gives access back, so that the directory's contents can be deleted afterwards.
    QFile::setPermissions(tmp.file("closed"), everyone);
}

TEST(DatabaseFile, ReplacedDirCutsTheFraction)
{
    const AppPaths paths {"/data"};
    // The name holds whole seconds only: 14:05:09.250 and 14:05:09.000 give the same directory.
    // Hyphens take the place of the colons in the time.
    EXPECT_EQ(
        paths.replacedDir(QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 250))), "/data/replaced/2025-03-01T14-05-09");
    EXPECT_EQ(
        paths.replacedDir(QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 0))), "/data/replaced/2025-03-01T14-05-09");
    EXPECT_EQ(paths.pictures(), "/data/pictures");
}

TEST(DatabaseSession, NewDirectoryAndEmptyFileOpenWithoutPassword)
{
    TempDir tmp;
    // Nothing in the test creates this path, so the session has to make both levels itself.
    const QString dataDir = tmp.file("nested/data");
    auto session = started(dataDir);
    ASSERT_TRUE(isOpen(*session));
    EXPECT_FALSE(isEncrypted(*session));
    EXPECT_TRUE(QFile::exists(dataDir + "/kladdora.sqlite"));
    // Without a password no input matches, not even the empty string.
    EXPECT_FALSE(await(session->checkPassword("")));
    await(session->close());

    // A 0-byte file counts as new.
    TempDir other;
    writeFile(other.file("kladdora.sqlite"), {});
    auto second = started(other.path());
    ASSERT_TRUE(isOpen(*second));
    // Opening turned the 0-byte file into a real database, which now starts with the plain header.
    EXPECT_EQ(head(other.file("kladdora.sqlite")), kPlainHeader);
    await(second->close());
}

TEST(DatabaseSession, TheStartRemovesWhatInterruptedExportsLeftAndNothingElse)
{
    // Two exports a crash cut short, each with its copy of the database and
    // a picture; beside them a file and a directory that only look alike.
    TempDir tmp;
    for (const char* left : {".export-a1B2c3", ".export-Zz9yY8"}) {
        // The nested directory means that the removal has to work recursively.
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QString::fromLatin1(left) + "/pictures"));
        writeFile(tmp.file(QString::fromLatin1(left) + "/kladdora.sqlite"), "copy");
        writeFile(tmp.file(QString::fromLatin1(left) + "/pictures/1.png"), "picture");
    }
    // Has the prefix of an interrupted export but is a file; the directory below is a directory
    // but lacks the leading dot. Each one fails a single condition.
    writeFile(tmp.file(".export-note"), "a file, not an export");
    ASSERT_TRUE(QDir(tmp.path()).mkpath("export-kept"));

    auto session = started(tmp.path());
    ASSERT_TRUE(isOpen(*session));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(".export-a1B2c3")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(".export-Zz9yY8")));
    EXPECT_TRUE(QFileInfo::exists(tmp.file(".export-note")));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("export-kept")));
    await(session->close());
}

TEST(DatabaseSession, ShortFileStaysLockedForEveryPassword)
{
    TempDir tmp;
    // These nine bytes are too many for a new file and too few for the plain header, so the file
    // counts as encrypted, although no password can ever open it.
    writeFile(tmp.file("kladdora.sqlite"), "SQLite fo");
    auto session = started(tmp.path());
    ASSERT_TRUE(isLocked(*session));
    for (const QString pw : {"", "x", "SQLite"})
        EXPECT_FALSE(await(session->unlock(pw)));
    EXPECT_TRUE(isLocked(*session));
}

TEST(DatabaseSession, PasswordLifecycleWithQuotes)
{
    TempDir tmp;
    const QString file = tmp.file("kladdora.sqlite");
    // Both kinds of quotes and a non-ASCII letter have to survive the quoting of the key and its
    // encoding as text.
    const QString first = "O'Brien's \"Schlüssel\"";
    const QString second = "zweites'Passwort''";
    {
        auto session = started(tmp.path());
        // One row to count later, which shows that the data survived each change of password.
        addClass(*session, "7b");
        await(session->changePassword(first));
        EXPECT_TRUE(isEncrypted(*session));
        EXPECT_TRUE(await(session->checkPassword(first)));
        // The same password in lower case: upper and lower case have to be told apart.
        EXPECT_FALSE(await(session->checkPassword("o'brien's \"schlüssel\"")));
        await(session->close());
    }
    EXPECT_NE(head(file), kPlainHeader);
    EXPECT_TRUE(isEncryptedDatabase(file));
    EXPECT_FALSE(appearsOnDisk(tmp.path(), first));

    auto session = started(tmp.path());
    ASSERT_TRUE(isLocked(*session));
    // A refused password is a plain false, and the session stays locked and ready for the next
    // attempt.
    EXPECT_FALSE(await(session->unlock("")));
    // The beginning of the password, up to just before its second single quote. A key cut off at
    // that quote would be accepted here.
    EXPECT_FALSE(await(session->unlock("O'Brien")));
    EXPECT_TRUE(isLocked(*session));
    ASSERT_TRUE(await(session->unlock(first)));
    ASSERT_TRUE(isOpen(*session));
    EXPECT_TRUE(isEncrypted(*session));
    EXPECT_EQ(classCount(*session), 1);

    // A change is checked against the new password, not the one used to unlock.
    await(session->changePassword(second));
    EXPECT_TRUE(await(session->checkPassword(second)));
    EXPECT_FALSE(await(session->checkPassword(first)));
    await(session->close());
    EXPECT_FALSE(appearsOnDisk(tmp.path(), second));

    // The new session is started before the assignment destroys the old one, which is why the old
    // one has to be closed first.
    session = started(tmp.path());
    ASSERT_TRUE(await(session->unlock(second)));
    // Removing the password brings back the plain file.
    await(session->changePassword(std::nullopt));
    EXPECT_FALSE(isEncrypted(*session));
    EXPECT_FALSE(await(session->checkPassword(second)));
    EXPECT_FALSE(await(session->checkPassword("")));
    await(session->close());
    EXPECT_EQ(head(file), kPlainHeader);

    session = started(tmp.path());
    ASSERT_TRUE(isOpen(*session));
    EXPECT_EQ(classCount(*session), 1);
    await(session->close());
    // The file is plain again, so even a password stored inside the database would be found by
    // this search.
    EXPECT_FALSE(appearsOnDisk(tmp.path(), first));
    EXPECT_FALSE(appearsOnDisk(tmp.path(), second));
}

TEST(DatabaseSession, AnEmptyNewPasswordIsRefused)
{
    TempDir tmp;
    const QString file = tmp.file("kladdora.sqlite");
    {
        auto session = started(tmp.path());
        addClass(*session, "7b");
        await(session->changePassword(QString("alt")));
        // An empty string is not the same as std::nullopt: the latter removes the password, the
        // former is an error that must leave the file, the password and the open state alone.
        EXPECT_THROW(await(session->changePassword(QString(""))), std::invalid_argument);
        EXPECT_TRUE(isEncrypted(*session));
        EXPECT_TRUE(await(session->checkPassword("alt")));
        EXPECT_FALSE(await(session->checkPassword("")));
        EXPECT_EQ(classCount(*session), 1);
        await(session->close());
    }
    EXPECT_TRUE(isEncryptedDatabase(file));
    // A new session shows that the file itself kept the old password, and not just the state held
    // in memory.
    auto session = started(tmp.path());
    ASSERT_TRUE(isLocked(*session));
    ASSERT_TRUE(await(session->unlock("alt")));
    EXPECT_EQ(classCount(*session), 1);

    // Nor can an unencrypted file be given an empty password.
    await(session->changePassword(std::nullopt));
    EXPECT_THROW(await(session->changePassword(QString(""))), std::invalid_argument);
    EXPECT_FALSE(isEncrypted(*session));
    await(session->close());
    EXPECT_EQ(head(file), kPlainHeader);
}

TEST(DatabaseSession, DestroyingTheSessionKeepsEveryWriteAlreadyIssued)
{
    // Writes issued right before quitting, none of them awaited; in the
    // second round something else still holds the database object when the
    // session goes.
    constexpr int writes = 40;
    for (const bool heldElsewhere : {false, true}) {
        TempDir tmp;
        std::shared_ptr<AppDatabase> holder;
        {
            auto session = started(tmp.path());
            ASSERT_TRUE(isOpen(*session));
            for (int i = 0; i < writes; ++i) {
                // The result of write() is dropped, so only the end of the session can make sure
                // the writes are finished. i is captured by value because the function may run
                // after the loop has moved on.
                session->database()->write([i](SqlContext& ctx) {
                    insert(ctx,
                        SchoolClassPatch {
                            {}, QStringLiteral("K%1").arg(i), 2024, QDateTime(QDate(2025, 2, 1), QTime(0, 0)), {}});
                });
            }
            // This copy keeps the database object alive beyond the session. Finishing the writes
            // therefore cannot be left to the destructor of the database object.
            if (heldElsewhere)
                holder = session->database();
        }
        // In the second round holder is still alive here, and the file must be ready for another
        // session all the same.
        auto reopened = started(tmp.path());
        ASSERT_TRUE(isOpen(*reopened)) << heldElsewhere;
        EXPECT_EQ(classCount(*reopened), writes) << heldElsewhere;
        await(reopened->close());
    }
}

TEST(DatabaseSession, ChangePasswordNeedsAnOpenDatabase)
{
    TempDir tmp;
    // Bytes without the plain header count as encrypted, so the session is locked and has no open
    // database.
    writeFile(tmp.file("kladdora.sqlite"), QByteArray(64, 'x'));
    auto session = started(tmp.path());
    ASSERT_TRUE(isLocked(*session));
    try {
        await(session->changePassword(QString("neu")));
        FAIL() << "expected an error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Database is not open");
    }
}

TEST(DatabaseSession, CorruptFileEndsInTheErrorState)
{
    TempDir tmp;
    // With the whole header the file counts as plain and is opened without a password. The damage
    // behind the header then shows up as an error, not as a lock.
    QByteArray bytes = kPlainHeader;
    bytes.append(QByteArray(4096, '\x7f'));
    writeFile(tmp.file("kladdora.sqlite"), bytes);
    auto session = started(tmp.path());
    ASSERT_TRUE(session->state().hasError());
    // The engine's own words, not a password complaint: no password was asked.
    EXPECT_TRUE(session->state().errorMessage().contains("not a database"))
        << session->state().errorMessage().toStdString();
    EXPECT_FALSE(session->state().errorMessage().contains("Wrong password"));
    // In the error state there is no database object, so callers must check before using the
    // pointer.
    EXPECT_EQ(session->database(), nullptr);
}

TEST(DatabaseSession, ReplaceDataReopensWhatIsOnDisk)
{
    // An encrypted file to install.
    TempDir source;
    {
        auto other = started(source.path());
        addClass(*other, "aus dem Backup");
        await(other->changePassword(QString("geheim")));
        // Closed before it is copied below, so that the file is complete on its own.
        await(other->close());
    }

    TempDir tmp;
    auto session = started(tmp.path());
    addClass(*session, "alt");
    int afterOpenCalls = 0;
    // Set after the first opening, so the counter covers only what replaceData() and unlock()
    // cause.
    session->setAfterOpen([&](const AppPaths&, const std::shared_ptr<AppDatabase>&) { ++afterOpenCalls; });
    const auto oldDatabase = session->database();

    bool sawLoading = false;
    // Declared after sawLoading and so destroyed before it, which ends the connection while the
    // captured flag still exists.
    QObject guard;
    QObject::connect(
        session.get(), &DatabaseSession::stateChanged, &guard, [&] { sawLoading |= session->state().isLoading(); });
    await(session->replaceData([&](const AppPaths& paths) {
        // QFile::copy() does not overwrite an existing file, so the old database has to go first.
        QFile::remove(paths.databaseFile());
        if (!QFile::copy(source.file("kladdora.sqlite"), paths.databaseFile()))
            throw std::runtime_error("copy failed");
    }));
    EXPECT_TRUE(sawLoading);
    // The session closed the old database itself. Whoever still holds such a pointer has to fetch
    // the new one from the session.
    EXPECT_TRUE(oldDatabase->isClosed());
    ASSERT_TRUE(isLocked(*session));
    ASSERT_TRUE(await(session->unlock("geheim")));
    EXPECT_EQ(afterOpenCalls, 1);
    // Both databases hold exactly one class, so the count alone does not tell them apart; the lock
    // and the accepted password do.
    EXPECT_EQ(classCount(*session), 1);

    // A failing action: the data on disk is reopened, then the error is raised.
    try {
        // This action throws before it touches a file, so the database installed above is still
        // the one on disk.
        await(session->replaceData([](const AppPaths&) { throw std::runtime_error("archive broken"); }));
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "archive broken");
    }
    EXPECT_TRUE(isLocked(*session));
    ASSERT_TRUE(await(session->unlock("geheim")));
    EXPECT_EQ(classCount(*session), 1);
    await(session->close());
}

// The files as a crash in the middle of a write transaction leaves them: the
// main file already holds some of the transaction's pages, and the rollback
// journal beside it holds the pages as they were. Made by copying both files
// while the transaction is still open.
void leaveHotJournal(const QString& file, const QString& password, const QString& crashedDir)
{
    makeEncryptedDatabase(file, password, [](Services& services) {
        for (int i = 0; i < 40; ++i)
            await(services.classRepository->create(QStringLiteral("Klasse %1").arg(i), 2025));
    });
    Connection connection(file);
    // The key has to be set first; without it the statements below could not read the encrypted
    // pages.
    connection.exec("PRAGMA key = " + quoteKey(password).toStdString());
    // A tiny page cache: changed pages go to the main file before the commit.
    connection.exec("PRAGMA cache_size = 1");
    // Takes the write lock at once, and the transaction stays open until both files are copied.
    connection.exec("BEGIN IMMEDIATE");
    connection.exec("UPDATE school_classes SET name = name || ' – geändert'");
    connection.exec("CREATE TABLE filler(bytes BLOB)");
    // 2000 rows of 500 bytes make about a million bytes, far more than the tiny cache holds, so
    // changed pages must be written out early.
    connection.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                    "INSERT INTO filler SELECT randomblob(500) FROM n");
    // Without a filled journal the copies would not show a crash, and the test using them would
    // prove nothing.
    ASSERT_GT(QFileInfo(file + "-journal").size(), 0);
    ASSERT_TRUE(QDir().mkpath(crashedDir));
    // The journal must be renamed along with the database, because SQLite finds it by the file's
    // name plus "-journal".
    for (const QString suffix : {"", "-journal"})
        ASSERT_TRUE(QFile::copy(file + suffix, QDir(crashedDir).filePath(QStringLiteral("kladdora.sqlite") + suffix)))
            << suffix.toStdString();
    // Undoes the transaction in the original only; the copies keep their half-written state.
    connection.exec("ROLLBACK");
}

TEST(DatabaseSession, AfterACrashAWrongPasswordIsStillAWrongPassword)
{
    TempDir tmp;
    const QString crashed = tmp.file("crashed");
    leaveHotJournal(tmp.file("original.sqlite"), "richtig", crashed);
    auto session = started(crashed);
    ASSERT_TRUE(isLocked(*session));
    // The leftover journal must not turn a wrong password into an error: the answer is still
    // false.
    EXPECT_FALSE(await(session->unlock("falsch")));
    EXPECT_TRUE(isLocked(*session));
    // The journal is needed here, so the failed attempt before must not have used it up.
    ASSERT_TRUE(await(session->unlock("richtig")));
    // The journal put the file back as it was before the transaction.
    EXPECT_EQ(classCount(*session), 40);
    await(session->close());
}

TEST(DatabaseSession, APasswordChangeOnAFullDiskFailsAndLeavesTheDataAsItWas)
{
    struct Case {
        const char* name;
        // std::nullopt stands for no password, before or after the change.
        std::optional<QString> from, to;
    };
    const Case cases[] = {
        {"plain to encrypted", std::nullopt, QStringLiteral("neu")},
        {"to another password", QStringLiteral("alt"), QStringLiteral("neu")},
        {"encrypted to plain", QStringLiteral("alt"), std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir tmp;
        const QString file = tmp.file("kladdora.sqlite");
        const auto fill = [](Services& services) {
            for (int i = 0; i < 300; ++i)
                await(services.classRepository->create(QStringLiteral("Klasse %1").arg(i), 2025));
        };
        if (test.from)
            makeEncryptedDatabase(file, *test.from, fill);
        else
            makePlainDatabase(file, fill);
        auto session = started(tmp.path());
        if (test.from) {
            ASSERT_TRUE(await(session->unlock(*test.from)));
        }
        // Measured once the rows are in, so both limits follow the real file. For 100000 bytes
        // they would be 100064 and 50000.
        const qint64 size = QFileInfo(file).size();

        // Room for the copy the change keeps but not for the change itself
        // (its journal is larger than the file), or not even for the copy.
        for (qint64 limit : {size + 64, size / 2}) {
            SCOPED_TRACE(limit);
            std::string failure;
            {
                // The limit ends with this block, so the checks below can read and write freely
                // again.
                const testkit::FileSizeLimit full(limit);
                failure = failureOf(session->changePassword(test.to, test.from));
            }
            // An empty text would mean that the change succeeded in spite of the limit.
            ASSERT_FALSE(failure.empty());
            // Open again as it was, with the old password.
            ASSERT_TRUE(waitUntil([&] { return !session->state().isLoading(); }));
            ASSERT_TRUE(isOpen(*session));
            EXPECT_EQ(isEncrypted(*session), test.from.has_value());
            // For the plain case the missing password becomes an empty string, and both sides are
            // false. In the other cases the old password must still match.
            EXPECT_EQ(await(session->checkPassword(test.from.value_or(QString()))), test.from.has_value());
            EXPECT_EQ(classCount(*session), 300);
        }
        // After two failed changes the database must still accept writes.
        addClass(*session, "danach");
        await(session->close());
        // Once closed, the database is the only file listed: neither the copy kept for the change
        // nor a journal stays beside it.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList {"kladdora.sqlite"});

        session = started(tmp.path());
        if (test.from) {
            ASSERT_TRUE(isLocked(*session));
            ASSERT_TRUE(await(session->unlock(*test.from)));
        }
        ASSERT_TRUE(isOpen(*session));
        // The 300 classes from the start plus the one added after the failures.
        EXPECT_EQ(classCount(*session), 301);
        // SQLite answers with the single word ok when it finds no damage.
        EXPECT_EQ(testkit::text(*session->database(), "PRAGMA integrity_check"), "ok");
        await(session->close());
    }
}
