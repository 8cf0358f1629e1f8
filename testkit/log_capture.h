// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the program writes to its log while a LogCapture lives, and whether a
// text the teacher reads still holds words of the engine's English.

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kladdora::testkit {

// Collects every message as "<category>: <text>" (from any thread) and
// passes it on to the handler that was installed before. One at a time.
class LogCapture {
public:
    LogCapture()
    {
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }
    // The lines of one category ("kladdora.errors").
    QStringList linesOf(const QString& category) const
    {
        return lines().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(category) + ": "));
    }

private:
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (LogCapture* capture = current()) {
            {
                QMutexLocker lock(&capture->mutex_);
                capture->lines_.append(QString::fromUtf8(context.category ? context.category : "default")
                    + QStringLiteral(": ") + message);
            }
            if (capture->previous_)
                capture->previous_(type, context, message);
        }
    }

    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

// The words of the engine's and the system's English found in `text`
// (case-insensitive); empty when the teacher reads none.
inline QStringList englishErrorWords(const QString& text)
{
    static const char* const words[] = {"error", "code", "file", "database", "not found", "cannot", "sqlite", "errno",
        "disk", "permission", "denied", "failed", "invalid", "write", "read", "exception", "class", "exam", "student",
        "no such", "locked", "busy"};
    QStringList found;
    for (const char* word : words) {
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            found << QString::fromLatin1(word);
    }
    return found;
}

} // namespace kladdora::testkit
