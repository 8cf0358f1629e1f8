// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/async_value.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QVBoxLayout;

namespace kladdora {

// Shows one asynchronous value the same way on every screen:
//
//   loading  a centred progress bar, 160 px wide
//   error    centred, the German sentence for the error (errorText)
//   data     the widget the builder makes for the data
//
// Watching a live value (anything with `value()` returning AsyncValue<T> and
// a `changed()` signal, such as LiveValue<T>):
//
//   auto* view = new AsyncView;
//   view->watch(app.data().classes(), [](const QList<SchoolClass>& classes) {
//       return new ClassList(classes);
//   });
//
// The builder runs again for every new value and its widget replaces the
// previous one. A builder that wants to keep its widget (scroll position,
// focus) takes the current widget as a second argument — null the first
// time and after a loading or error state — updates it and returns it:
//
//   view->watch(value, [](const Gradebook& book, QWidget* current) {
//       auto* table = current ? static_cast<GradeTable*>(current) : new GradeTable;
//       table->setGradebook(book);
//       return table;
//   });
//
// A builder that returns null leaves the area empty.
class AsyncView : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, error, data };

    explicit AsyncView(QWidget* parent = nullptr);

    // Shows `value` once (no watching).
    template <typename T, typename Builder> void setValue(const AsyncValue<T>& value, Builder&& builder)
    {
        if (value.hasError()) {
            showError(value.errorObject()
                    ? value.errorObject()
                    : std::make_exception_ptr(std::runtime_error(value.errorMessage().toStdString())));
            return;
        }
        if (!value.hasData()) {
            showLoading();
            return;
        }
        QWidget* current = state_ == State::data ? content_.data() : nullptr;
        if constexpr (std::is_invocable_v<Builder&, const T&, QWidget*>)
            showData(builder(value.value(), current));
        else
            showData(builder(value.value()));
    }

    // Follows `source` until it or this view goes away, or another source is
    // watched; shows its current value at once.
    template <typename Source, typename Builder> void watch(Source* source, Builder builder)
    {
        QObject::disconnect(watch_);
        auto update = [this, source, builder = std::move(builder)]() mutable { setValue(source->value(), builder); };
        watch_ = connect(source, &Source::changed, this, update);
        update();
    }
    // Stops following the watched source; the view keeps what it shows.
    void unwatch();

    // The three views, for screens that track their state themselves.
    void showLoading();
    // The sentence for `error`; its detail goes to the log.
    void showError(std::exception_ptr error);
    // An error worded by the caller, shown as it is.
    void showErrorText(const QString& text);
    // Shows `content` (this view takes it over); the previous data widget is
    // deleted unless it is `content` itself.
    void showData(QWidget* content);

    State state() const { return state_; }
    // The data widget while the state is Data, else null.
    QWidget* content() const;
    // The shown error text while the state is error.
    QString errorText() const;

private:
    void replace(QWidget* widget);

    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> current_;
    QPointer<QWidget> content_;
    State state_ = State::loading;
    QString errorText_;
    QMetaObject::Connection watch_;
};

} // namespace kladdora
