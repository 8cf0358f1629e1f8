// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/services.h"

namespace kladdora {

// Wires the services of one open database together, each built from those before it. Members are
// initialised in the order Services declares them, so database, checkpointService and classWriter
// must stay declared ahead of their users. Later initialisers read the members because db and
// clock are moved from.
Services::Services(std::shared_ptr<AppDatabase> db, CheckpointService::Clock clock)
    : database(std::move(db))
    , checkpointService(std::make_shared<CheckpointService>(database, std::move(clock)))
    , classWriter(std::make_shared<ClassWriter>(database, checkpointService))
    , classRepository(std::make_shared<ClassRepository>(database, classWriter, checkpointService))
    , studentRepository(std::make_shared<StudentRepository>(database, classWriter))
    , subjectRepository(std::make_shared<SubjectRepository>(database, classWriter))
    , examRepository(std::make_shared<ExamRepository>(database, classWriter))
    , checkpointRepository(std::make_shared<CheckpointRepository>(checkpointService, classWriter))
    , presetRepository(std::make_shared<PresetRepository>(database))
{
}

} // namespace kladdora
