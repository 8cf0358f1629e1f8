// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/database/bounds_converter.h"

#include "data/errors.h"

#include <nlohmann/json.hpp>

namespace kladdora {

// Turns a list of doubles into JSON text and back, with an empty list written as [] and read back
// as an empty list.
QString BoundsConverter::toSql(const QList<double>& bounds)
{
    nlohmann::json array = nlohmann::json::array();
    for (double b : bounds)
        array.push_back(b);
    return QString::fromStdString(array.dump());
}

QList<double> BoundsConverter::fromSql(const QString& text)
{
    // With exceptions switched off, malformed text gives a discarded value, so it ends in the same
    // InvalidDataError as valid JSON that is not an array.
    const nlohmann::json parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array())
        throw InvalidDataError("Bounds are not a JSON array: " + text.toStdString());
    QList<double> bounds;
    bounds.reserve(static_cast<qsizetype>(parsed.size()));
    for (const auto& element : parsed) {
        if (!element.is_number())
            throw InvalidDataError("Bounds hold a value that is not a number: " + text.toStdString());
        bounds.append(element.get<double>());
    }
    return bounds;
}

} // namespace kladdora
