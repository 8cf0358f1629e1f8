// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/subjects/exam_row.h"

#include "data/gradebook/gradebook.h"
#include "domain/date_format.h"
#include "l10n/app_localizations.h"
#include "ui/shared/average_format.h"
#include "ui/theme/theme.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kladdora {

namespace {

constexpr int kDateWidth = 90;
constexpr int kGradedWidth = 150;
constexpr int kAverageWidth = 60;

// A small label in an outlined frame with round corners, drawn here: the
// style sheet keeps labels inside cards without borders.
class OutlinedBadge : public QLabel {
public:
    OutlinedBadge(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setContentsMargins(8, 1, 8, 1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        theme::setTextStyle(this, theme::TextStyle::small);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(theme::color::border, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(
                QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::corner::control, theme::corner::control);
        }
        QLabel::paintEvent(event);
    }
};

QLabel* fixedLabel(QWidget* parent, const char* name, int width, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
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

    date_ = fixedLabel(this, "examDate", kDateWidth, Qt::AlignLeft);
    theme::setTextStyle(date_, theme::TextStyle::smallMuted);
    name_ = new ElidedLabel({}, this);
    name_->setObjectName(QStringLiteral("examName"));
    badge_ = new OutlinedBadge(QStringLiteral("Punkte"), this);
    badge_->setObjectName(QStringLiteral("pointsBadge"));
    graded_ = fixedLabel(this, "gradedCount", kGradedWidth, Qt::AlignRight);
    theme::setTextStyle(graded_, theme::TextStyle::smallMuted);
    average_ = fixedLabel(this, "examAverage", kAverageWidth, Qt::AlignRight);
    QFont font = average_->font();
    font.setWeight(QFont::DemiBold);
    average_->setFont(font);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    row->addWidget(date_);
    row->addWidget(name_, 1);
    row->addWidget(badge_);
    row->addWidget(graded_);
    row->addWidget(average_);
    // The button takes every click and hover; its labels only show.
    for (QWidget* label : {static_cast<QWidget*>(date_), static_cast<QWidget*>(name_), static_cast<QWidget*>(badge_),
             static_cast<QWidget*>(graded_), static_cast<QWidget*>(average_)})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    setExam(book, exam);
}

void ExamRow::setExam(const Gradebook& book, const Exam& exam)
{
    examId_ = exam.id;
    const auto& l10n = AppLocalizations::of();
    const ExamStats stats = book.examStats(exam);
    const bool points = exam.mode == GradingMode::points;

    date_->setText(formatDate(exam.date.date()));
    name_->setFullText(exam.name);
    badge_->setVisible(points);
    graded_->setText(l10n.gradedCount(stats.graded(), int(book.participants(exam).size())));
    average_->setText(formatAverage(this, stats.mean));

    // Read out as one item: what the row shows.
    QStringList parts {exam.name, date_->text()};
    if (points)
        parts << badge_->text();
    parts << graded_->text() << l10n.trackAverage(average_->text());
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

QSize ExamRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QPushButton::sizeHint();
}

QSize ExamRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint();
}

} // namespace kladdora
