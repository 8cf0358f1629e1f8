// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/class_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/date_format.h"
#include "features/classes/class_flows.h"
#include "features/classes/class_overview_tab.h"
#include "l10n/app_localizations.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/undo_notice.h"
#include "ui/framework/when_done.h"
#include "ui/theme/icons.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/gone_notice.h"
#include "ui/widgets/screen_scaffold.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kTabBarMaxWidth = 480;

// The values double as indices into the tab bar, the page stack and built_, so their order must
// match the labels added in ClassPage's constructor: studentsTab is 0, subjectsTab 1, overviewTab
// 2.
enum Tab { studentsTab, subjectsTab, overviewTab };

// The scaffold with the tabs below it. The tab pages are made when first
// shown and then kept, so switching back and forth keeps what they show.
class ClassPage : public ScreenScaffold {
public:
    explicit ClassPage(std::function<QWidget*(int tab)> makeTab)
        : makeTab_(std::move(makeTab))
    {
        setObjectName(QStringLiteral("classPage"));
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        tabBar_ = new QTabBar;
        tabBar_->setObjectName(QStringLiteral("classTabs"));
        tabBar_->setAccessibleName(QStringLiteral("Ansicht der Klasse"));
        tabBar_->setExpanding(true);
        tabBar_->setMaximumWidth(kTabBarMaxWidth);
        tabBar_->setDrawBase(false);
        for (const QString& label : {QStringLiteral("Schüler"), QStringLiteral("Fächer"), QStringLiteral("Übersicht")})
            tabBar_->addTab(label);
        pages_ = new QStackedWidget;
        pages_->setObjectName(QStringLiteral("classTabPages"));
        // One empty page per tab makes stack index and tab index equal from the start; showTab
        // later swaps in the real content at the same index.
        for (int i = 0; i < tabBar_->count(); ++i)
            pages_->addWidget(makePlaceholder());
        column->addWidget(tabBar_, 0, Qt::AlignLeft);
        column->addWidget(pages_, 1);
        setBody(body);
        // Connected only after the tabs are added: the first addTab makes that tab current and
        // emits currentChanged, which would build its content here instead of in showFirstTab.
        connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
    }

    // Makes the first tab's content. Called once the page is in the window
    // with its actions: content made earlier would keep a place in the Tab
    // chain before the actions, and so would the rows that arrive in it.
    void showFirstTab() { showTab(studentsTab); }

private:
    static QWidget* makePlaceholder() { return new QWidget; }

    // Builds the tab's content on its first visit and brings its page to the front; later visits
    // only switch pages.
    void showTab(int index)
    {
        // QTabBar reports -1 when it has no current tab.
        if (index < 0 || index >= pages_->count())
            return;
        if (!built_.contains(index)) {
            // Marked before the content is made, so a tab whose maker returns nullptr keeps its
            // empty page and is not asked again.
            built_.insert(index);
            QWidget* content = makeTab_ ? makeTab_(index) : nullptr;
            if (content) {
                QWidget* placeholder = pages_->widget(index);
                // For index 1 of three pages, the content takes index 1 and pushes the placeholder
                // to 2; removing the placeholder brings the last page back from 3 to 2.
                // removeWidget does not delete the widget, hence the delete. The swap can shift
                // the stack's current page, so the index is set afterwards.
                pages_->insertWidget(index, content);
                pages_->removeWidget(placeholder);
                delete placeholder;
            }
        }
        pages_->setCurrentIndex(index);
    }

    std::function<QWidget*(int tab)> makeTab_;
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    // Indices of the tabs already asked for, including those that gave no content.
    QSet<int> built_;
};

} // namespace

ClassScreen::ClassScreen(
    AppState& state, Router& router, std::int64_t classId, ClassTabs tabs, OpenReport openReport, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , router_(router)
    , tabs_(std::move(tabs))
    , openReport_(std::move(openReport))
    , classId_(classId)
{
    setObjectName(QStringLiteral("classScreen"));
    view_ = new AsyncView;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    watchClass();
}

void ClassScreen::watchClass()
{
    view_->watch(
        state_.data().schoolClass(classId_), [this](const std::optional<SchoolClass>& schoolClass, QWidget* current) {
            return build(schoolClass, current);
        });
}

void ClassScreen::setRoute(const RouteMatch& route)
{
    const auto id = route.classId();
    if (!id || *id == classId_)
        return;
    // Another class: a fresh screen for it, starting on the first tab.
    classId_ = *id;
    // Until build delivers the new class, the edit, report, new year and delete actions find
    // shown_ empty and do nothing. If the old class stayed here, a report request would pair the
    // new classId_ with the old name.
    shown_.reset();
    view_->showLoading();
    watchClass();
}

// Returns the widget to show for the class, reusing `current` where it already is the right kind.
// An empty schoolClass means the class is gone and gives the notice; otherwise only title and
// subtitle are set on an existing page, which leaves its tabs untouched.
QWidget* ClassScreen::build(const std::optional<SchoolClass>& schoolClass, QWidget* current)
{
    shown_ = schoolClass;
    if (!schoolClass)
        return current && current->objectName() == QLatin1String("classMissing")
            ? current
            : makeGoneNotice(QStringLiteral("classMissing"), QStringLiteral("Diese Klasse existiert nicht mehr."));
    // ClassPage has no Q_OBJECT, so qobject_cast cannot identify it. The object name set in its
    // constructor stands in for the type check and must stay unique to it among the widgets build
    // returns.
    auto* page
        = current && current->objectName() == QLatin1String("classPage") ? static_cast<ClassPage*>(current) : nullptr;
    if (!page)
        page = static_cast<ClassPage*>(buildScaffold());
    page->setTitle(schoolClass->name);
    page->setSubtitle(QStringLiteral("Schuljahr ") + formatSchoolYear(int(schoolClass->startYear)));
    return page;
}

// Makes the page without the class's name, which build fills in. The order matters: parent first,
// then the actions, then the first tab's content.
QWidget* ClassScreen::buildScaffold()
{
    auto* page = new ClassPage([this](int tab) { return makeTab(tab); });
    // In the window from the start: Qt orders Tab among the actions and the
    // body made below only there (within a lone widget its chain is a ring
    // that is in order whatever its start).
    page->setParent(view_);
    const QColor iconColor = theme::color::text;

    auto* edit = makeButton(QStringLiteral("Bearbeiten"), theme::ButtonKind::outlined, icons::pencil(iconColor));
    edit->setObjectName(QStringLiteral("editClassButton"));
    connect(edit, &QPushButton::clicked, this, [this] {
        // Reads shown_ at the time of the click rather than capturing the class, because the page
        // and its buttons outlive a rename.
        if (shown_)
            editClass(this, state_, *shown_);
    });

    auto* report = makeButton(QStringLiteral("Bericht"), theme::ButtonKind::outlined, icons::report(iconColor));
    report->setObjectName(QStringLiteral("classReportButton"));
    // A std::function converts to false when it holds no target; the click handler tests it again
    // before calling.
    report->setEnabled(bool(openReport_));
    connect(report, &QPushButton::clicked, this, [this] {
        if (shown_ && openReport_)
            openReport_(
                this, {ReportRequest::Kind::classOverview, classId_, 0, {QStringLiteral("Übersicht"), shown_->name}});
    });

    auto* newYear
        = makeButton(QStringLiteral("Neues Schuljahr"), theme::ButtonKind::outlined, icons::calendarPlus(iconColor));
    newYear->setObjectName(QStringLiteral("newSchoolYearButton"));
    connect(newYear, &QPushButton::clicked, this, [this] {
        if (shown_)
            duplicateClass(this, state_, router_, *shown_);
    });

    auto* checkpoints
        = makeButton(QStringLiteral("Sicherungspunkte"), theme::ButtonKind::outlined, icons::history(iconColor));
    checkpoints->setObjectName(QStringLiteral("checkpointsButton"));
    // Needs only the id, which is set even while no class is shown, so there is no check of shown_
    // here.
    connect(checkpoints, &QPushButton::clicked, this, [this] { router_.go(Routes::checkpoints(classId_)); });

    auto* remove = makeIconButton(icons::trash(iconColor), QStringLiteral("Klasse löschen"));
    remove->setObjectName(QStringLiteral("deleteClassButton"));
    connect(remove, &QPushButton::clicked, this, &ClassScreen::deleteClass);

    page->setActions({edit, report, newYear, checkpoints, remove});
    page->showFirstTab();
    return page;
}

// Runs on a tab's first visit, through the callback given to ClassPage. A nullptr, from an unset
// builder or an unknown index, leaves the placeholder in place. The new overview tab gets its
// parent when the page stack takes it in.
QWidget* ClassScreen::makeTab(int tab)
{
    switch (tab) {
    case studentsTab:
        return tabs_.students ? tabs_.students(classId_) : nullptr;
    case subjectsTab:
        return tabs_.subjects ? tabs_.subjects(classId_) : nullptr;
    case overviewTab:
        return new ClassOverviewTab(state_, router_, classId_);
    default:
        return nullptr;
    }
}

// Runs in three steps: ask, remove with an undo on offer, then go to the start page. The later
// steps run from callbacks, so what they need is copied into locals first.
void ClassScreen::deleteClass()
{
    if (!shown_)
        return;
    const auto& l10n = AppLocalizations::of();
    // Fixed before the question is asked: setRoute may change classId_ while the dialog is open,
    // and the class named in the question is the one to remove.
    const std::int64_t classId = classId_;
    QPointer<ClassScreen> screen(this);
    AppState* state = &state_;
    Router* router = &router_;
    const QString notice = l10n.classDeleted(shown_->name);
    const auto question = confirm(this, l10n.deleteClassTitle(shown_->name),
        QStringLiteral("Alle Schüler, Fächer und Noten der Klasse werden gelöscht. Die Klasse kann unter „Gelöschte "
                       "Klassen“ wiederhergestellt werden."),
        l10n.deleteAction(), true);
    whenDone(this, question, [screen, state, router, classId, notice](bool confirmed) {
        // The QPointer turns null once the screen is destroyed, so a confirmation arriving after
        // that removes nothing.
        if (!confirmed || !screen)
            return;
        // The screen goes away as soon as its class is gone; the router
        // outlives it and carries the navigation, the main window the notice.
        // The undo holds the repository itself: should the data be replaced
        // meanwhile, it fails instead of writing into other data.
        const std::shared_ptr<ClassRepository> repository = state->data().services().classRepository;
        const auto deleted = deleteWithUndo(
            screen, notice, [repository, classId] { return repository->remove(classId); },
            [repository](const RemovedRows& rows) { return repository->restoreRemoved(rows); });
        whenDone(router, deleted, [router](const std::optional<RemovedRows>& done) {
            // An empty result means no rows were reported as removed, and the location then stays
            // as it is.
            if (done)
                router->go(Routes::start());
        });
    });
}

} // namespace kladdora
