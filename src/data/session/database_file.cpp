#include "data/session/database_file.h"

#include <QCoreApplication>
#include <QFile>

namespace kladdora {

bool isEncryptedDatabase(const QString& file)
{
    QFile f(file);
    if (!f.exists() || f.size() == 0)
        return false;
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read " + file.toStdString() + ": " + f.errorString().toStdString());
    const QByteArray head = f.read(16);
    f.close();
    static const QByteArray plainHeader("SQLite format 3\0", 16);
    return head != plainHeader;
}

QString quoteKey(const QString& password)
{
    QString inner = password;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QFuture<std::shared_ptr<AppDatabase>> openDatabaseFile(const QString& file, const std::optional<QString>& password)
{
    AppDatabase::Setup setup;
    if (password) {
        const std::string keyStatement = "PRAGMA key = " + quoteKey(*password).toStdString();
        setup = [keyStatement](Connection& connection) {
            connection.exec(keyStatement);
            connection.prepare("SELECT count(*) FROM sqlite_master").run();
        };
    } else {
        setup = [](Connection& connection) { connection.prepare("SELECT count(*) FROM sqlite_master").run(); };
    }
    auto database = std::make_shared<AppDatabase>(file, std::move(setup));

    auto promise = std::make_shared<QPromise<std::shared_ptr<AppDatabase>>>();
    auto result = promise->future();
    promise->start();
    database->run([](SqlContext& ctx) { ctx.prepare("SELECT 1").run(); })
        .then(QCoreApplication::instance(),
            [database, promise, hasPassword = password.has_value()](QFuture<void> probe) mutable {
                try {
                    probe.waitForFinished();
                    promise->addResult(database);
                    promise->finish();
                    return;
                } catch (const SqliteError& e) {
                    // Without a key, "not a database" means a damaged file, and
                    // the engine's own message says so better than "Wrong password".
                    if (e.isNotADatabase() && hasPassword)
                        promise->setException(std::make_exception_ptr(WrongPasswordException()));
                    else
                        promise->setException(std::current_exception());
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                // Close what was opened before the caller hears of the failure.
                database->close().then(QCoreApplication::instance(), [database, promise]() mutable {
                    database.reset();
                    promise->finish();
                });
            });
    return result;
}

} // namespace kladdora
