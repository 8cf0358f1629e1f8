// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace kladdora::testkit {

// The child of `parent` (at any depth) of type T named `name`. Throws when
// there is none, so a test fails with the name instead of crashing.
template <typename T> T* child(const QObject* parent, const char* name)
{
    T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no child named ") + name);
    return found;
}

template <typename T, typename W> T* child(const std::unique_ptr<W>& parent, const char* name)
{
    return child<T>(parent.get(), name);
}

// The children of `parent` of type T named `name` (any name when empty) that
// are not hidden below it, top to bottom; widgets of a list that was
// replaced and waits to be deleted are hidden and left out.
template <typename T> QList<T*> shownTopToBottom(const QWidget* parent, const QString& name = {})
{
    QList<T*> shown = parent->findChildren<T*>(name);
    shown.removeIf([parent](T* widget) { return !widget->isVisibleTo(parent); });
    std::stable_sort(shown.begin(), shown.end(),
        [parent](T* a, T* b) { return a->mapTo(parent, QPoint()).y() < b->mapTo(parent, QPoint()).y(); });
    return shown;
}

} // namespace kladdora::testkit
