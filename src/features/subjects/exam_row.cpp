// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/exam_row.h"

#include "data/gradebook/gradebook.h"
#include "domain/date_format.h"
#include "l10n/app_localizations.h"
#include "ui/shared/average_format.h"
#include "ui/theme/painted_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/cut_text_tip.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace kladdora {

namespace {

// Shows one exam as a single button that draws its own columns instead of using a label for each.
// `setExam` turns the exam and its statistics into finished strings, and everything after that
// works from those strings, so changed data stays unseen until `setExam` runs again. `partsIn` is
// the one place that divides the row: painting and the tool tip both ask it, so the tip judges the
// name by the width it is drawn in. The size hints add up the same constants and must change along
// with it.
constexpr int kDateWidth = 90;
constexpr int kGradedWidth = 150;
constexpr int kAverageWidth = 60;
constexpr QMargins kMargins {12, 6, 12, 6};
constexpr int kSpacing = 12;
// Inside the badge's outline.
constexpr QMargins kBadgeMargins {8, 1, 8, 1};

QString pointsText()
{
    return QStringLiteral("Punkte");
}

} // namespace

ExamRow::ExamRow(const Gradebook& book, const Exam& exam, QWidget* parent)
    : QPushButton(parent)
    , examId_(exam.id)
{
    setObjectName(QStringLiteral("examRow"));
    theme::setKind(this, theme::ButtonKind::ghost);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setExam(book, exam);
}

void ExamRow::setExam(const Gradebook& book, const Exam& exam)
{
    examId_ = exam.id;
    const auto& l10n = AppLocalizations::of();
    const ExamStats stats = book.examStats(exam);

    const QString name = exam.name;
    const bool points = exam.mode == GradingMode::points;
    // Only the name and the badge enter `sizeHint`. A new date, count or average falls in a column
    // of fixed width and needs a repaint, not a new layout.
    const bool resized = name != name_ || points != points_;
    date_ = formatDate(exam.date.date());
    name_ = name;
    points_ = points;
    graded_ = l10n.gradedCount(stats.graded(), int(book.participants(exam).size()));
    average_ = formatAverage(this, stats.mean);
    if (resized)
        updateGeometry();
    // Runs after `name_` and `points_` are stored, since the tip compares the name with the space
    // that the badge leaves for it.
    updateToolTip();
    update();

    // Read out as one item: what the row shows.
    QStringList parts {name_, date_};
    if (points_)
        parts << pointsText();
    parts << graded_ << l10n.trackAverage(average_);
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

QStringList ExamRow::shownTexts() const
{
    QStringList texts {date_, name_};
    if (points_)
        texts << pointsText();
    texts << graded_ << average_;
    return texts;
}

// The labels' fonts, not the button's (the style sheet gives buttons a
// heavier weight).
QFont ExamRow::bodyFont()
{
    return theme::textFont(theme::TextStyle::body);
}

QFont ExamRow::smallFont()
{
    return theme::textFont(theme::TextStyle::small);
}

QSize ExamRow::badgeSize() const
{
    const QFontMetrics metrics(smallFont());
    return {metrics.horizontalAdvance(pointsText()) + kBadgeMargins.left() + kBadgeMargins.right(),
        metrics.height() + kBadgeMargins.top() + kBadgeMargins.bottom()};
}

// Places the columns from both edges inwards. In a row 600 wide the contents span x 12 to 587: the
// date takes 12 to 101, the average starts at 528 and the count at 366. Without a badge the name
// runs from 114 up to 354, which is 240 wide; a badge 60 wide would leave it 168.
ExamRow::Parts ExamRow::partsIn(const QRect& contents) const
{
    // A row of fixed columns around the name, which takes what is left.
    Parts parts;
    parts.date = QRect(contents.left(), contents.top(), kDateWidth, contents.height());
    // `QRect::right()` is the last pixel inside the rectangle, left + width - 1, so the + 1 makes
    // the column end flush with the contents.
    parts.average = QRect(contents.right() - kAverageWidth + 1, contents.top(), kAverageWidth, contents.height());
    parts.graded
        = QRect(parts.average.left() - kSpacing - kGradedWidth, contents.top(), kGradedWidth, contents.height());
    int nameEnd = parts.graded.left() - kSpacing;
    if (points_) {
        const QSize badge = badgeSize();
        parts.badge
            = QRect(QPoint(nameEnd - badge.width(), contents.top() + (contents.height() - badge.height()) / 2), badge);
        nameEnd = parts.badge.left() - kSpacing;
    }
    const int nameStart = parts.date.right() + 1 + kSpacing;
    // In a row too narrow for the fixed columns the difference turns negative; the name then gets
    // width 0 instead of an inverted rectangle.
    parts.name = QRect(nameStart, contents.top(), std::max(0, nameEnd - nameStart), contents.height());
    return parts;
}

void ExamRow::paintEvent(QPaintEvent* event)
{
    // The button's own look first: its hover and pressed background, its
    // focus ring.
    QPushButton::paintEvent(event);

    const Parts parts = partsIn(rect().marginsRemoved(kMargins));
    const QFont body = bodyFont();
    const QFont small = smallFont();
    QPainter painter(this);

    painter.setFont(small);
    painter.setPen(theme::textColor(theme::TextStyle::smallMuted));
    painter.drawText(parts.date, Qt::AlignLeft | Qt::AlignVCenter, date_);
    painter.drawText(parts.graded, Qt::AlignRight | Qt::AlignVCenter, graded_);

    if (points_) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme::color::border, 1));
        painter.setBrush(Qt::NoBrush);
        // A stroke one pixel wide is centred on its path. Moving the path in by half a pixel puts
        // the stroke on whole pixels inside the badge, so it stays sharp under antialiasing.
        painter.drawRoundedRect(
            QRectF(parts.badge).adjusted(0.5, 0.5, -0.5, -0.5), theme::corner::control, theme::corner::control);
        painter.restore();
        // `restore` brought back the muted pen of the date and count, so the badge text sets its
        // own colour. The small font is still active.
        painter.setPen(theme::color::text);
        painter.drawText(parts.badge.marginsRemoved(kBadgeMargins), Qt::AlignCenter, pointsText());
    }

    painter.setFont(body);
    painter.setPen(theme::textColor(theme::TextStyle::body));
    const QString name = QFontMetrics(body).elidedText(name_, Qt::ElideRight, parts.name.width());
    painter.drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter, name);

    QFont strong = body;
    strong.setWeight(QFont::DemiBold);
    painter.setFont(strong);
    painter.drawText(parts.average, Qt::AlignRight | Qt::AlignVCenter, average_);
}

void ExamRow::keyPressEvent(QKeyEvent* event)
{
    // Only an unmodified press counts as a click; with a modifier the key goes to the base class.
    // `click()` emits the same signals as the mouse does and has no effect on a disabled button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ExamRow::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // A new width changes the name's column, and with it whether the name is cut.
    updateToolTip();
}

void ExamRow::updateToolTip()
{
    // The whole name where the row cuts it.
    setToolTipWhereCut(this, name_, bodyFont(), partsIn(rect().marginsRemoved(kMargins)).name.width());
}

QSize ExamRow::sizeHint() const
{
    const QFontMetrics body(bodyFont());
    const QFontMetrics small(smallFont());
    // The fixed parts add up to 360, so the full name fits from 360 plus its own width on, plus
    // the badge and one more gap for an exam in points.
    int width = kMargins.left() + kDateWidth + kSpacing + body.horizontalAdvance(name_) + kSpacing + kGradedWidth
        + kSpacing + kAverageWidth + kMargins.right();
    int height = std::max(body.height(), small.height());
    if (points_) {
        const QSize badge = badgeSize();
        width += badge.width() + kSpacing;
        height = std::max(height, badge.height());
    }
    return {width, height + kMargins.top() + kMargins.bottom()};
}

QSize ExamRow::minimumSizeHint() const
{
    QSize size = sizeHint();
    // Only the name gives way.
    size.setWidth(size.width() - QFontMetrics(bodyFont()).horizontalAdvance(name_));
    return size;
}

} // namespace kladdora
