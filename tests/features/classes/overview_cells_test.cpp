// SPDX-License-Identifier: GPL-3.0-or-later
#include "classes/overview_class.h"
#include "features/classes/grade_cell_delegate.h"
#include "features/classes/overview_model.h"
#include "features/classes/student_name_delegate.h"
#include "testkit/qstring_printer.h"
#include "ui/theme/theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <functional>

namespace kladdora {
namespace {

using Origin = OverviewModel::GradeOrigin;

// A cell painted by `delegate` on its own, onto a transparent image.
QImage paintCell(const QStyledItemDelegate& delegate, const QModelIndex& index, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled;
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

// Whether some pixel of the rows [top, bottom) is drawn (at least half
// covered) in a colour within a small distance of `color`. On a transparent
// image, the edges of glyphs keep their colour and only lose opacity.
bool hasColor(const QImage& image, int top, int bottom, const QColor& color)
{
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = qUnpremultiply(image.pixel(x, y));
            if (qAlpha(p) >= 128 && std::abs(qRed(p) - color.red()) <= 12 && std::abs(qGreen(p) - color.green()) <= 12
                && std::abs(qBlue(p) - color.blue()) <= 12)
                return true;
        }
    }
    return false;
}

class OverviewCellsTest : public testing::Test {
protected:
    testkit::OverviewClass school;
};

TEST_F(OverviewCellsTest, GradeColourShowsWhereTheGradeComesFromAndTheAverageIsMuted)
{
    theme::apply(*qApp);
    const auto mathe = school.subject("Mathematik");
    const auto abel = school.student("Kai", "Abel");
    const auto brandt = school.student("Lou", "Brandt");
    const auto cohen = school.student("Mia", "Cohen");
    school.student("Ole", "Dahl");
    const auto exam = school.exam(mathe, QDate(2024, 10, 1));
    school.grade(exam, abel, "2");
    school.termGrade(abel, mathe, Term::finalTerm, 2); // equal to the suggestion
    school.grade(exam, brandt, "3");
    school.termGrade(brandt, mathe, Term::finalTerm, 1); // differs
    school.grade(exam, cohen, "4"); // the suggestion only
    OverviewModel model;
    model.setGradebook(school.gradebook());

    const QColor text = theme::color::text, muted = theme::color::mutedText, red = theme::color::destructive;
    const struct {
        int row;
        Origin origin;
        QColor grade;
        QList<QColor> absent; // colours the grade line must not show
    } cases[] = {
        {0, Origin::explicitlySet, text, {red}},
        {1, Origin::overridden, red, {text}},
        {2, Origin::suggested, muted, {text, red}},
        {3, Origin::none, muted, {text, red}},
    };
    GradeCellDelegate delegate;
    const QSize size(104, 48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QModelIndex index = model.index(c.row, 1);
        ASSERT_EQ(index.data(OverviewModel::GradeOriginRole).value<Origin>(), c.origin);
        const QImage cell = paintCell(delegate, index, size);
        // The upper half holds the grade, the lower half the average.
        EXPECT_TRUE(hasColor(cell, 0, size.height() / 2, c.grade));
        for (const QColor& other : c.absent)
            EXPECT_FALSE(hasColor(cell, 0, size.height() / 2, other));
        EXPECT_TRUE(hasColor(cell, size.height() / 2, size.height() - 1, muted));
        EXPECT_FALSE(hasColor(cell, size.height() / 2, size.height() - 1, text));
        // The line between rows along the bottom edge.
        EXPECT_EQ(cell.pixelColor(size.width() / 2, size.height() - 1), theme::color::border);
    }
    // Without grades both lines show a dash: the same muted ink above and below.
    EXPECT_EQ(model.index(3, 1).data().toString(), "–");
    EXPECT_EQ(model.index(3, 1).data(OverviewModel::AverageTextRole).toString(), "–");
}

TEST_F(OverviewCellsTest, NameCellDimsTheAvatarOfADeactivatedStudent)
{
    theme::apply(*qApp);
    school.student("Kai", "Abel");
    const auto brandt = school.student("Lou", "Brandt");
    school.deactivate(brandt);
    OverviewModel model;
    model.setGradebook(school.gradebook());

    StudentNameDelegate delegate;
    const QSize size(240, 48);
    const QImage active = paintCell(delegate, model.index(0, 0), size);
    const QImage inactive = paintCell(delegate, model.index(1, 0), size);
    // The avatar's centre: 12 units in, 28 units wide, centred above the row line.
    const QPoint centre(12 + 14, (48 - 1) / 2);
    EXPECT_EQ(qAlpha(active.pixel(centre)), 255);
    EXPECT_NEAR(qAlpha(inactive.pixel(centre)), 0.45 * 255, 3);
    // The name follows in the text colour, whatever the state.
    EXPECT_TRUE(hasColor(active, 0, 47, theme::color::text));
    EXPECT_TRUE(hasColor(inactive, 0, 47, theme::color::text));
}

} // namespace
} // namespace kladdora
