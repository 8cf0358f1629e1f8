#pragma once

#include "data/database/rows.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace kladdora {

class Statement;

// A checkpoint without its payload, as the checkpoint lists show it.
struct CheckpointInfo {
    std::int64_t id = 0;
    std::int64_t classId = 0;
    QString className;
    std::int64_t startYear = 0;
    QDateTime createdAt;
    CheckpointKind kind = CheckpointKind::manual;
    std::optional<QString> label;

    // The columns of `checkpoints` without "payload", for SELECT.
    static const char* const columns;
    static CheckpointInfo read(const Statement& st, int first = 0);
    bool operator==(const CheckpointInfo&) const = default;
};

} // namespace kladdora
