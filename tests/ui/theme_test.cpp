#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/elided_label.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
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

// An icon button keeps its square in a row of small text, once styled; its
// icon fades when the button is disabled, as a ghost button has no other
// way to show it.
TEST(Theme, IconButtonsStaySquareAndFadeWhenDisabled)
{
    theme::apply(*qApp);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* label = new QLabel(QStringLiteral("Schriftlich"));
    theme::setTextStyle(label, theme::TextStyle::smallMuted);
    QPushButton* button = makeIconButton(icons::pencil(theme::color::text), QStringLiteral("Bearbeiten"));
    layout->addWidget(label);
    layout->addWidget(button);
    row.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->size(), QSize(36, 36));

    const auto alphaSum = [&](QIcon::Mode mode) {
        const QImage image = button->icon().pixmap(QSize(16, 16), mode).toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    EXPECT_LT(alphaSum(QIcon::Disabled), alphaSum(QIcon::Normal) * 6 / 10);
}

// A label shown at the width it asks for shows its whole text.
TEST(Theme, ElidedLabelAtItsOwnWidthKeepsItsText)
{
    theme::apply(*qApp);
    for (const QString& text :
        {QStringLiteral("Mündlich"), QStringLiteral("Schriftlich"), QStringLiteral("Referate")}) {
        ElidedLabel label(text);
        label.resize(label.sizeHint());
        label.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(label.isElided()) << qPrintable(text);
    }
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
