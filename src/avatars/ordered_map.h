// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace kladdora::avatars {

// A read-mostly map from name to value that keeps insertion order and finds
// names in constant time. Putting an existing name replaces its value and
// keeps its place.
template <typename T> class OrderedMap {
public:
    using Entry = std::pair<QString, T>;

    void insert(const QString& name, T value)
    {
        if (auto found = m_index.constFind(name); found != m_index.constEnd()) {
            m_entries[static_cast<std::size_t>(*found)].second = std::move(value);
            return;
        }
        m_index.insert(name, static_cast<qsizetype>(m_entries.size()));
        m_entries.emplace_back(name, std::move(value));
    }

    const T* find(const QString& name) const
    {
        auto found = m_index.constFind(name);
        return found == m_index.constEnd() ? nullptr : &m_entries[static_cast<std::size_t>(*found)].second;
    }

    bool contains(const QString& name) const { return m_index.contains(name); }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    QStringList keys() const
    {
        QStringList names;
        names.reserve(size());
        for (const Entry& entry : m_entries)
            names << entry.first;
        return names;
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace kladdora::avatars
