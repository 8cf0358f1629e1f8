// SPDX-License-Identifier: GPL-3.0-or-later
#include "testkit/accessibility_audit.h"
#include "testkit/await.h"
#include "testkit/qstring_printer.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kladdora {
namespace {

using namespace kladdora::testkit;

// A small form that passes the audit: a decorative picture, a named input
// and a button, in reading order. Each case adds one fault below them.
std::unique_ptr<QWidget> cleanWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Probe"));
    // The layout is installed on the window, and addWidget reparents the widgets created below
    // without a parent, so the returned pointer frees the whole form.
    auto* layout = new QVBoxLayout(window.get());
    QPixmap picture(24, 24);
    picture.fill(Qt::gray);
    auto* decoration = new QLabel;
    decoration->setObjectName(QStringLiteral("decoration"));
    decoration->setPixmap(picture);
    layout->addWidget(decoration);
    auto* input = new QLineEdit;
    // A line edit has no caption that could serve as its name, so one is set here. The button
    // needs none because its text takes that part.
    input->setAccessibleName(QStringLiteral("Name"));
    layout->addWidget(input);
    layout->addWidget(new QPushButton(QStringLiteral("Speichern")));
    return window;
}

// Shows `window` and waits until its layout has placed the widgets one
// below the other: the audit reads where they stand.
bool showLaidOut(QWidget* window)
{
    window->show();
    QLayout* layout = window->layout();
    // Compares the last item with the first, so the window needs at least two: a single item can't
    // start below its own bottom edge. A false result means the wait ended without the column
    // being laid out, and callers assert on it.
    return waitUntil(
        [&] { return layout->itemAt(layout->count() - 1)->geometry().top() > layout->itemAt(0)->geometry().bottom(); });
}

// `fault` becomes the suffix of the test name, so it must be unique and made of characters
// GoogleTest accepts there. `add` changes the clean window before it is shown.
struct FaultCase {
    const char* fault;
    std::function<void(QWidget*)> add;
    QString expected; // a part of the one finding
};

// The parameterised tests register as Faults/AccessibilityAuditTest. The plain TESTs of the same
// name therefore form a suite of their own and don't clash with this fixture class.
class AccessibilityAuditTest : public testing::TestWithParam<FaultCase> { };

TEST(AccessibilityAuditTest, CleanWindowPasses)
{
    const auto window = cleanWindow();
    ASSERT_TRUE(showLaidOut(window.get()));
    EXPECT_EQ(auditAccessibility(window.get()), QStringList {});

    // A picture beside text is shown to assistive technology as a graphic
    // without a name: nothing to announce.
    QAccessibleInterface* decoration
        = QAccessible::queryAccessibleInterface(window->findChild<QLabel*>(QStringLiteral("decoration")));
    ASSERT_NE(decoration, nullptr);
    EXPECT_EQ(decoration->role(), QAccessible::Graphic);
    EXPECT_EQ(decoration->text(QAccessible::Name), QString());
}

TEST_P(AccessibilityAuditTest, FindsTheFault)
{
    const auto window = cleanWindow();
    // The fault goes in before the window is shown, so the wait for the layout covers the added
    // widget too.
    GetParam().add(window.get());
    ASSERT_TRUE(showLaidOut(window.get()));
    const QStringList findings = auditAccessibility(window.get());
    // Exactly one finding proves that the fault doesn't set off other rules as well. It is an
    // ASSERT because front() below needs a non-empty list.
    ASSERT_EQ(findings.size(), 1) << findings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(findings.front().contains(GetParam().expected)) << findings.front().toStdString();
    EXPECT_TRUE(findings.front().startsWith(QStringLiteral("QWidget „Probe“: "))) << findings.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, AccessibilityAuditTest,
    testing::Values(FaultCase {"NamelessButton",
                        [](QWidget* w) {
                            // No text and no accessible name. The object name doesn't count as a
                            // name; it merely identifies the button in the finding.
                            auto* button = new QPushButton;
                            button->setObjectName(QStringLiteral("mystery"));
                            w->layout()->addWidget(button);
                        },
                        QStringLiteral("operable element without a name: Button QPushButton mystery")},
        FaultCase {"IdenticalRowButtons",
            [](QWidget* w) {
                // The buttons have no object names, so the finding tells them apart by the row
                // widget that holds them: rowLea and rowTim.
                for (const char* row : {"rowLea", "rowTim"}) {
                    auto* line = new QWidget;
                    line->setObjectName(QLatin1String(row));
                    (new QVBoxLayout(line))->addWidget(new QPushButton(QStringLiteral("Bearbeiten")));
                    w->layout()->addWidget(line);
                }
            },
            QStringLiteral("2 elements share the name Button „Bearbeiten“: QPushButton rowLea; QPushButton rowTim")},
        FaultCase {"TabKeptByTextEdit",
            [](QWidget* w) {
                // A plain text edit takes Tab as input by default. It gets an accessible name so
                // that the Tab rule alone reports it.
                auto* text = new QPlainTextEdit;
                text->setObjectName(QStringLiteral("notes"));
                text->setAccessibleName(QStringLiteral("Notizen"));
                w->layout()->addWidget(text);
            },
            QStringLiteral("Tab cannot leave QPlainTextEdit notes")},
        FaultCase {"ClickableLabelWithoutFocus",
            [](QWidget* w) {
                // The pointing hand marks the label as something to click, while a plain QLabel
                // takes no keyboard focus. Its text already gives it a name.
                auto* label = new QLabel(QStringLiteral("Mehr anzeigen"));
                label->setObjectName(QStringLiteral("more"));
                label->setCursor(Qt::PointingHandCursor);
                w->layout()->addWidget(label);
            },
            QStringLiteral("not reachable with the keyboard: StaticText QLabel more")},
        FaultCase {"TabOrderAgainstReading",
            [](QWidget* w) {
                // Made last, shown first: Qt appends it to the Tab chain.
                auto* late = new QPushButton(QStringLiteral("Zurück"));
                // Position 1 puts the button between picture and input, but the Tab chain runs
                // input, Speichern, late. The last step therefore jumps upwards, which is the
                // finding. Speichern has no object name, so it appears as a bare QPushButton.
                late->setObjectName(QStringLiteral("late"));
                static_cast<QVBoxLayout*>(w->layout())->insertWidget(1, late);
            },
            QStringLiteral("Tab goes against reading order from QPushButton to QPushButton late")}),
    [](const auto& info) { return std::string(info.param.fault); });

TEST(AccessibilityAuditTest, AnAllowanceSilencesItsRuleOnly)
{
    const auto window = cleanWindow();
    auto* label = new QLabel(QStringLiteral("Mehr anzeigen"));
    label->setObjectName(QStringLiteral("more"));
    label->setCursor(Qt::PointingHandCursor);
    window->layout()->addWidget(label);
    ASSERT_TRUE(showLaidOut(window.get()));

    // An allowance ties one rule to one object name and carries a reason. Here it matches the
    // label's single finding, so the list becomes empty.
    const AuditAllowance reachedElsewhere {AuditAllowance::Rule::unreachable, QStringLiteral("more"),
        QStringLiteral("the button beside it does the same")};
    EXPECT_EQ(auditAccessibility(window.get(), {reachedElsewhere}), QStringList {});
    // Same widget, different rule: the unreachable finding must remain.
    const AuditAllowance otherRule {AuditAllowance::Rule::unnamed, QStringLiteral("more"), QStringLiteral("-")};
    EXPECT_EQ(auditAccessibility(window.get(), {otherRule}).size(), 1);
}

} // namespace
} // namespace kladdora
