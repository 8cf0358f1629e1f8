// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/providers/data_providers.h"

#include "data/errors.h"

namespace kladdora {

// Hands out live values that outlast the database they read from: each is created on first
// request, cached, and pointed at new services when the session's open database changes. make()
// records every value in values_, and onSessionState() walks that list to resubscribe them. The
// getters only supply a subscribe function that takes the services as an argument, so it works for
// a later database too. A value may be requested while nothing is open; it is then subscribed with
// null services. The values belong to this object and are deleted with it.
DataProviders::DataProviders(DatabaseSession* session, QObject* parent)
    : QObject(parent)
    , session_(session)
    , pictureStore_(session->paths().pictures())
{
    connect(session_, &DatabaseSession::stateChanged, this, &DataProviders::onSessionState);
    onSessionState();
}

DataProviders::~DataProviders()
{
    // Live values hold queries on the services: drop them first.
    for (LiveValueBase* v : values_)
        delete v;
    values_.clear();
}

void DataProviders::onSessionState()
{
    const auto& state = session_->state();
    std::shared_ptr<AppDatabase> database;
    // Three outcomes: an open database becomes the current one, data in any other state gives
    // null, and a state without data keeps what was there before.
    if (state.hasData()) {
        if (const auto* open = std::get_if<DatabaseOpen>(&state.value()))
            database = open->database;
    } else if (services_) {
        // While the data is being reopened (or failed to reopen) the previous
        // database stays the current one.
        database = services_->database;
    }
    // The same database, or none before and after, leaves services and running subscriptions
    // untouched.
    if ((services_ ? services_->database : nullptr) == database)
        return;

    services_ = database ? std::make_unique<Services>(database) : nullptr;
    for (LiveValueBase* v : values_)
        v->resubscribe(services_.get());
    // Comes last, so that listeners find the live values already moved to the new services.
    emit servicesChanged();
}

const Services& DataProviders::services() const
{
    if (!services_)
        throw StateError("Database is not open");
    // The reference holds only until the next change of database, which replaces the object.
    return *services_;
}

template <typename T> LiveValue<T>* DataProviders::make(typename LiveValue<T>::Subscribe subscribe)
{
    auto* value = new LiveValue<T>(std::move(subscribe));
    values_.push_back(value);
    value->resubscribe(services_.get());
    return value;
}

template <typename T>
LiveValue<T>* DataProviders::family(
    QHash<std::int64_t, LiveValue<T>*>& cache, std::int64_t classId, typename LiveValue<T>::Subscribe subscribe)
{
    // value() gives a null pointer for an id not cached yet. Asking twice for class 7 therefore
    // returns the same object, and the second subscribe function is dropped unused.
    if (auto* existing = cache.value(classId))
        return existing;
    auto* value = make<T>(std::move(subscribe));
    cache.insert(classId, value);
    return value;
}

LiveValue<QList<SchoolClass>>* DataProviders::classes()
{
    if (!classes_) {
        classes_ = make<QList<SchoolClass>>(
            [](const Services& s, auto deliver) { return s.classRepository->watchAll(std::move(deliver)); });
    }
    return classes_;
}

LiveValue<std::optional<SchoolClass>>* DataProviders::schoolClass(std::int64_t classId)
{
    // The id is captured by value because the function is called again at every change of
    // database.
    return family<std::optional<SchoolClass>>(schoolClass_, classId,
        [classId](const Services& s, auto deliver) { return s.classRepository->watch(classId, std::move(deliver)); });
}

LiveValue<QList<Student>>* DataProviders::students(std::int64_t classId)
{
    return family<QList<Student>>(students_, classId, [classId](const Services& s, auto deliver) {
        return s.studentRepository->watchForClass(classId, std::move(deliver));
    });
}

LiveValue<QList<SubjectWithTracks>>* DataProviders::subjects(std::int64_t classId)
{
    return family<QList<SubjectWithTracks>>(subjects_, classId, [classId](const Services& s, auto deliver) {
        return s.subjectRepository->watchForClass(classId, std::move(deliver));
    });
}

LiveValue<CheckpointService::InfoList>* DataProviders::classCheckpoints(std::int64_t classId)
{
    return family<CheckpointService::InfoList>(classCheckpoints_, classId, [classId](const Services& s, auto deliver) {
        return s.checkpointRepository->watchForClass(classId, std::move(deliver));
    });
}

LiveValue<CheckpointService::InfoList>* DataProviders::deletedClasses()
{
    if (!deletedClasses_) {
        deletedClasses_ = make<CheckpointService::InfoList>([](const Services& s, auto deliver) {
            return s.checkpointRepository->watchDeletedClasses(std::move(deliver));
        });
    }
    return deletedClasses_;
}

} // namespace kladdora

namespace kladdora {

LiveValue<GradebookPtr>* DataProviders::gradebook(std::int64_t classId)
{
    // Goes to the database directly and not through a repository, since a gradebook draws on
    // several tables at once.
    return family<GradebookPtr>(gradebooks_, classId,
        [classId](const Services& s, auto deliver) { return watchGradebook(s.database, classId, std::move(deliver)); });
}

LiveValue<QList<DistributionPreset>>* DataProviders::presets()
{
    // Presets do not depend on a class, so one pointer takes the place of a cache by id.
    if (!presets_) {
        presets_ = make<QList<DistributionPreset>>(
            [](const Services& s, auto deliver) { return s.presetRepository->watchAll(std::move(deliver)); });
    }
    return presets_;
}

} // namespace kladdora
