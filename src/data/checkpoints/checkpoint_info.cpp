// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/checkpoints/checkpoint_info.h"

#include "data/database/date_time.h"
#include "data/database/sqlite.h"

namespace kladdora {

namespace {

// Turns rows of the checkpoints table into CheckpointInfo values. The column list and read()
// belong together: values are taken by position, so a change to one needs the same change in the
// other.
std::optional<CheckpointKind> knownKind(const QString& name)
{
    for (auto kind : {CheckpointKind::sessionStart, CheckpointKind::manual, CheckpointKind::beforeRestore,
             CheckpointKind::beforeDelete}) {
        if (name == toName(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace

const char* const CheckpointInfo::columns
    = R"("id", "class_id", "class_name", "start_year", "created_at", "kind", "label")";

CheckpointInfo CheckpointInfo::read(const Statement& st, int c)
{
    // Counted from the first column c: with c = 0, "kind" is column 5 and the nullable "label"
    // column 6.
    const QString kindName = st.requireText(c + 5);
    return CheckpointInfo {st.requireInt64(c), st.requireInt64(c + 1), st.requireText(c + 2), st.requireInt64(c + 3),
        fromDbSeconds(st.requireInt64(c + 4)), knownKind(kindName), kindName, st.optText(c + 6)};
}

} // namespace kladdora
