// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QPushButton;
class QLabel;
class QPropertyAnimation;
class QTimer;

namespace kladdora {

// One notice. It fades in, stays for its lifetime (longer while the pointer
// rests on it; for ever when the lifetime is negative), fades out and deletes
// itself. A click on it or on its close button dismisses it.
class Toast : public QWidget {
    Q_OBJECT
public:
    Toast(const QString& text, bool error, int lifetimeMs, QWidget* parent = nullptr);

    QString text() const;
    bool isError() const { return error_; }
    // Gives the notice a button that runs `action` once and dismisses it.
    // The notice owns the action, so that what it holds goes with the notice;
    // `actionTriggered` tells anyone else.
    void setAction(const QString& actionText, std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(action_); }
    // Presses the action button (no-op without an action or once dismissing).
    void triggerAction();
    // Whether the notice is fading out (it goes away afterwards).
    bool isDismissing() const { return dismissing_; }

public slots:
    // Fades the notice out now.
    void dismiss();

signals:
    // The action button was pressed (before the action runs).
    void actionTriggered();
    // Emitted just before the notice deletes itself.
    void dismissed(kladdora::Toast* toast);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Announces the notice to assistive technology as it appears.
    void showEvent(QShowEvent* event) override;

private:
    bool error_;
    bool dismissing_ = false;
    bool timed_ = true;
    QLabel* label_ = nullptr;
    QPushButton* actionButton_ = nullptr;
    std::function<void()> action_;
    QTimer* lifetime_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QPointer<QPropertyAnimation> fade_;
};

// The stack of notices of one window, created on first use. Newest at the
// bottom; at most `kMaxToasts` at a time (the oldest gives way).
class ToastHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultLifetimeMs = 4000;
    // How long a notice with an action (an undo) stays.
    static constexpr int kActionLifetimeMs = 8000;
    static constexpr int kMaxToasts = 4;

    // The host of the main window above `context`, created when missing.
    static ToastHost* forWidget(QWidget* context);
    // The host of the main window above `context`, or null.
    static ToastHost* find(QWidget* context);
    // The outermost window above `context` (past dialogs to their parents).
    static QWidget* hostWindow(QWidget* context);

    // An error notice stays until dismissed; a success notice lives for
    // `lifetimeMs`, the host's lifetime when negative.
    Toast* showToast(const QString& text, bool error, int lifetimeMs = -1);
    // The notices still shown (also those fading out), oldest first.
    QList<Toast*> toasts() const;

    // How long a success notice stays before it fades out.
    void setLifetime(int milliseconds) { lifetimeMs_ = milliseconds; }
    int lifetime() const { return lifetimeMs_; }
    // How long a notice with an action stays when no lifetime is given.
    void setActionLifetime(int milliseconds) { actionLifetimeMs_ = milliseconds; }
    int actionLifetime() const { return actionLifetimeMs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Toast;
    explicit ToastHost(QWidget* window);
    void place();

    QWidget* window_;
    int lifetimeMs_ = kDefaultLifetimeMs;
    int actionLifetimeMs_ = kActionLifetimeMs;
};

// Shows a short notice in the lower right corner of the window that holds
// `context`. A success notice fades out by itself after a few seconds; an
// error notice (`error`: the destructive, red look) stays until the teacher
// closes it, so a failure cannot pass unseen.
//
//   showToast(this, QStringLiteral("Klasse gespeichert"));
//   showToast(this, errorText(std::current_exception()), true);
//
// Works from any widget, also from inside a dialog: notices always appear
// on the program's main window (the outermost window above `context`), so
// they outlive the dialog. Does nothing (and returns null) when `context` is
// null.
Toast* showToast(QWidget* context, const QString& text, bool error = false);

// A success notice with one button (say "Rückgängig") that stays for
// `lifetimeMs` (the host's action lifetime when negative; longer while the
// pointer rests on it). Pressing the button runs `action` once and closes the
// notice. `action` and everything it captured are released when the notice
// goes away, pressed or not.
Toast* showToastWithAction(QWidget* context, const QString& text, const QString& actionText,
    std::function<void()> action, int lifetimeMs = -1);

} // namespace kladdora
