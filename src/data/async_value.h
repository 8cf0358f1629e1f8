// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace kladdora {

// The state of a value that arrives asynchronously: still loading, failed
// (with the error and its message), or there.
template <typename T> class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.data_ = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error, QString message)
    {
        AsyncValue v;
        v.error_ = std::move(error);
        v.message_ = std::move(message);
        v.failed_ = true;
        return v;
    }

    bool isLoading() const { return !failed_ && !data_; }
    bool hasError() const { return failed_; }
    bool hasData() const { return data_.has_value(); }
    const T& value() const { return *data_; }
    const T* valueOrNull() const { return data_ ? &*data_ : nullptr; }
    std::exception_ptr errorObject() const { return error_; }
    const QString& errorMessage() const { return message_; }

private:
    std::optional<T> data_;
    std::exception_ptr error_;
    QString message_;
    bool failed_ = false;
};

// The developer message of an exception (its what() text).
QString errorMessage(std::exception_ptr error);

} // namespace kladdora
