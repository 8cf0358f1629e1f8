// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/toast.h"

#include "ui/theme/theme.h"
#include "ui/widgets/accessible_role.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kladdora {

namespace {

constexpr int kToastWidth = 360; // including the room for the shadow
// Lies inside `kToastWidth`, so the bubble is 360 - 2 * 8 = 344 wide. `place()` takes it off
// `kWindowMargin`, which is thus measured to the bubble; were it the larger of the two, the host
// would reach past the window's edge.
constexpr int kShadowRoom = 8; // transparent margin around the notice for its shadow
constexpr int kWindowMargin = 16; // between the notices and the window's edge
constexpr int kFadeInMs = 150;
constexpr int kFadeOutMs = 200;

// The key by which `find()` recognises an existing host; the constructor must set the same name,
// or each call would build another host.
const char* const kHostName = "kladdoraToastHost";

} // namespace

Toast* showToast(QWidget* context, const QString& text, bool error)
{
    if (!context)
        return nullptr;
    return ToastHost::forWidget(context)->showToast(text, error);
}

Toast* showToastWithAction(
    QWidget* context, const QString& text, const QString& actionText, std::function<void()> action, int lifetimeMs)
{
    if (!context)
        return nullptr;
    ToastHost* host = ToastHost::forWidget(context);
    // A negative lifetime is resolved here, because the host would turn it into the shorter one
    // for plain notices: with the defaults, -1 gives 8000 ms instead of 4000.
    Toast* toast = host->showToast(text, false, lifetimeMs < 0 ? host->actionLifetime() : lifetimeMs);
    toast->setAction(actionText, std::move(action));
    return toast;
}

// --- Toast ---------------------------------------------------------------

Toast::Toast(const QString& text, bool error, int lifetimeMs, QWidget* parent)
    : QWidget(parent)
    , error_(error)
{
    setObjectName(QStringLiteral("toast"));
    setFixedWidth(kToastWidth);
    setCursor(Qt::PointingHandCursor);
    setAccessibleRole(this, QAccessible::AlertMessage);
    setAccessibleName(text);

    auto* bubble = new QFrame(this);
    bubble->setObjectName(QStringLiteral("toastBubble"));
    bubble->setProperty("toast", error ? QStringLiteral("error") : QStringLiteral("primary"));
    auto* shadow = new QGraphicsDropShadowEffect(bubble);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 3);
    shadow->setColor(theme::color::shadow);
    // The shadow sits on the bubble and the opacity on the notice itself, since a widget holds one
    // graphics effect at a time.
    bubble->setGraphicsEffect(shadow);

    label_ = new QLabel(text, bubble);
    label_->setObjectName(QStringLiteral("toastText"));
    // Texts may carry names or error messages; markup in them is shown literally.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);

    auto* close = new QPushButton(QStringLiteral("×"), bubble);
    close->setObjectName(QStringLiteral("toastClose"));
    close->setAccessibleName(QStringLiteral("Meldung schließen"));
    close->setToolTip(QStringLiteral("Meldung schließen"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFocusPolicy(Qt::TabFocus);
    connect(close, &QPushButton::clicked, this, &Toast::dismiss);

    auto* bubbleLayout = new QHBoxLayout(bubble);
    bubbleLayout->setContentsMargins(16, 12, 8, 12);
    bubbleLayout->setSpacing(8);
    bubbleLayout->addWidget(label_, 1);
    bubbleLayout->addWidget(close, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kShadowRoom, kShadowRoom / 2, kShadowRoom, kShadowRoom);
    layout->addWidget(bubble);

    opacity_ = new QGraphicsOpacityEffect(this);
    // Transparent from the start, so the notice does not flash before the animation's first step.
    opacity_->setOpacity(0.0);
    setGraphicsEffect(opacity_);
    auto* fadeIn = new QPropertyAnimation(opacity_, "opacity", this);
    fadeIn->setDuration(kFadeInMs);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    // The animation deletes itself when it ends; the QPointer then turns null, which `dismiss()`
    // checks.
    fade_ = fadeIn;

    lifetime_ = new QTimer(this);
    lifetime_->setSingleShot(true);
    lifetime_->setInterval(std::max(0, lifetimeMs));
    connect(lifetime_, &QTimer::timeout, this, &Toast::dismiss);
    // The clamped interval no longer tells "no lifetime" from zero, so this flag keeps the
    // difference for `leaveEvent()`.
    timed_ = lifetimeMs >= 0;
    if (timed_)
        lifetime_->start();
}

void Toast::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// Calling it again swaps text and action but keeps the one button and its connection, so a press
// still runs a single action.
void Toast::setAction(const QString& actionText, std::function<void()> action)
{
    action_ = std::move(action);
    if (!actionButton_) {
        actionButton_ = new QPushButton(findChild<QFrame*>(QStringLiteral("toastBubble")));
        actionButton_->setObjectName(QStringLiteral("toastAction"));
        actionButton_->setCursor(Qt::PointingHandCursor);
        auto* bubbleLayout = static_cast<QHBoxLayout*>(actionButton_->parentWidget()->layout());
        // Index 1 lies between the text (0) and the close button, which moves on to 2.
        bubbleLayout->insertWidget(1, actionButton_, 0, Qt::AlignVCenter);
        // Before the close button, as it stands.
        QWidget::setTabOrder(actionButton_, findChild<QPushButton*>(QStringLiteral("toastClose")));
        connect(actionButton_, &QPushButton::clicked, this, &Toast::triggerAction);
    }
    actionButton_->setText(actionText);
    actionButton_->setAccessibleName(actionText);
    // A child made after its parent was shown starts hidden, and layouts skip hidden widgets:
    // without this, `place()` would measure the notice without its button.
    actionButton_->show();
    // The button narrows the text, which may need another line now.
    if (auto* host = qobject_cast<ToastHost*>(parentWidget()))
        host->place();
}

// The action is moved to a local first because `dismiss()` clears the member. It runs last, so no
// member is touched after it, whatever it does.
void Toast::triggerAction()
{
    if (!action_ || dismissing_)
        return;
    // Runs once: the notice goes away with the action.
    std::function<void()> action = std::move(action_);
    action_ = nullptr;
    emit actionTriggered();
    dismiss();
    action();
}

QString Toast::text() const
{
    return label_->text();
}

// Timer, close button, click and action all end here. The guard keeps a second call from starting
// another fade, which would emit `dismissed` twice.
void Toast::dismiss()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    // Whatever an action captured (an undo's rows) is not kept past the notice.
    action_ = nullptr;
    if (actionButton_)
        actionButton_->setEnabled(false);
    lifetime_->stop();
    // Both fades drive the same property, so the earlier one has to end first.
    if (fade_)
        fade_->stop();
    auto* fadeOut = new QPropertyAnimation(opacity_, "opacity", this);
    fadeOut->setDuration(kFadeOutMs);
    // Starts from the current value: a notice dismissed at 0.5 during its fade-in fades from 0.5,
    // without jumping to full.
    fadeOut->setStartValue(opacity_->opacity());
    fadeOut->setEndValue(0.0);
    connect(fadeOut, &QPropertyAnimation::finished, this, [this] {
        // Emitted while the notice still exists, so the host can take it out of its layout;
        // deletion waits for the event loop, as this runs inside a signal of the notice's own
        // child.
        emit dismissed(this);
        deleteLater();
    });
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
    fade_ = fadeOut;
}

void Toast::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Resting the pointer on a notice keeps it, so it can be read in peace.
    if (!dismissing_)
        lifetime_->stop();
}

void Toast::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Restarts the whole interval, not the remainder: a 4000 ms notice left after 3900 ms stays
    // another 4000. Without `timed_`, an error notice, whose interval is 0, would vanish as soon
    // as the pointer left.
    if (!dismissing_ && timed_)
        lifetime_->start();
}

void Toast::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the notice before release does not dismiss it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        dismiss();
    QWidget::mouseReleaseEvent(event);
}

// --- ToastHost ---------------------------------------------------------------

QWidget* ToastHost::hostWindow(QWidget* context)
{
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    // `window()` stops at a dialog, so the climb goes on from the dialog's parent: button, dialog,
    // page, main window. A dialog without a parent is its own host window.
    while (QWidget* parent = window->parentWidget())
        window = parent->window();
    return window;
}

ToastHost* ToastHost::find(QWidget* context)
{
    QWidget* window = hostWindow(context);
    if (!window)
        return nullptr;
    return window->findChild<ToastHost*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly);
}

ToastHost* ToastHost::forWidget(QWidget* context)
{
    if (ToastHost* host = find(context))
        return host;
    QWidget* window = hostWindow(context);
    return window ? new ToastHost(window) : nullptr;
}

ToastHost::ToastHost(QWidget* window)
    : QWidget(window)
    , window_(window)
{
    setObjectName(QString::fromLatin1(kHostName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Size is left to `place()` alone.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    window_->installEventFilter(this);
    hide();
}

Toast* ToastHost::showToast(const QString& text, bool error, int lifetimeMs)
{
    // Errors stay until the teacher has seen and closed them.
    auto* toast = new Toast(text, error, error ? -1 : (lifetimeMs < 0 ? lifetimeMs_ : lifetimeMs), this);
    // The notice is deleted only later, so it must leave the layout before `place()` measures;
    // after the last one, `place()` hides the host.
    connect(toast, &Toast::dismissed, this, [this](Toast* gone) {
        layout()->removeWidget(gone);
        gone->hide();
        place();
    });
    layout()->addWidget(toast);

    // Too many at once: the oldest give way.
    QList<Toast*> staying;
    // Notices already fading are left out; counted, they would use up dismissals that do nothing.
    for (Toast* shown : toasts()) {
        if (!shown->isDismissing())
            staying.append(shown);
    }
    // With five staying and a limit of 4, only i = 0 passes (0 + 4 < 5), so the oldest goes, error
    // or not. It keeps its room until its fade ends.
    for (qsizetype i = 0; i + kMaxToasts < staying.size(); ++i)
        staying.at(i)->dismiss();

    toast->show();
    place();
    return toast;
}

QList<Toast*> ToastHost::toasts() const
{
    QList<Toast*> result;
    for (int i = 0; i < layout()->count(); ++i) {
        if (auto* toast = qobject_cast<Toast*>(layout()->itemAt(i)->widget()))
            result.append(toast);
    }
    return result;
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Resize:
            place();
            break;
        // Sent while the child is still being added, so raising waits for the next turn of the
        // event loop; with `this` as context the call is dropped if the host is gone.
        case QEvent::ChildAdded:
            // A later child of the window would cover the notices.
            if (isVisible())
                QTimer::singleShot(0, this, [this] { raise(); });
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToastHost::place()
{
    if (layout()->isEmpty()) {
        hide();
        return;
    }
    // The margin here is 16 - 8 = 8. A window 1000 wide gives width 360 at x = 632; one 300 wide
    // gives 284 at x = 8.
    const int available = window_->width() - 2 * (kWindowMargin - kShadowRoom);
    const int width = std::max(1, std::min(kToastWidth, available));
    layout()->activate();
    // Wrapped text makes the height depend on the width, so the width is settled first.
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : layout()->sizeHint().height();
    const int margin = kWindowMargin - kShadowRoom;
    setGeometry(window_->width() - width - margin, window_->height() - height - margin, width, height);
    show();
    raise();
}

} // namespace kladdora
