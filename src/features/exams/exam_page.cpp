// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/exam_page.h"

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/date_format.h"
#include "domain/distribution.h"
#include "features/exams/entry_list.h"
#include "features/exams/grading_key_panel.h"
#include "features/exams/mode_toggle.h"
#include "features/exams/statistics_panel.h"
#include "l10n/app_localizations.h"
#include "ui/framework/router.h"
#include "ui/framework/routes.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/undo_notice.h"
#include "ui/framework/when_done.h"
#include "ui/shared/exam_dialog.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/prompt_text_dialog.h"
#include "ui/widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace kladdora {

namespace {

constexpr int kSideWidth = 340;
constexpr int kColumnGap = 24;

// The entry list beside the right column; in a window too narrow for both
// side by side the column goes below the list, full width, and each keeps
// scrolling on its own.
class ExamBody : public QWidget {
public:
    void arrange(QBoxLayout* columns, QWidget* side)
    {
        columns_ = columns;
        side_ = side;
        arrangeFor(width());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrangeFor(event->size().width());
    }

private:
    static constexpr int kListMinWidth = 480;

    void arrangeFor(int width)
    {
        if (!columns_)
            return;
        const bool stacked = width > 0 && width < kSideWidth + kColumnGap + kListMinWidth;
        const auto direction = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (columns_->direction() == direction && initialised_)
            return;
        initialised_ = true;
        columns_->setDirection(direction);
        if (stacked) {
            side_->setMinimumWidth(0);
            side_->setMaximumWidth(QWIDGETSIZE_MAX);
            columns_->setStretch(0, 3);
            columns_->setStretch(1, 2);
        } else {
            side_->setFixedWidth(kSideWidth);
            columns_->setStretch(0, 1);
            columns_->setStretch(1, 0);
        }
    }

    QBoxLayout* columns_ = nullptr;
    QWidget* side_ = nullptr;
    bool initialised_ = false;
};

// An answer that is given at most once.
class Answer {
public:
    Answer()
        : promise_(std::make_shared<QPromise<bool>>())
    {
        promise_->start();
    }
    QFuture<bool> future() const { return promise_->future(); }
    void operator()(bool value) const
    {
        if (promise_->future().isFinished())
            return;
        promise_->addResult(value);
        promise_->finish();
    }

private:
    std::shared_ptr<QPromise<bool>> promise_;
};

QString subtitleOf(const Gradebook& book, const Exam& exam)
{
    const Track* track = book.track(exam.trackId);
    const Subject* subject = track ? book.subject(track->subjectId) : nullptr;
    const QString dot = QStringLiteral(" · ");
    return (subject ? subject->name : QString()) + dot + (track ? track->name : QString()) + dot
        + formatDate(exam.date.date());
}

} // namespace

ExamPage::ExamPage(
    AppState& state, Router& router, std::int64_t classId, const Exam& exam, OpenReport openReport, QWidget* parent)
    : ScreenScaffold({}, parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
    , exam_(exam)
    , openReport_(std::move(openReport))
{
    setObjectName(QStringLiteral("examPage"));
    const QColor iconColor = theme::color::text;

    subjectButton_ = makeButton({}, theme::ButtonKind::outlined, icons::arrowLeft(iconColor));
    subjectButton_->setObjectName(QStringLiteral("subjectButton"));
    connect(subjectButton_, &QPushButton::clicked, this, [this] { router_.go(Routes::subject(classId_, subjectId_)); });

    toggle_ = new ModeToggle(exam.mode, [this](GradingMode mode) { return switchMode(mode); });

    auto* report = makeButton(QStringLiteral("Bericht"), theme::ButtonKind::outlined, icons::report(iconColor));
    report->setObjectName(QStringLiteral("examReportButton"));
    report->setEnabled(bool(openReport_));
    connect(report, &QPushButton::clicked, this, [this] {
        if (openReport_)
            openReport_(this, {ReportRequest::Kind::examResults, classId_, exam_.id, {subjectName_, exam_.name}});
    });

    auto* editButton = makeIconButton(icons::pencil(iconColor), QStringLiteral("Prüfung bearbeiten"));
    editButton->setObjectName(QStringLiteral("editExamButton"));
    connect(editButton, &QPushButton::clicked, this, &ExamPage::edit);

    auto* deleteButton = makeIconButton(icons::trash(iconColor), QStringLiteral("Prüfung löschen"));
    deleteButton->setObjectName(QStringLiteral("deleteExamButton"));
    connect(deleteButton, &QPushButton::clicked, this, &ExamPage::remove);

    setActions({subjectButton_, toggle_, report, editButton, deleteButton});

    auto* body = new ExamBody;
    auto* columns = new QBoxLayout(QBoxLayout::LeftToRight, body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(kColumnGap);

    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    hiddenNote_ = new QLabel;
    hiddenNote_->setObjectName(QStringLiteral("participantsHidden"));
    theme::setTextStyle(hiddenNote_, theme::TextStyle::smallMuted);
    hiddenNote_->hide();
    list_ = new EntryList(state);
    left->addWidget(hiddenNote_);
    left->addWidget(list_, 1);
    columns->addLayout(left, 1);

    side_ = new QScrollArea;
    side_->setObjectName(QStringLiteral("examSideColumn"));
    side_->setFrameShape(QFrame::NoFrame);
    side_->setWidgetResizable(true);
    side_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side_->setFixedWidth(kSideWidth);
    auto* sideContent = new QWidget(side_);
    sideLayout_ = new QVBoxLayout(sideContent);
    sideLayout_->setContentsMargins(0, 0, 0, 0);
    sideLayout_->setSpacing(16);
    stats_ = new StatisticsPanel(sideContent);
    sideLayout_->addWidget(stats_);
    sideLayout_->addStretch(1);
    side_->setWidget(sideContent);
    columns->addWidget(side_, 0);
    body->arrange(columns, side_);

    setBody(body);
}

void ExamPage::present(const Gradebook& book, const Exam& exam)
{
    exam_ = exam;
    const Track* track = book.track(exam.trackId);
    const Subject* subject = track ? book.subject(track->subjectId) : nullptr;
    subjectId_ = subject ? subject->id : 0;
    subjectName_ = subject ? subject->name : QString();

    setTitle(exam.name);
    setSubtitle(subtitleOf(book, exam));
    subjectButton_->setText(subjectName_);
    subjectButton_->setAccessibleName(subjectButton_->text());
    toggle_->setMode(exam.mode);

    list_->present(book, exam);
    if (!presented_) {
        presented_ = true;
        // Once the page is on screen: the teacher can type at once.
        QTimer::singleShot(0, list_, [list = list_] { list->focusFirstOpen(); });
    }
    const qsizetype hidden = book.students().size() - list_->participantCount();
    hiddenNote_->setVisible(hidden > 0);
    if (hidden > 0)
        hiddenNote_->setText(AppLocalizations::of().participantsHidden(int(hidden)));

    // The key belongs to points mode; a switch back to points makes a new one.
    if (exam.mode == GradingMode::points) {
        if (!keyPanel_) {
            keyPanel_ = new GradingKeyPanel(state_, exam, side_->widget());
            sideLayout_->insertWidget(0, keyPanel_);
        }
        keyPanel_->setExam(exam);
    } else if (keyPanel_) {
        delete keyPanel_;
        keyPanel_ = nullptr;
    }
    stats_->setStats(book.examStats(exam));
}

QFuture<bool> ExamPage::switchMode(GradingMode mode)
{
    Answer answer;
    if (mode == exam_.mode) {
        answer(false);
        return answer.future();
    }
    const std::int64_t examId = exam_.id;
    AppState* state = &state_;
    QPointer<ExamPage> page(this);

    if (mode == GradingMode::direct) {
        const auto question = confirm(this, QStringLiteral("Auf direkte Bewertung umstellen?"),
            QStringLiteral("Die aus Punkten berechneten Noten bleiben erhalten, die Punkte und der Notenschlüssel "
                           "werden verworfen."),
            QStringLiteral("Umstellen"), false);
        whenDone(this, question, [page, state, examId, answer](bool yes) {
            if (!yes || !page) {
                answer(false);
                return;
            }
            const auto done = runGuarded(
                page, [state, examId] { return state->data().services().examRepository->switchToDirect(examId); });
            whenDone(page, done, answer);
        });
        return answer.future();
    }

    const auto total = promptText(this, QStringLiteral("Auf Punktebewertung umstellen?"),
        QStringLiteral("Bereits eingetragene Noten werden verworfen. Abwesenheiten bleiben erhalten.\n\nGesamtpunkte"),
        QStringLiteral("Umstellen"), QStringLiteral("20"), std::nullopt, QStringLiteral("Bitte eine Zahl eingeben."));
    whenDone(this, total, [page, state, examId, answer](const std::optional<QString>& text) {
        if (!text || !page) {
            answer(false);
            return;
        }
        const auto points = parsePoints(*text);
        if (!points || *points <= 0) {
            showToast(page, GradingKeyPanel::invalidKeyText(), true);
            answer(false);
            return;
        }
        const double totalPoints = *points;
        const auto preset
            = runGuarded(page, [state] { return state->data().services().presetRepository->defaultPreset(); });
        whenDone(page, preset,
            [page, state, examId, totalPoints, answer](const std::optional<std::optional<DistributionPreset>>& read) {
                if (!read || !page) {
                    answer(false);
                    return;
                }
                const QList<double> bounds
                    = *read ? (*read)->bounds : QList<double>(standardBounds.begin(), standardBounds.end());
                const auto done = runGuarded(page, [state, examId, bounds, totalPoints] {
                    return state->data().services().examRepository->switchToPoints(examId, bounds, totalPoints);
                });
                whenDone(page, done, answer);
            });
    });
    return answer.future();
}

void ExamPage::edit()
{
    const std::int64_t examId = exam_.id;
    const QTime time = exam_.date.time();
    AppState* state = &state_;
    QPointer<ExamPage> page(this);
    whenDone(this, askExam(this, ExamDialog::Mode::edit, exam_.name, exam_.date.date()),
        [page, state, examId, time](const std::optional<ExamFormResult>& form) {
            if (!form || !page)
                return;
            const QDateTime date(form->date, time);
            runGuarded(page, [&] { return state->data().services().examRepository->update(examId, date, form->name); });
        });
}

void ExamPage::remove()
{
    const auto& l10n = AppLocalizations::of();
    const std::int64_t examId = exam_.id;
    AppState* state = &state_;
    QPointer<ExamPage> page(this);
    const auto question = confirm(this, l10n.deleteExamTitle(exam_.name),
        QStringLiteral("Alle Noten dieser Prüfung werden gelöscht."), l10n.deleteAction(), true);
    const QString notice = l10n.examDeleted(exam_.name);
    whenDone(this, question, [page, state, examId, notice](bool yes) {
        if (!yes || !page)
            return;
        // The page goes away with its exam; the router carries the way back.
        Router* router = &page->router_;
        const QString target = Routes::subject(page->classId_, page->subjectId_);
        // The undo holds the repository itself: should the data be replaced
        // meanwhile, it fails instead of writing into other data.
        const std::shared_ptr<ExamRepository> repository = state->data().services().examRepository;
        const auto deleted = deleteWithUndo(
            page, notice, [repository, examId] { return repository->remove(examId); },
            [repository](const RemovedRows& rows) { return repository->restoreRemoved(rows); });
        whenDone(router, deleted, [router, target](const std::optional<RemovedRows>& done) {
            if (done)
                router->go(target);
        });
    });
}

} // namespace kladdora
