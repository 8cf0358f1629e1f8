// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace kladdora {

class Statement;

// A checkpoint without its payload, as the checkpoint lists show it.
//
// The kind is read leniently: a row whose kind this program does not know (a
// newer version may add kinds) is still listed, with `kind` empty and the
// stored identifier in `kindName`, so one such row cannot hide a class's
// other checkpoints or the deleted classes. Restoring needs only the payload.
struct CheckpointInfo {
    std::int64_t id = 0;
    std::int64_t classId = 0;
    QString className;
    std::int64_t startYear = 0;
    QDateTime createdAt;
    // None when `kindName` names no kind this program knows.
    std::optional<CheckpointKind> kind = CheckpointKind::manual;
    // The kind's identifier as stored ("sessionStart", "manual", ...).
    QString kindName = toName(CheckpointKind::manual);
    std::optional<QString> label;

    // The columns of `checkpoints` without "payload", for SELECT.
    static const char* const columns;
    static CheckpointInfo read(const Statement& st, int first = 0);
    bool operator==(const CheckpointInfo&) const = default;
};

} // namespace kladdora
