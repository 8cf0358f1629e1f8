// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

namespace kladdora::avatars {

// One violation: where (a JSON Pointer, empty for the document itself) and what.
struct ValidationErrorDetail {
    QString path;
    QString message;

    bool operator==(const ValidationErrorDetail&) const = default;
};

// A document broke the rules. The message lists every violation found.
class ValidationError : public std::runtime_error {
public:
    ValidationError(const QString& prefix, QList<ValidationErrorDetail> details);

    QString message() const { return QString::fromUtf8(what()); }
    const QList<ValidationErrorDetail>& details() const { return m_details; }

    // "<prefix>: <path> <message>, <path> <message>, …"; an empty path or
    // message is left out together with its blank.
    static QString format(const QString& prefix, const QList<ValidationErrorDetail>& details);

private:
    QList<ValidationErrorDetail> m_details;
};

class StyleValidationError : public ValidationError {
public:
    explicit StyleValidationError(QList<ValidationErrorDetail> details);
};

class OptionsValidationError : public ValidationError {
public:
    explicit OptionsValidationError(QList<ValidationErrorDetail> details);
};

// Palettes that refer to each other through contrastTo / notEqualTo in a loop.
class CircularColorReferenceError : public std::runtime_error {
public:
    explicit CircularColorReferenceError(const QStringList& chain);

    QString message() const { return QString::fromUtf8(what()); }
    const QStringList& chain() const { return m_chain; }

private:
    QStringList m_chain;
};

} // namespace kladdora::avatars
