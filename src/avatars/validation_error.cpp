// SPDX-License-Identifier: GPL-3.0-or-later
#include "avatars/validation_error.h"

#include <QStringList>

namespace kladdora::avatars {

// Builds exception texts from lists of violations or from a chain of color names. The base class
// is initialised before the member, so the details are formatted while still intact and only then
// moved into storage. The derived validation errors differ just in their prefix, and the texts are
// stored as UTF-8, which message() decodes again.
ValidationError::ValidationError(const QString& prefix, QList<ValidationErrorDetail> details)
    : std::runtime_error(format(prefix, details).toStdString())
    , m_details(std::move(details))
{
}

QString ValidationError::format(const QString& prefix, const QList<ValidationErrorDetail>& details)
{
    QString text = prefix + QStringLiteral(": ");
    bool first = true;
    for (const ValidationErrorDetail& detail : details) {
        if (!first)
            text += QStringLiteral(", ");
        first = false;
        text += detail.path;
        // The blank needs both parts: "/size" and "is too big" give "/size is too big", while an
        // empty path gives the message alone.
        if (!detail.path.isEmpty() && !detail.message.isEmpty())
            text += QLatin1Char(' ');
        text += detail.message;
    }
    return text;
}

StyleValidationError::StyleValidationError(QList<ValidationErrorDetail> details)
    : ValidationError(QStringLiteral("Invalid style definition"), std::move(details))
{
}

OptionsValidationError::OptionsValidationError(QList<ValidationErrorDetail> details)
    : ValidationError(QStringLiteral("Invalid options"), std::move(details))
{
}

CircularColorReferenceError::CircularColorReferenceError(const QStringList& chain)
    : std::runtime_error(
        (QStringLiteral("Circular color reference: ") + chain.join(QStringLiteral(" \u2192 "))).toStdString())
    , m_chain(chain)
{
}

} // namespace kladdora::avatars
