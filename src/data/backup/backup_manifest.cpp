// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/backup/backup_manifest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <utility>

namespace kladdora {

using Json = nlohmann::ordered_json;

// The base class is initialised first, so the message copies the reason before it is moved into
// its field. what() names only the reason; the detail is kept apart from it.
InvalidBackupException::InvalidBackupException(std::string reason, std::string detail)
    : std::runtime_error("Invalid backup (" + reason + ")")
    , reason_(std::move(reason))
    , detail_(std::move(detail))
{
}

InvalidBackupException InvalidBackupException::invalid(std::string detail)
{
    return InvalidBackupException("invalid", std::move(detail));
}

InvalidBackupException InvalidBackupException::newerVersion(std::string detail)
{
    return InvalidBackupException("newerVersion", std::move(detail));
}

QByteArray BackupManifest::encode() const
{
    // An invalid time would format as empty text and leave a bare "Z", which decode refuses.
    if (!createdAt.isValid())
        throw std::invalid_argument("The backup time is not valid");
    // The format string writes no zone, so the "Z" is added by hand and is true only because of
    // toUTC(): 14:30 at +02:00 becomes 12:30:00.000Z.
    const QString created = createdAt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    Json json;
    json["app"] = appName;
    json["format"] = format;
    json["schemaVersion"] = schemaVersion;
    json["createdAt"] = created.toStdString();
    json["encrypted"] = encrypted;
    return QByteArray::fromStdString(json.dump(2) + "\n");
}

namespace {

[[noreturn]] void refuse(const std::string& detail)
{
    throw InvalidBackupException::invalid("manifest: " + detail);
}

// The reference points into the given object, which must outlive it. A key holding null counts as
// present and is left to the caller's type check.
const Json& member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        refuse(std::string("no \"") + key + "\"");
    return *it;
}

// An integer key, read wide enough that any JSON integer compares correctly
// (the largest unsigned values are capped, which keeps them above every
// version this program knows).
std::int64_t integer(const Json& object, const char* key)
{
    const Json& value = member(object, key);
    // Tested first because is_number_integer() also holds for unsigned values. Read directly as
    // signed, 9223372036854775808 would turn negative and look too old; capped at
    // 9223372036854775807 it still compares as newer.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(n);
    }
    // Negative integers pass here; a number written as 2.0 is floating point and is refused.
    if (!value.is_number_integer())
        refuse(std::string("\"") + key + "\" is not an integer");
    return value.get<std::int64_t>();
}

// A manifest is flat; anything nested deeper than this is dropped while
// parsing, so hostile nesting cannot build a large tree.
constexpr int maxDepth = 16;

} // namespace

BackupManifest BackupManifest::decode(const QByteArray& text)
{
    // With exceptions off, a syntax error yields a discarded value instead of a throw, so the
    // result must be tested before use.
    const Json json = Json::parse(
        text.constData(), text.constData() + text.size(),
        [](int depth, Json::parse_event_t, Json&) { return depth <= maxDepth; },
        /*allow_exceptions=*/false);
    if (json.is_discarded())
        refuse("not UTF-8 JSON");
    if (!json.is_object())
        refuse("not a JSON object");

    const Json& app = member(json, "app");
    // The type test must come first, since get_ref throws on a value that is not a string.
    if (!app.is_string() || app.get_ref<const std::string&>() != appName)
        refuse("\"app\" is not \"kladdora\"");

    BackupManifest manifest;
    const std::int64_t format = integer(json, "format");
    // Decided before the remaining keys are read, so a later format may change or drop them and
    // still be reported as newer.
    if (format > currentFormat)
        throw InvalidBackupException::newerVersion("manifest: format " + std::to_string(format));
    if (format < 1)
        refuse("format " + std::to_string(format));
    manifest.format = static_cast<int>(format);

    const std::int64_t schema = integer(json, "schemaVersion");
    if (schema < 1)
        refuse("schemaVersion " + std::to_string(schema));

    const Json& created = member(json, "createdAt");
    if (!created.is_string())
        refuse("\"createdAt\" is not text");
    const QString createdText = QString::fromStdString(created.get_ref<const std::string&>());
    // Qt also reads a date alone (as midnight); the manifest holds a moment.
    const QDateTime createdAt = QDateTime::fromString(createdText, Qt::ISODateWithMs);
    // A date alone, such as "2024-05-01", has exactly 10 characters.
    if (createdText.size() <= 10 || !createdAt.isValid())
        refuse("\"createdAt\" is not an ISO-8601 date and time");
    manifest.createdAt = createdAt.toLocalTime();

    const Json& encrypted = member(json, "encrypted");
    if (!encrypted.is_boolean())
        refuse("\"encrypted\" is not a boolean");
    manifest.encrypted = encrypted.get<bool>();

    // Checked last, so a newer schema is reported only for an otherwise valid manifest, and before
    // the cast, which could cut off a huge number.
    if (schema > AppDatabase::schemaVersion)
        throw InvalidBackupException::newerVersion("manifest: schemaVersion " + std::to_string(schema));
    manifest.schemaVersion = static_cast<int>(schema);
    return manifest;
}

} // namespace kladdora
