// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/name_order.h"
#include "testkit/await.h"
#include "testkit/qstring_printer.h"

#include <QFuture>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// Checks the ordering of names on three levels: single texts, persons with last name, first name
// and id, and a whole list sorted on several threads. The helper below reduces a comparison result
// to -1, 0 or 1, so the two table tests depend on its direction and not its size. The list test
// sorts on the calling thread first, then expects tasks running on other threads to produce the
// same sequence.
int sign(int value)
{
    // Each comparison counts as 0 or 1: for 5 this is 1 - 0 = 1, for -3 it is 0 - 1 = -1, and for
    // 0 it is 0.
    return (value > 0) - (value < 0);
}

TEST(NameOrder, ComparesTextsAsAGermanClassList)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Adler", "Adler", 0},
        // Case does not count.
        {"müller", "Müller", 0},
        {"meier", "Müller", -1},
        {"Adams", "meier", -1},
        {"öde", "Ölz", -1},
        // Umlauts sit beside their base letters: after "a", before "b" …
        {"a", "ä", -1},
        {"ä", "b", -1},
        {"Zimmermann", "Özdemir", 1},
        {"Köhler", "Krüger", -1},
        {"Ölz", "Ozean", -1},
        // … and decide only where the letters are the same.
        {"Mull", "Müll", -1},
        {"Müll", "Mulm", -1},
        // "ß" sorts as "ss"; where that is all that differs, after it, as
        // "ä" after "a".
        {"Straub", "Strauß", -1},
        {"Strauß", "Strauz", -1},
        {"Strauß", "Strausz", -1},
        {"Strauss", "Strauß", -1},
        {"STRASSE", "Straße", -1},
        {"Straße", "STRAẞE", 0},
        // Particles are letters like any other: "van der Berg" is under "v".
        {"Berg", "van der Berg", -1},
        {"van der Berg", "Vogel", -1},
        {"van der Berg", "Zimmermann", -1},
        {"Strauß", "van der Berg", -1},
        // A name that begins another comes first.
        {"Berg", "Bergmann", -1},
    };
    for (const auto& c : cases) {
        // The table holds UTF-8 bytes, so umlauts and "ß" must be decoded before they can be
        // compared as letters.
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(sign(compareNameText(a, b)), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, and 0 must stay 0. Sorting relies on this
        // symmetry, and it lets each row cover both directions.
        EXPECT_EQ(sign(compareNameText(b, a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(NameOrder, PersonsByLastNameThenFirstNameThenId)
{
    // Several rows set the later keys against the earlier ones. Adler precedes Köhler although Zoe
    // and id 9 would say otherwise, and Strauss precedes Strauß despite the higher id. The id
    // decides only once both names compare equal: "Lena" and "LENA" do, so 3 against 2 gives 1.
    const struct {
        const char* lastA;
        const char* firstA;
        std::int64_t idA;
        const char* lastB;
        const char* firstB;
        std::int64_t idB;
        int sign;
    } cases[] = {
        {"Adler", "Zoe", 9, "Köhler", "Anna", 1, -1},
        {"Strauß", "Lena", 1, "Strauß", "Jakob", 2, 1},
        {"Strauss", "Lena", 2, "Strauß", "lena", 1, -1},
        {"Strauß", "Lena", 3, "STRAUß", "LENA", 2, 1},
        {"Strauß", "Lena", 3, "Strauß", "Lena", 3, 0},
        {"Ölz", "Ida", 1, "öde", "Zoe", 2, 1},
    };
    for (const auto& c : cases) {
        const QString lastA = QString::fromUtf8(c.lastA), firstA = QString::fromUtf8(c.firstA);
        const QString lastB = QString::fromUtf8(c.lastB), firstB = QString::fromUtf8(c.firstB);
        EXPECT_EQ(sign(comparePersons(lastA, firstA, c.idA, lastB, firstB, c.idB)), c.sign)
            << c.lastA << ", " << c.firstA << " vs " << c.lastB << ", " << c.firstB;
    }
}

struct Person {
    QString lastName;
    QString firstName;
    std::int64_t id;
};

// Takes the list by value, so sorting in place leaves the caller's list as it was and each thread
// works on its own.
QStringList sortedOn(QList<Person> people)
{
    sortByName(people);
    QStringList shown;
    // The id is left out of the text, so the result shows the order of names only.
    for (const Person& p : people)
        shown.append(p.lastName + QStringLiteral(", ") + p.firstName);
    return shown;
}

TEST(NameOrder, SortsAClassTheSameOnEveryThread)
{
    // No two entries share both names, so the ids never decide and the expected order is
    // unambiguous. The two named Strauß are separated by first name, Jakob before Lena, against
    // their order here.
    const QList<Person> people {{QStringLiteral("Zimmermann"), QStringLiteral("Ida"), 1},
        {QStringLiteral("Özdemir"), QStringLiteral("Deniz"), 2},
        {QStringLiteral("van der Berg"), QStringLiteral("Jonas"), 3},
        {QStringLiteral("öde"), QStringLiteral("Emil"), 4}, {QStringLiteral("Strauß"), QStringLiteral("Lena"), 5},
        {QStringLiteral("Adler"), QStringLiteral("Anna"), 6}, {QStringLiteral("Ölz"), QStringLiteral("Frieda"), 7},
        {QStringLiteral("Krüger"), QStringLiteral("Clara"), 8}, {QStringLiteral("Köhler"), QStringLiteral("Ben"), 9},
        {QStringLiteral("Straub"), QStringLiteral("Greta"), 10},
        {QStringLiteral("Strauß"), QStringLiteral("Jakob"), 11}};
    const QStringList expected {QStringLiteral("Adler, Anna"), QStringLiteral("Köhler, Ben"),
        QStringLiteral("Krüger, Clara"), QStringLiteral("öde, Emil"), QStringLiteral("Ölz, Frieda"),
        QStringLiteral("Özdemir, Deniz"), QStringLiteral("Straub, Greta"), QStringLiteral("Strauß, Jakob"),
        QStringLiteral("Strauß, Lena"), QStringLiteral("van der Berg, Jonas"), QStringLiteral("Zimmermann, Ida")};

    EXPECT_EQ(sortedOn(people), expected);
    // Other threads build collators of their own and order alike.
    QList<QFuture<QStringList>> others;
    // The lambda captures its own copy of the list, so no task refers to a local variable of the
    // test.
    for (int i = 0; i < 4; ++i)
        others.append(QtConcurrent::run([people] { return sortedOn(people); }));
    // Waiting starts only after all four tasks have been launched, which gives them the chance to
    // overlap.
    for (QFuture<QStringList>& other : others)
        EXPECT_EQ(await(other), expected);
}

} // namespace
} // namespace kladdora
