// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/async_value.h"
#include "data/providers/live_value.h"
#include "testkit/await.h"
#include "testkit/find_child.h"
#include "testkit/qstring_printer.h"
#include "ui/theme/theme.h"
#include "ui/widgets/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace kladdora::testkit {

// A shown main window for the building blocks to live in.
inline std::unique_ptr<QWidget> makeWindow()
{
    theme::apply(*qApp);
    auto window = std::make_unique<QWidget>();
    window->resize(1000, 700);
    window->show();
    return window;
}

// The texts of the notices on `window` (also those fading out).
// Clicks `button` once it is enabled, as a user waits for a greyed-out
// button (a long operation that just ended may hold it for a moment after
// its dialog closed). False when it stays disabled.
inline bool clickWhenEnabled(QAbstractButton* button)
{
    if (!button || !waitUntil([&] { return button->isEnabled(); }))
        return false;
    button->click();
    return true;
}

inline QStringList toastTexts(QWidget* window)
{
    QStringList texts;
    if (ToastHost* host = ToastHost::find(window))
        for (Toast* toast : host->toasts())
            texts << toast->text();
    return texts;
}

inline QList<Toast*> toasts(QWidget* window)
{
    ToastHost* host = ToastHost::find(window);
    return host ? host->toasts() : QList<Toast*> {};
}

// A value the test sets by hand, watched like a live value.
template <typename T> class ManualValue : public LiveValueBase {
public:
    void resubscribe(const Services*) override { }
    const AsyncValue<T>& value() const { return value_; }
    void set(AsyncValue<T> value)
    {
        value_ = std::move(value);
        emit changed();
    }

private:
    AsyncValue<T> value_ = AsyncValue<T>::loading();
};

// The visible dialog of type `Dialog` below `root` (named `name` when one is
// given), once one is shown; null when none appears.
template <typename Dialog> Dialog* shownDialog(QWidget* root, const char* name = nullptr)
{
    Dialog* found = nullptr;
    waitUntil([&] {
        const auto dialogs
            = name ? root->findChildren<Dialog*>(QString::fromLatin1(name)) : root->findChildren<Dialog*>();
        for (Dialog* dialog : dialogs) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace kladdora::testkit
