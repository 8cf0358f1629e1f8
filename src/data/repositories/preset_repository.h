// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The only writer of `distribution_presets`: named grading-key bounds that are
// reused across exams. Presets belong to no class, so their writes take no
// checkpoints and do not go through the ClassWriter.
//
// At most one preset is the default, and while any preset exists exactly one
// is; the last preset cannot be deleted. Every operation that touches the
// default mark runs in one transaction, so a failure never loses it.

#include "data/database/app_database.h"
#include "data/database/live_query.h"
#include "data/database/rows.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace kladdora {

class PresetRepository {
public:
    explicit PresetRepository(std::shared_ptr<AppDatabase> database);

    // All presets by name (plain, case-sensitive comparison: "A", "a", "b"),
    // ties by id.
    static QList<DistributionPreset> readAll(SqlContext& ctx);
    std::unique_ptr<LiveQuery<QList<DistributionPreset>>> watchAll(
        LiveQuery<QList<DistributionPreset>>::Deliver deliver = {}) const;

    // The preset marked default, or none.
    static std::optional<DistributionPreset> readDefault(SqlContext& ctx);
    QFuture<std::optional<DistributionPreset>> defaultPreset() const;

    // A new preset; it is the default exactly when no preset is. Answers its
    // id. The bounds must pass Distribution::validate with a total of 1,
    // otherwise std::invalid_argument ("Invalid distribution: boundsOrder").
    QFuture<std::int64_t> create(const QString& name, const QList<double>& bounds);
    // Sets name and bounds (checked as for create); the default mark stays.
    // A missing preset is a StateError.
    QFuture<void> update(std::int64_t presetId, const QString& name, const QList<double>& bounds);
    // Moves the default mark to the preset. A missing preset is a StateError
    // and leaves the mark where it was.
    QFuture<void> setDefault(std::int64_t presetId);
    // Deletes the preset; when it was the default, the first of the others in
    // the table's order becomes the default. Fails with the StateError "The
    // last preset cannot be deleted" when it is the only one, and with a
    // StateError for a missing preset.
    QFuture<void> remove(std::int64_t presetId);

    // The same operations for a caller that already runs inside a transaction.
    static std::int64_t create(SqlContext& ctx, const QString& name, const QList<double>& bounds);
    static void update(SqlContext& ctx, std::int64_t presetId, const QString& name, const QList<double>& bounds);
    static void setDefault(SqlContext& ctx, std::int64_t presetId);
    static void remove(SqlContext& ctx, std::int64_t presetId);

private:
    std::shared_ptr<AppDatabase> database_;
};

} // namespace kladdora
