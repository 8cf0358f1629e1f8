// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace kladdora {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("kladdora show\n");
const QByteArray kShowAnswer = QByteArrayLiteral("kladdora shown\n");

// How long a second start waits for the first to listen and answer: the
// first may have taken the lock a moment ago and not be listening yet.
constexpr int kHandOverPatienceMs = 5000;

// Asks the program that listens on `name` to show its window. False when
// nobody answered in time (the lock holder is a tool, or is stuck).
bool askToShow(const QString& name)
{
    const QDeadlineTimer deadline(kHandOverPatienceMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(500)) {
            socket.write(kShowRequest);
            if (!socket.waitForBytesWritten(1000))
                return false;
            while (socket.bytesAvailable() < kShowAnswer.size()) {
                const int left = static_cast<int>(deadline.remainingTime());
                if (left <= 0 || !socket.waitForReadyRead(left))
                    return false;
            }
            return socket.read(kShowAnswer.size()) == kShowAnswer;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace

QString SingleInstance::serverName(const QString& dataDirectory)
{
    const QString canonical = QDir(dataDirectory).canonicalPath();
    const QByteArray digest = QCryptographicHash::hash(
        (canonical.isEmpty() ? QDir(dataDirectory).absolutePath() : canonical).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("net.vostrel.Kladdora-") + QString::fromLatin1(digest.toHex().left(24));
}

SingleInstance::SingleInstance(std::unique_ptr<DataDirectoryLock> lock, const QString& serverName)
    : lock_(std::move(lock))
    , server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a killed program; the lock says it is not in use.
    QLocalServer::removeServer(serverName);
    if (!server_->listen(serverName))
        qWarning("A second start cannot hand over to this window: %s", qPrintable(server_->errorString()));
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() = default;

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& dataDirectory)
{
    std::unique_ptr<DataDirectoryLock> lock = DataDirectoryLock::tryAcquire(dataDirectory);
    const QString name = serverName(dataDirectory);
    if (!lock) {
        if (!askToShow(name))
            qWarning("Kladdora is already running on %s", qPrintable(dataDirectory));
        return nullptr;
    }
    return std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock), name));
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that says nothing useful is dropped after a while.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < kShowRequest.size())
                return;
            if (socket->read(kShowRequest.size()) != kShowRequest) {
                socket->abort();
                return;
            }
            bringWindowToFront();
            socket->write(kShowAnswer);
            socket->flush();
            socket->disconnectFromServer();
            emit showRequested();
        });
    }
}

void SingleInstance::bringWindowToFront()
{
    if (!window_)
        return;
    // A window not shown yet appears by itself, in front, with its first state.
    if (!window_->isVisible())
        return;
    if (window_->isMinimized())
        window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->raise();
    window_->activateWindow();
}

} // namespace kladdora
