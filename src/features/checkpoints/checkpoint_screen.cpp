// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/checkpoints/checkpoint_screen.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "features/checkpoints/checkpoint_flows.h"
#include "features/checkpoints/checkpoint_list.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/async_view.h"
#include "ui/widgets/buttons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kladdora {

// Shows the checkpoints of one class and follows its live data. The constructor builds the buttons
// and the body once, and watchClass then binds them to classId_; setRoute repeats the binding when
// the route names another class. One live value supplies the class name for the subtitle and the
// class button, another fills the list inside the AsyncView. watchClass writes to these widgets at
// once, so it has to come last in the constructor.
CheckpointScreen::CheckpointScreen(AppState& state, Router& router, std::int64_t classId, QWidget* parent)
    : ScreenScaffold(QStringLiteral("Sicherungspunkte"), parent)
    , state_(state)
    , router_(router)
    , classId_(classId)
{
    setObjectName(QStringLiteral("checkpointScreen"));

    // Starts without a text; showClass fills in the class name.
    classButton_ = makeButton(QString(), theme::ButtonKind::outlined, icons::arrowLeft(theme::color::text));
    classButton_->setObjectName(QStringLiteral("classButton"));
    classButton_->setToolTip(QStringLiteral("Zur Klasse"));
    // Reads classId_ at the time of the click, so the connection stays right after setRoute
    // changes the class.
    connect(classButton_, &QPushButton::clicked, this, [this] { router_.go(Routes::schoolClass(classId_)); });

    createButton_ = makeButton(QStringLiteral("Sicherungspunkt erstellen"), theme::ButtonKind::primary,
        icons::plus(theme::color::primaryText));
    createButton_->setObjectName(QStringLiteral("createCheckpointButton"));
    connect(createButton_, &QPushButton::clicked, this, [this] { createCheckpoint(this, state_, classId_); });

    addAction(classButton_);
    addAction(createButton_);

    auto* note = new QLabel(
        QStringLiteral("Vor der ersten Änderung pro Sitzung wird automatisch ein Sicherungspunkt angelegt."));
    note->setObjectName(QStringLiteral("automaticNote"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    theme::setTextStyle(note, theme::TextStyle::smallMuted);

    listView_ = new AsyncView;
    listView_->setObjectName(QStringLiteral("checkpointView"));

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(note);
    column->addWidget(listView_, 1);
    setBody(body);

    watchClass();
}

void CheckpointScreen::setRoute(const RouteMatch& route)
{
    const auto id = route.classId();
    // A route without a class id, or with the one already shown, must not rebuild the list and
    // lose its scroll position.
    if (!id || *id == classId_)
        return;
    classId_ = *id;
    watchClass();
}

void CheckpointScreen::watchClass()
{
    // Otherwise the previous class would go on triggering showClass. On the first call there is no
    // connection yet, and disconnecting does nothing.
    QObject::disconnect(classWatch_);
    classWatch_
        = connect(state_.data().schoolClass(classId_), &LiveValueBase::changed, this, &CheckpointScreen::showClass);
    // The signal reports only later changes, so the present value is shown by hand.
    showClass();

    // Another class starts with a fresh list (and scroll position).
    listView_->showLoading();
    listView_->watch(
        state_.data().classCheckpoints(classId_), [this](const QList<CheckpointInfo>& checkpoints, QWidget* current) {
            // `current` is null until a list has been made; after that the same list comes back
            // and is updated in place. The cast holds because this callback returns nothing but a
            // CheckpointList.
            auto* list = static_cast<CheckpointList*>(current);
            if (!list) {
                // The empty title function makes the tiles show their creation time.
                list = new CheckpointList(QStringLiteral("Noch keine Sicherungspunkte."), {}, true);
                connect(list, &CheckpointList::restoreRequested, this,
                    [this](const CheckpointInfo& info) { restoreCheckpoint(this, state_, router_, info); });
                connect(list, &CheckpointList::deleteRequested, this,
                    [this](const CheckpointInfo& info) { deleteCheckpoint(this, state_, info); });
            }
            list->setCheckpoints(checkpoints);
            return list;
        });
}

void CheckpointScreen::showClass()
{
    // Loading, failed or missing: no name.
    const auto& value = state_.data().schoolClass(classId_)->value();
    // Two checks: the value may not have loaded, and a loaded value may still hold no class.
    const QString name = value.hasData() && value.value() ? value.value()->name : QString();
    setSubtitle(name);
    classButton_->setText(name);
    // Without a name the button shows only its icon, so assistive tools get a fixed text instead.
    classButton_->setAccessibleName(name.isEmpty() ? QStringLiteral("Zur Klasse") : name);
}

} // namespace kladdora
