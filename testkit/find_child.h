#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>

namespace kladdora::testing {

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

} // namespace kladdora::testing
