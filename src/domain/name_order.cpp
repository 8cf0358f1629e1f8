// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/name_order.h"

#include <QCollator>
#include <QLocale>

namespace kladdora {

namespace {

// Building a collator opens an ICU collation, which costs far more than a
// comparison; and one collator must not be used by two threads at once. So
// each thread (the UI thread, a database worker) keeps its own.
const QCollator& collator()
{
    thread_local const QCollator german = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return german;
}

} // namespace

int compareNameText(QStringView a, QStringView b)
{
    return collator().compare(a, b);
}

int comparePersons(
    QStringView lastA, QStringView firstA, std::int64_t idA, QStringView lastB, QStringView firstB, std::int64_t idB)
{
    if (const int c = compareNameText(lastA, lastB); c != 0)
        return c;
    if (const int c = compareNameText(firstA, firstB); c != 0)
        return c;
    return idA < idB ? -1 : idA > idB ? 1 : 0;
}

} // namespace kladdora
