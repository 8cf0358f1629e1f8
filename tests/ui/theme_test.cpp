#include "ui/theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kladdora {
namespace {

// Every one-line field has the same height, so rows of a form line up.
TEST(Theme, OneLineFieldsShareTheirHeight)
{
    theme::apply(*qApp);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* line = new QLineEdit(QStringLiteral("Text"));
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("2025/26"));
    auto* spin = new QSpinBox;
    auto* date = new QDateEdit;
    date->setCalendarPopup(true);
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(combo), static_cast<QWidget*>(spin),
             static_cast<QWidget*>(date)})
        layout->addWidget(field);
    form.show();
    QCoreApplication::processEvents();

    EXPECT_GE(line->height(), 36);
    EXPECT_EQ(combo->height(), line->height());
    EXPECT_EQ(spin->height(), line->height());
    EXPECT_EQ(date->height(), line->height());
}

TEST(Theme, ApplyingTwiceChangesNothing)
{
    theme::apply(*qApp);
    QStyle* style = QApplication::style();
    const QString sheet = qApp->styleSheet();
    theme::apply(*qApp);
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(qApp->styleSheet(), sheet);
    EXPECT_FALSE(sheet.isEmpty());
}

} // namespace
} // namespace kladdora
