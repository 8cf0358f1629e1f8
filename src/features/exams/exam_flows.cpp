// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/exam_flows.h"

#include "data/futures.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/distribution.h"
#include "features/exams/grading_key_panel.h"
#include "l10n/app_localizations.h"
#include "ui/framework/router.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/undo_notice.h"
#include "ui/framework/when_done.h"
#include "ui/shared/exam_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/prompt_text_dialog.h"
#include "ui/widgets/toast.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace kladdora {

namespace {

// Runs the exam page's actions as chains of asynchronous steps: a dialog gives a future, whenDone
// goes on with its answer, and the repository operation then runs inside runGuarded. Switching the
// mode is the longest chain; its steps pass a copied ModeSwitch along until one of them answers.
// Editing and deleting ask one question and then do one write. The continuations carry ids and
// values of their own instead of the caller's `exam`, which can have been replaced by the time the
// teacher answers.
ExamRepository& exams(AppState& state)
{
    return *state.data().services().examRepository;
}

// One switch of an exam's grading mode, a member function a step. Each step
// goes on only while `context` exists (whenDone on it), and every way out
// gives the answer.
struct ModeSwitch {
    QWidget* context;
    AppState* state;
    std::int64_t examId;
    // Copies of the step have to lead to the same future: switchExamMode returns the one of its
    // local flow, while the answer comes from a copy inside a callback.
    AnswerOnce<bool> answer;

    void askDirect() const
    {
        const auto question = confirm(context, QStringLiteral("Auf direkte Bewertung umstellen?"),
            QStringLiteral("Die aus Punkten berechneten Noten bleiben erhalten, die Punkte und der Notenschlüssel "
                           "werden verworfen."),
            QStringLiteral("Umstellen"), false);
        // The callback holds the step by value, because the flow in switchExamMode is a local that
        // has ended once the teacher answers.
        whenDone(context, question, [step = *this](bool yes) {
            if (yes)
                step.writeDirect();
            else
                step.answer(false);
        });
    }

    void writeDirect() const
    {
        const auto done
            = runGuarded(context, [state = state, examId = examId] { return exams(*state).switchToDirect(examId); });
        whenDone(context, done, answer);
    }

    void askTotalPoints() const
    {
        const auto total = promptText(context, QStringLiteral("Auf Punktebewertung umstellen?"),
            QStringLiteral(
                "Bereits eingetragene Noten werden verworfen. Abwesenheiten bleiben erhalten.\n\nGesamtpunkte"),
            QStringLiteral("Umstellen"), QStringLiteral("20"), std::nullopt,
            QStringLiteral("Bitte eine Zahl eingeben."));
        whenDone(context, total, [step = *this](const std::optional<QString>& text) {
            // No text means the prompt was given up: the answer is false and no message appears.
            if (!text) {
                step.answer(false);
                return;
            }
            // Text that is no number and a number that is not above zero are refused alike: "0"
            // parses but fails the second test, shows the toast and ends the switch with false.
            // The empty case has to be tested first, since the second test reads the value.
            const auto points = parsePoints(*text);
            if (!points || *points <= 0) {
                showToast(step.context, GradingKeyPanel::invalidKeyText(), true);
                step.answer(false);
                return;
            }
            step.readDefaultKey(*points);
        });
    }

    void readDefaultKey(double totalPoints) const
    {
        const auto preset = runGuarded(
            context, [state = state] { return state->data().services().presetRepository->defaultPreset(); });
        // The result has two levels. An empty outer optional means the read failed, which ends the
        // switch; an empty inner one means there is no default preset, and then the standard
        // bounds become the key.
        whenDone(
            context, preset, [step = *this, totalPoints](const std::optional<std::optional<DistributionPreset>>& read) {
                if (!read) {
                    step.answer(false);
                    return;
                }
                step.writePoints(
                    *read ? (*read)->bounds : QList<double>(standardBounds.begin(), standardBounds.end()), totalPoints);
            });
    }

    void writePoints(const QList<double>& bounds, double totalPoints) const
    {
        // The bounds are copied into the operation, since the reference belongs to the callback
        // that called this step.
        const auto done = runGuarded(context, [state = state, examId = examId, bounds, totalPoints] {
            return exams(*state).switchToPoints(examId, bounds, totalPoints);
        });
        whenDone(context, done, answer);
    }
};

} // namespace

QFuture<bool> switchExamMode(QWidget* context, AppState& state, const Exam& exam, GradingMode mode)
{
    // The exam already has this mode, so nothing is asked or written, and false says that no
    // switch took place.
    if (mode == exam.mode)
        return readyFuture(false);
    const ModeSwitch flow {context, &state, exam.id, {}};
    if (mode == GradingMode::direct)
        flow.askDirect();
    else
        flow.askTotalPoints();
    // The flow ends here; the copies held by the callbacks give the answer later.
    return flow.answer.future();
}

void editExam(QWidget* context, AppState& state, const Exam& exam)
{
    const std::int64_t examId = exam.id;
    // The dialog handles only the date, so the time is kept aside and joined to the new day: an
    // exam on the 14th at 10:15 moved to the 16th stays at 10:15.
    const QTime time = exam.date.time();
    whenDone(context, askExam(context, ExamDialog::Mode::edit, exam.name, exam.date.date()),
        [context, &state, examId, time](const std::optional<ExamFormResult>& form) {
            if (!form)
                return;
            const QDateTime date(form->date, time);
            runGuarded(context, [&] { return exams(state).update(examId, date, form->name); });
        });
}

void deleteExam(QWidget* context, AppState& state, Router& router, const Exam& exam, const QString& backTo)
{
    const auto& l10n = AppLocalizations::of();
    const std::int64_t examId = exam.id;
    const auto question = confirm(context, l10n.deleteExamTitle(exam.name),
        QStringLiteral("Alle Noten dieser Prüfung werden gelöscht."), l10n.deleteAction(), true);
    // Made before the question is answered, while `exam` is still at hand; the notice therefore
    // names the exam as the question did.
    const QString notice = l10n.examDeleted(exam.name);
    whenDone(context, question, [context, &state, &router, examId, notice, backTo](bool yes) {
        if (!yes)
            return;
        // The undo holds the repository itself: should the data be replaced
        // meanwhile, it fails instead of writing into other data.
        const std::shared_ptr<ExamRepository> repository = state.data().services().examRepository;
        // The rows that remove() gives back are what the undo hands to restoreRemoved().
        const auto deleted = deleteWithUndo(
            context, notice, [repository, examId] { return repository->remove(examId); },
            [repository](const RemovedRows& rows) { return repository->restoreRemoved(rows); });
        // The screen goes away with its exam; the router carries the way back.
        whenDone(&router, deleted, [&router, backTo](const std::optional<RemovedRows>& done) {
            // Without removed rows the deletion failed, and the teacher stays on the exam.
            if (done)
                router.go(backTo);
        });
    });
}

} // namespace kladdora
