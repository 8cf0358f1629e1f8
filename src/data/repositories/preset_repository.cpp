// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/repositories/preset_repository.h"

#include "data/database/partial_rows.h"
#include "data/errors.h"
#include "domain/distribution.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

namespace kladdora {

namespace {

// Stores the presets and keeps the default mark on one of them. The forms taking a SqlContext do
// the work; the QFuture forms copy their arguments into a lambda and hand it to the database,
// which runs the matching SqlContext form. Operations that move or assign the mark read and write
// inside one ctx.transaction, and remove reuses setDefault within its own.
const QSet<QString> presetTables {QStringLiteral("distribution_presets")};

// The total is fixed at 1.0 because create and update take bounds without one. Both call this
// before touching the database, so refused bounds leave no trace.
void requireValidBounds(const QList<double>& bounds)
{
    if (const auto error = Distribution::validate(std::span<const double>(bounds.constData(), bounds.size()), 1.0))
        throw std::invalid_argument("Invalid distribution: " + errorCode(*error).toStdString());
}

// Returns the error instead of throwing it, so that each caller's own throw shows where its path
// ends.
RowMissingError missingPreset(std::int64_t presetId)
{
    return RowMissingError(RowMissingError::Row::preset, "No preset with id " + std::to_string(presetId));
}

} // namespace

PresetRepository::PresetRepository(std::shared_ptr<AppDatabase> database)
    : database_(std::move(database))
{
}

// The id breaks ties between equal names, so repeated reads give the same order.
QList<DistributionPreset> PresetRepository::readAll(SqlContext& ctx)
{
    // BINARY collation: byte order of the UTF-8 text, so upper case sorts
    // before lower case.
    Statement st = ctx.prepare(std::string("SELECT ") + DistributionPreset::columns
        + " FROM distribution_presets ORDER BY name COLLATE BINARY ASC, id ASC");
    QList<DistributionPreset> list;
    while (st.step())
        list.append(DistributionPreset::read(st));
    return list;
}

std::unique_ptr<LiveQuery<QList<DistributionPreset>>> PresetRepository::watchAll(
    LiveQuery<QList<DistributionPreset>>::Deliver deliver) const
{
    // The read function captures nothing, so it does not refer back to this repository.
    // presetTables has to name every table that readAll selects from.
    return std::make_unique<LiveQuery<QList<DistributionPreset>>>(
        database_, presetTables, [](SqlContext& ctx) { return readAll(ctx); }, std::move(deliver));
}

std::optional<DistributionPreset> PresetRepository::readDefault(SqlContext& ctx)
{
    // ORDER BY with LIMIT 1 makes the answer definite: the marked row with the lowest id.
    Statement st = ctx.prepare(std::string("SELECT ") + DistributionPreset::columns
        + " FROM distribution_presets WHERE is_default = 1 ORDER BY id LIMIT 1");
    if (!st.step())
        return std::nullopt;
    return DistributionPreset::read(st);
}

QFuture<std::optional<DistributionPreset>> PresetRepository::defaultPreset() const
{
    return database_->run([](SqlContext& ctx) { return readDefault(ctx); });
}

std::int64_t PresetRepository::create(SqlContext& ctx, const QString& name, const QList<double>& bounds)
{
    requireValidBounds(bounds);
    // Looking for a default and inserting share one transaction, so no other write can set or
    // clear the mark in between.
    return ctx.transaction([&](SqlContext& ctx) {
        DistributionPresetPatch row;
        row.name = name;
        row.bounds = bounds;
        // In an empty table the first preset becomes the default; a second one finds that mark and
        // is stored without it.
        row.isDefault = !readDefault(ctx).has_value();
        return insert(ctx, row);
    });
}

QFuture<std::int64_t> PresetRepository::create(const QString& name, const QList<double>& bounds)
{
    // Name and bounds are captured by value because the lambda may run after the caller's
    // references are gone.
    return database_->write([name, bounds](SqlContext& ctx) { return create(ctx, name, bounds); });
}

void PresetRepository::update(SqlContext& ctx, std::int64_t presetId, const QString& name, const QList<double>& bounds)
{
    requireValidBounds(bounds);
    // isDefault is left unset, which keeps its column out of the update and the mark as it is.
    DistributionPresetPatch values;
    values.name = name;
    values.bounds = bounds;
    // The count of updated rows doubles as the existence check: 0 means no row has this id. A
    // single statement needs no transaction of its own.
    if (updateRows(ctx, DistributionPresetPatch::table, values.columns(), "id = ?", {presetId}) == 0)
        throw missingPreset(presetId);
}

QFuture<void> PresetRepository::update(std::int64_t presetId, const QString& name, const QList<double>& bounds)
{
    return database_->write([presetId, name, bounds](SqlContext& ctx) { update(ctx, presetId, name, bounds); });
}

void PresetRepository::setDefault(SqlContext& ctx, std::int64_t presetId)
{
    ctx.transaction([presetId](SqlContext& ctx) {
        // Clear every mark, then set the one; a missing preset rolls both back,
        // so the old default stays.
        Statement clear = ctx.prepare("UPDATE distribution_presets SET is_default = 0 WHERE is_default <> 0");
        clear.run();
        Statement mark = ctx.prepare("UPDATE distribution_presets SET is_default = 1 WHERE id = ?1");
        mark.bind(1, presetId);
        mark.run();
        // The count belongs to the statement run last, so it must be read right after mark.run(),
        // before another statement replaces it.
        if (ctx.changes() == 0)
            throw missingPreset(presetId);
    });
}

QFuture<void> PresetRepository::setDefault(std::int64_t presetId)
{
    return database_->write([presetId](SqlContext& ctx) { setDefault(ctx, presetId); });
}

void PresetRepository::remove(SqlContext& ctx, std::int64_t presetId)
{
    ctx.transaction([presetId](SqlContext& ctx) {
        QList<DistributionPreset> presets;
        {
            // The inner block ends this SELECT before the DELETE below changes the same table.
            Statement st
                = ctx.prepare(std::string("SELECT ") + DistributionPreset::columns + " FROM distribution_presets");
            while (st.step())
                presets.append(DistributionPreset::read(st));
        }
        // Tested before the lookup, so with fewer than two presets this error wins even for an
        // unknown id: with only preset 4 stored, removing 9 reports the last preset, not a missing
        // one.
        if (presets.size() < 2)
            throw StateError("The last preset cannot be deleted");
        const auto found = std::find_if(presets.cbegin(), presets.cend(),
            [presetId](const DistributionPreset& preset) { return preset.id == presetId; });
        if (found == presets.cend())
            throw missingPreset(presetId);
        const bool wasDefault = found->isDefault;

        Statement del = ctx.prepare("DELETE FROM distribution_presets WHERE id = ?1");
        del.bind(1, presetId);
        del.run();

        if (wasDefault) {
            // With presets 2 (default), 5 and 7 read in that order, removing 2 marks 5. The size
            // check above ensures that another preset is left to take the mark.
            for (const DistributionPreset& other : presets) {
                if (other.id != presetId) {
                    setDefault(ctx, other.id);
                    break;
                }
            }
        }
    });
}

QFuture<void> PresetRepository::remove(std::int64_t presetId)
{
    return database_->write([presetId](SqlContext& ctx) { remove(ctx, presetId); });
}

} // namespace kladdora
