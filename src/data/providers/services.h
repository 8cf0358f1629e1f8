// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/checkpoints/checkpoint_service.h"
#include "data/checkpoints/class_writer.h"
#include "data/database/app_database.h"
#include "data/repositories/checkpoint_repository.h"
#include "data/repositories/class_repository.h"
#include "data/repositories/exam_repository.h"
#include "data/repositories/preset_repository.h"
#include "data/repositories/student_repository.h"
#include "data/repositories/subject_repository.h"

#include <memory>

namespace kladdora {

// Everything that writes or watches one open database. Built anew for every
// database object the session hands out, so the class writer's set of
// checkpointed classes starts empty after each open. The clock stamps new
// checkpoints; without one it is the system clock.
struct Services {
    explicit Services(std::shared_ptr<AppDatabase> db, CheckpointService::Clock clock = {});

    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<CheckpointService> checkpointService;
    std::shared_ptr<ClassWriter> classWriter;
    std::shared_ptr<ClassRepository> classRepository;
    std::shared_ptr<StudentRepository> studentRepository;
    std::shared_ptr<SubjectRepository> subjectRepository;
    std::shared_ptr<ExamRepository> examRepository;
    std::shared_ptr<CheckpointRepository> checkpointRepository;
    std::shared_ptr<PresetRepository> presetRepository;
};

} // namespace kladdora
