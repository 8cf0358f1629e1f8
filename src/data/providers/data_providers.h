// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/checkpoints/checkpoint_info.h"
#include "data/gradebook/gradebook.h"
#include "data/providers/live_value.h"
#include "data/providers/services.h"
#include "data/session/database_session.h"
#include "data/storage/picture_store.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace kladdora {

// The contract between the stored data and the screens: the services of the
// open database and the live values screens watch. Services are rebuilt only
// when the session hands out a new database object (an unlock or a data
// replacement), never for a password change. Live values are created on
// first use, shared by everyone who asks for the same one, and live as long
// as this object; on a new database they subscribe again.
class DataProviders : public QObject {
    Q_OBJECT
public:
    explicit DataProviders(DatabaseSession* session, QObject* parent = nullptr);
    ~DataProviders() override;

    // The services of the open database; throws StateError("Database is not
    // open") when there is none.
    const Services& services() const;
    bool hasServices() const { return services_ != nullptr; }

    LiveValue<QList<SchoolClass>>* classes();
    LiveValue<std::optional<SchoolClass>>* schoolClass(std::int64_t classId);
    LiveValue<QList<Student>>* students(std::int64_t classId);
    LiveValue<QList<SubjectWithTracks>>* subjects(std::int64_t classId);
    LiveValue<CheckpointService::InfoList>* classCheckpoints(std::int64_t classId);
    LiveValue<CheckpointService::InfoList>* deletedClasses();
    // The class's gradebook, rebuilt after every change of its data; empty
    // when the class does not exist.
    LiveValue<GradebookPtr>* gradebook(std::int64_t classId);
    LiveValue<QList<DistributionPreset>>* presets();

    // The pictures of the data directory; independent of the open database.
    PictureStore& pictureStore() { return pictureStore_; }

signals:
    // New services were built on a new database object (or dropped).
    void servicesChanged();

private:
    void onSessionState();
    template <typename T> LiveValue<T>* make(typename LiveValue<T>::Subscribe subscribe);
    template <typename T>
    LiveValue<T>* family(
        QHash<std::int64_t, LiveValue<T>*>& cache, std::int64_t classId, typename LiveValue<T>::Subscribe subscribe);

    DatabaseSession* session_;
    PictureStore pictureStore_;
    std::unique_ptr<Services> services_;
    std::vector<LiveValueBase*> values_;

    LiveValue<QList<SchoolClass>>* classes_ = nullptr;
    LiveValue<CheckpointService::InfoList>* deletedClasses_ = nullptr;
    LiveValue<QList<DistributionPreset>>* presets_ = nullptr;
    QHash<std::int64_t, LiveValue<GradebookPtr>*> gradebooks_;
    QHash<std::int64_t, LiveValue<std::optional<SchoolClass>>*> schoolClass_;
    QHash<std::int64_t, LiveValue<QList<Student>>*> students_;
    QHash<std::int64_t, LiveValue<QList<SubjectWithTracks>>*> subjects_;
    QHash<std::int64_t, LiveValue<CheckpointService::InfoList>*> classCheckpoints_;
};

} // namespace kladdora
