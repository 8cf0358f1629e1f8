// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/subject_flows.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/subjects/track_dialog.h"
#include "l10n/app_localizations.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/undo_notice.h"
#include "ui/framework/when_done.h"
#include "ui/shared/exam_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/prompt_text_dialog.h"

#include <QDate>

#include <optional>

namespace kladdora {

namespace {

// Carries out what the user can do with subjects, tracks and exams. Most flows open a dialog, wait
// for its answer through `whenDone` and then write to a repository inside `runGuarded`; moves skip
// the dialog. An empty answer means the user cancelled and ends the flow without a write.
// Deletions ask first and then hand `deleteWithUndo` a pair of functions, one that removes and one
// that restores. What runs after a dialog works with copied ids and texts, not with the caller's
// objects.
const QString subjectNameLabel = QStringLiteral("Name des Fachs");

SubjectRepository& subjects(AppState& state)
{
    // Looked up anew on each call, so a flow that has waited for a dialog writes through the
    // repository in place at that moment. `removal` and `restoral` keep hold of theirs instead.
    return *state.data().services().subjectRepository;
}

// A deletion and its undo hold the repository itself: should the data be
// replaced meanwhile, the undo fails instead of writing into other data.
auto removal(AppState& state, QFuture<RemovedRows> (SubjectRepository::*remove)(std::int64_t), std::int64_t id)
{
    // The member function is a parameter so that deleting a subject and deleting a track share
    // this code. Nothing is deleted here; the result is a function for `deleteWithUndo` to run.
    return [repository = state.data().services().subjectRepository, remove, id] { return ((*repository).*remove)(id); };
}

ExamRepository& exams(AppState& state)
{
    return *state.data().services().examRepository;
}

auto restoral(AppState& state)
{
    // Takes the rows that the function from `removal` yields, so the two belong together as one
    // deletion and its undo.
    return [repository = state.data().services().subjectRepository](
               const RemovedRows& rows) { return repository->restoreRemoved(rows); };
}

// One new exam, a member function a step; each step goes on only while
// `context` exists (whenDone on it).
struct ExamCreation {
    // The struct owns nothing, and its steps copy it freely. `state` and `router` must outlive the
    // whole flow.
    QWidget* context;
    AppState* state;
    Router* router;
    std::int64_t classId;
    std::int64_t trackId;

    void proposeName() const
    {
        // Copies the two members instead of capturing `this`, because the struct is a temporary in
        // `createExam`.
        const auto proposed
            = runGuarded(context, [state = state, trackId = trackId] { return exams(*state).nextName(trackId); });
        // The continuation carries its own copy of the struct, since the original is gone once the
        // statement in `createExam` ends.
        whenDone(context, proposed, [step = *this](const std::optional<QString>& name) {
            // Without a name the chain stops here and no dialog opens.
            if (name)
                step.ask(*name);
        });
    }

    void ask(const QString& name) const
    {
        whenDone(context, askExam(context, ExamDialog::Mode::newExam, name, QDate::currentDate()),
            [step = *this](const std::optional<ExamFormResult>& form) {
                // Empty when the dialog was cancelled; no exam is created then.
                if (form)
                    step.create(*form);
            });
    }

    void create(const ExamFormResult& form) const
    {
        // The form gives only a day, which is stored as its midnight in local time.
        const QDateTime date(form.date, QTime(0, 0));
        const auto created = runGuarded(context, [state = state, trackId = trackId, date, name = form.name] {
            return exams(*state).create(trackId, date, name);
        });
        // The router outlives the screen and carries the navigation.
        whenDone(router, created, [router = router, classId = classId](const std::optional<std::int64_t>& examId) {
            // Goes to the new exam only if creating it gave an id; otherwise the user stays on the
            // current screen.
            if (examId)
                router->go(Routes::exam(classId, *examId));
        });
    }
};

} // namespace

void addSubject(QWidget* context, AppState& state, std::int64_t classId)
{
    // Starts with an empty field and an example as placeholder, whereas renaming fills in the
    // current name.
    const auto name = promptText(context, QStringLiteral("Fach hinzufügen"), subjectNameLabel,
        QStringLiteral("Anlegen"), std::nullopt, QStringLiteral("z. B. Mathematik"));
    whenDone(context, name, [context, &state, classId](const std::optional<QString>& text) {
        if (!text)
            return;
        runGuarded(context, [&] { return subjects(state).createSubject(classId, *text); });
    });
}

void renameSubject(QWidget* context, AppState& state, const Subject& subject)
{
    // Only the id goes into the continuation: `subject` is a reference to the caller's object,
    // which can change or vanish while the dialog is open.
    const std::int64_t subjectId = subject.id;
    const auto name = promptText(
        context, QStringLiteral("Fach umbenennen"), subjectNameLabel, QStringLiteral("Speichern"), subject.name);
    whenDone(context, name, [context, &state, subjectId](const std::optional<QString>& text) {
        if (!text)
            return;
        runGuarded(context, [&] { return subjects(state).renameSubject(subjectId, *text); });
    });
}

void moveSubject(QWidget* context, AppState& state, std::int64_t subjectId, int step)
{
    runGuarded(context, [&] { return subjects(state).moveSubject(subjectId, step); });
}

void deleteSubject(QWidget* context, AppState& state, const Subject& subject)
{
    const auto& l10n = AppLocalizations::of();
    const std::int64_t subjectId = subject.id;
    // Built before the question, while the name is at hand; the continuation no longer has the
    // subject.
    const QString notice = l10n.subjectDeleted(subject.name);
    const auto question = confirm(context, l10n.deleteSubjectTitle(subject.name),
        QStringLiteral("Alle Bereiche, Prüfungen, Noten und Zeugnisnoten dieses Fachs werden gelöscht."),
        l10n.deleteAction(), true);
    whenDone(context, question, [context, &state, subjectId, notice](bool confirmed) {
        if (!confirmed)
            return;
        // Both functions are made only after the confirmation, so they hold the repository in use
        // at that moment, not the one from when the question opened.
        deleteWithUndo(context, notice, removal(state, &SubjectRepository::deleteSubject, subjectId), restoral(state));
    });
}

void addTrack(QWidget* context, AppState& state, std::int64_t subjectId)
{
    // Without a track the dialog serves for a new one; `editTrack` passes the existing track to
    // the same dialog.
    whenDone(context, askTrack(context), [context, &state, subjectId](const std::optional<TrackFormResult>& form) {
        if (!form)
            return;
        runGuarded(context, [&] { return subjects(state).createTrack(subjectId, form->name, form->weight); });
    });
}

void editTrack(QWidget* context, AppState& state, const Track& track)
{
    // Copied because the track belongs to the caller and the dialog may outlast it.
    const std::int64_t trackId = track.id;
    whenDone(context, askTrack(context, track), [context, &state, trackId](const std::optional<TrackFormResult>& form) {
        if (!form)
            return;
        runGuarded(context, [&] { return subjects(state).updateTrack(trackId, form->name, form->weight); });
    });
}

void moveTrack(QWidget* context, AppState& state, std::int64_t trackId, int step)
{
    runGuarded(context, [&] { return subjects(state).moveTrack(trackId, step); });
}

void deleteTrack(QWidget* context, AppState& state, const Track& track)
{
    const auto& l10n = AppLocalizations::of();
    const std::int64_t trackId = track.id;
    const QString notice = l10n.trackDeleted(track.name);
    const auto question = confirm(context, l10n.deleteTrackTitle(track.name),
        QStringLiteral("Alle Prüfungen und Noten dieses Bereichs werden gelöscht."), l10n.deleteAction(), true);
    whenDone(context, question, [context, &state, trackId, notice](bool confirmed) {
        if (!confirmed)
            return;
        // Follows the same path as deleting a subject; only the member function differs, and the
        // same `restoral` brings the rows back.
        deleteWithUndo(context, notice, removal(state, &SubjectRepository::deleteTrack, trackId), restoral(state));
    });
}

void createExam(QWidget* context, AppState& state, Router& router, std::int64_t classId, std::int64_t trackId)
{
    // The temporary lives only for this statement, which is enough because each step copies what
    // it needs later.
    ExamCreation {context, &state, &router, classId, trackId}.proposeName();
}

} // namespace kladdora
