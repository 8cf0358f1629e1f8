#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QTimer;

namespace kladdora {

// Shows a short notice in the lower right corner of the window that holds
// `context`; it fades out by itself after a few seconds. `error` gives it the
// destructive (red) look, else it has the primary (dark) look.
//
//   showToast(this, QStringLiteral("Klasse gespeichert"));
//   showToast(this, AppLocalizations::of().errorMessage(message), true);
//
// Works from any widget, also from inside a dialog: notices always appear
// on the program's main window (the outermost window above `context`), so
// they outlive the dialog. Does nothing when `context` is null.
void showToast(QWidget* context, const QString& text, bool error = false);

// One notice. It fades in, stays for the host's lifetime (longer while the
// pointer rests on it), fades out and deletes itself. A click dismisses it.
class Toast : public QWidget {
    Q_OBJECT
public:
    Toast(const QString& text, bool error, int lifetimeMs, QWidget* parent = nullptr);

    QString text() const;
    bool isError() const { return error_; }
    // Whether the notice is fading out (it goes away afterwards).
    bool isDismissing() const { return dismissing_; }

public slots:
    // Fades the notice out now.
    void dismiss();

signals:
    // Emitted just before the notice deletes itself.
    void dismissed(kladdora::Toast* toast);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool error_;
    bool dismissing_ = false;
    QLabel* label_ = nullptr;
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
    static constexpr int kMaxToasts = 4;

    // The host of the main window above `context`, created when missing.
    static ToastHost* forWidget(QWidget* context);
    // The host of the main window above `context`, or null.
    static ToastHost* find(QWidget* context);
    // The outermost window above `context` (past dialogs to their parents).
    static QWidget* hostWindow(QWidget* context);

    Toast* showToast(const QString& text, bool error);
    // The notices still shown (also those fading out), oldest first.
    QList<Toast*> toasts() const;

    // How long a notice stays before it fades out.
    void setLifetime(int milliseconds) { lifetimeMs_ = milliseconds; }
    int lifetime() const { return lifetimeMs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ToastHost(QWidget* window);
    void place();

    QWidget* window_;
    int lifetimeMs_ = kDefaultLifetimeMs;
};

} // namespace kladdora
