// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/await.h"
#include "testkit/widget_helpers.h"
#include "ui/shared/preset_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

using testkit::child;

// Drives the preset dialog through child widgets looked up by object name, so renaming an input,
// button or error label breaks these tests. Starting contents are read from dialogs built directly
// and left unshown. Validation and confirmation go through askPreset(), which opens a dialog under
// the fixture's window and hands back a future. That future must stay open while the form is
// rejected, and ends with a result on confirm or with nullopt on cancel.
QLineEdit* percentInput(QWidget* dialog, int grade)
{
    return child<QLineEdit>(dialog, QStringLiteral("presetPercent%1").arg(grade).toLatin1().constData());
}

QStringList percentTexts(QWidget* dialog)
{
    QStringList texts;
    for (int grade = 1; grade <= 5; ++grade)
        texts << percentInput(dialog, grade)->text();
    return texts;
}

TEST(BoundPercentTest, TenthsOfAPercentWithADecimalComma)
{
    // Bounds are rounded to a tenth of a percent, and a zero decimal is dropped. 13.0 / 30 is
    // 43.33 percent and gives "43,3"; 0.9996 is 99.96 percent, rounds up to 100.0 and reads "100".
    // The last two rows sit on either side of the rounding step: 0.04 percent becomes "0", 0.05
    // percent becomes "0,1".
    const struct {
        double bound;
        QString text;
    } cases[] = {
        {0.92, QStringLiteral("92")},
        {0.925, QStringLiteral("92,5")},
        {0.5, QStringLiteral("50")},
        {1.0, QStringLiteral("100")},
        {13.0 / 30, QStringLiteral("43,3")},
        {0.9996, QStringLiteral("100")},
        {0.0004, QStringLiteral("0")},
        {0.0005, QStringLiteral("0,1")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBoundPercent(c.bound), c.text) << c.bound;
}

class PresetDialogTest : public testing::Test {
protected:
    // Polls until a PresetDialog exists below the window, since the lambda stores what it finds in
    // `dialog` as a side effect. Returns null when no dialog appears or when it never becomes
    // active, so callers assert on the result before they touch it.
    PresetDialog* openDialog()
    {
        PresetDialog* dialog = nullptr;
        waitUntil([&] { return (dialog = window->findChild<PresetDialog*>()) != nullptr; });
        if (!dialog)
            return nullptr;
        // QApplication::focusWidget() reports only widgets of the active window, so the focus
        // checks need the dialog to be active first.
        QApplication::setActiveWindow(dialog);
        return QTest::qWaitForWindowActive(dialog) ? dialog : nullptr;
    }

    // Fills the form and presses Enter in the last percentage.
    static void fillAndConfirm(PresetDialog* dialog, const QString& name, const std::array<QString, 5>& percents)
    {
        child<QLineEdit>(dialog, "presetName")->setText(name);
        // Grades count from 1 and the array from 0: percents[0] goes into presetPercent1,
        // percents[4] into presetPercent5.
        for (int grade = 1; grade <= 5; ++grade)
            percentInput(dialog, grade)->setText(percents[grade - 1]);
        QTest::keyClick(percentInput(dialog, 5), Qt::Key_Return);
    }

    std::unique_ptr<QWidget> window = testkit::makeWindow();
};

TEST_F(PresetDialogTest, StartsFromThePresetElseTheGivenBoundsElseTheStandardKey)
{
    // The third case passes this preset together with `given`, and the expected "95" rather than
    // "92,5" shows that the preset wins over the start bounds.
    DistributionPreset strict;
    strict.id = 3;
    strict.name = QStringLiteral("Streng");
    strict.bounds = {0.95, 0.85, 0.7, 0.55, 0.4};
    const Bounds given {0.925, 0.8, 0.675, 0.5, 0.255};
    const struct {
        std::optional<DistributionPreset> preset;
        std::optional<Bounds> startBounds;
        QString title;
        QString confirm;
        QString name;
        QStringList percents;
    } cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("Neue Vorlage"), QStringLiteral("Anlegen"), QString(),
            {"92", "81", "67", "50", "30"}},
        {std::nullopt, given, QStringLiteral("Neue Vorlage"), QStringLiteral("Anlegen"), QString(),
            {"92,5", "80", "67,5", "50", "25,5"}},
        {strict, given, QStringLiteral("Vorlage bearbeiten"), QStringLiteral("Speichern"), QStringLiteral("Streng"),
            {"95", "85", "70", "55", "40"}},
    };
    for (const auto& c : cases) {
        // Built on the stack and never shown, so no future or event loop is involved; only the
        // initial contents are looked at.
        PresetDialog dialog(c.preset, c.startBounds);
        EXPECT_EQ(dialog.title(), c.title);
        EXPECT_EQ(child<QPushButton>(&dialog, "confirmButton")->text(), c.confirm);
        EXPECT_EQ(child<QPushButton>(&dialog, "cancelButton")->text(), QStringLiteral("Abbrechen"));
        EXPECT_EQ(child<QLineEdit>(&dialog, "presetName")->text(), c.name);
        EXPECT_EQ(percentTexts(&dialog), c.percents);
        EXPECT_EQ(percentInput(&dialog, 3)->accessibleName(), QStringLiteral("Note 3 ab Prozent"));
        // isVisible() would be false for any child of an unshown dialog. isVisibleTo() asks
        // whether the label would appear if the dialog were shown, so it does catch an error label
        // that starts out visible.
        EXPECT_FALSE(child<QLabel>(&dialog, "presetError")->isVisibleTo(&dialog));
        EXPECT_LE(dialog.sizeHint().width(), 420);
    }
}

TEST_F(PresetDialogTest, TheNameIsCheckedBeforeTheBounds)
{
    const QString nameRequired = QStringLiteral("Bitte einen Namen eingeben.");
    const QString badBounds
        = QStringLiteral("Die Grenzen müssen zwischen 0 und 100 % liegen und von Note 1 bis 5 fallen.");
    // The first row has two faults, an empty name and a bound of 0, and expects the name message,
    // which fixes the order of the checks. A name of blanks counts as empty. The other rows each
    // break one bound: 0 and 101 are out of range, 85 rises above the 81 before it, a second 81
    // does not fall, and a negative number, a word and an empty field are refused too.
    const struct {
        QString name;
        std::array<QString, 5> percents;
        QString error;
    } cases[] = {
        {QString(), {"0", "81", "67", "50", "30"}, nameRequired},
        {QStringLiteral("   "), {"92", "81", "67", "50", "30"}, nameRequired},
        {QStringLiteral("Streng"), {"0", "81", "67", "50", "30"}, badBounds},
        {QStringLiteral("Streng"), {"101", "81", "67", "50", "30"}, badBounds},
        {QStringLiteral("Streng"), {"92", "81", "85", "50", "30"}, badBounds},
        {QStringLiteral("Streng"), {"92", "81", "81", "50", "30"}, badBounds},
        {QStringLiteral("Streng"), {"92", "81", "67", "50", "-30"}, badBounds},
        {QStringLiteral("Streng"), {"92", "acht", "67", "50", "30"}, badBounds},
        {QStringLiteral("Streng"), {"92", "81", "67", "50", ""}, badBounds},
    };
    for (const auto& c : cases) {
        auto answer = askPreset(window.get(), std::nullopt, std::nullopt);
        PresetDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        fillAndConfirm(dialog, c.name, c.percents);
        auto* error = child<QLabel>(dialog, "presetError");
        // Only labels a failure with the form that caused it, such as "Streng|92 81 85 50 30".
        const QString form = c.name + QLatin1Char('|') + QStringList(c.percents.begin(), c.percents.end()).join(u' ');
        EXPECT_TRUE(dialog->isVisible()) << qPrintable(form);
        EXPECT_TRUE(error->isVisible()) << qPrintable(form);
        EXPECT_EQ(error->text(), c.error) << qPrintable(form);
        // A rejected form must not answer the caller: the future stays open until the cancel
        // button ends it with nullopt.
        EXPECT_FALSE(answer.isFinished());
        child<QPushButton>(dialog, "cancelButton")->click();
        EXPECT_EQ(await(answer), std::nullopt);
        // The next round searches the same window for a PresetDialog, so one left over from this
        // round could be picked up in its place.
        settle();
    }
}

TEST_F(PresetDialogTest, ConfirmsTheTrimmedNameAndTheFractions)
{
    auto answer = askPreset(window.get(), std::nullopt, std::nullopt);
    PresetDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto* name = child<QLineEdit>(dialog, "presetName");
    EXPECT_EQ(QApplication::focusWidget(), name);

    // First without a name: the dialog stays; then with one it closes.
    QTest::keyClick(percentInput(dialog, 2), Qt::Key_Return);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), name);
    // Three spellings besides the plain number are accepted: a decimal comma with a percent sign,
    // surrounding blanks, and a decimal point. "92,5 %" becomes 0.925 and "67.5" becomes 0.675,
    // while the name loses its outer blanks.
    fillAndConfirm(dialog, QStringLiteral("  Klausur  "), {"92,5 %", " 80 ", "67.5", "50", "25"});
    EXPECT_EQ(await(answer), (PresetFormResult {QStringLiteral("Klausur"), {0.925, 0.8, 0.675, 0.5, 0.25}}));
}

} // namespace
} // namespace kladdora
