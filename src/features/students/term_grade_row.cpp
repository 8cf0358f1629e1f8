// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/students/term_grade_row.h"

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/shared/average_format.h"
#include "ui/theme/icons.h"
#include "ui/theme/painted_text.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/selection_box.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStylePainter>

namespace kladdora {

namespace {

// Shows one term grade of a student in a subject and lets the user set or reset it.
// TermGradeRow::present() takes the stored grade, the suggestion and the override flag from the
// gradebook, keeps them and passes them to TermGradeBox, which shows the stored grade or else the
// suggestion. Choosing a grade and pressing reset both lead to store(), with a number or with
// none. A write leaves the kept values alone, so a failed one can put the box back to them.
constexpr int kBoxWidth = 110;
constexpr int kResetWidth = 36;

} // namespace

TermGradeBox::TermGradeBox(QWidget* parent)
    : SelectionBox(parent)
{
    setObjectName(QStringLiteral("termGradeBox"));
    setFixedWidth(theme::scaled(kBoxWidth));
    // The grade is both the text and the item's data, and its index is one less: grade 3 sits at
    // index 2. setGrades() relies on this order, the row's handler on the data.
    for (int grade = 1; grade <= 6; ++grade)
        addItem(QString::number(grade), grade);
    setPlaceholderText(QStringLiteral("–"));
    // Adding the first item to an empty combo box selects it; without this a new box would stand
    // at grade 1.
    setCurrentIndex(-1);
}

// A stored grade goes before the suggestion: stored 2 with suggested 3 selects index 1. With
// neither, or with a value outside 1 to 6, nothing is selected.
void TermGradeBox::setGrades(std::optional<int> explicitGrade, std::optional<int> suggested, bool overridden)
{
    explicit_ = explicitGrade;
    suggested_ = suggested;
    overridden_ = overridden;
    const std::optional<int> shown = explicitGrade ? explicitGrade : suggested;
    {
        // The selection only follows the data here, so it must not be announced as a change.
        const QSignalBlocker block(this);
        setCurrentIndex(shown && *shown >= 1 && *shown <= 6 ? *shown - 1 : -1);
    }
    // The index alone does not tell whether the look changed: when a suggested 2 becomes a stored
    // 2 it stays at 1, yet the text goes from "2 (Vorschlag)" to "2".
    update();
}

QString TermGradeBox::shownText() const
{
    if (explicit_)
        return QString::number(*explicit_);
    if (suggested_)
        return QString::number(*suggested_) + QStringLiteral(" (Vorschlag)");
    return QStringLiteral("–");
}

void TermGradeBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = shownText();
    QColor color = theme::color::text;
    if (isSuggestion() || (!explicit_ && !suggested_))
        color = theme::color::mutedText;
    else if (overridden_)
        color = theme::color::destructive;
    option.palette.setColor(QPalette::ButtonText, color);
    option.palette.setColor(QPalette::Text, color);
    // Draws the frame and the arrow only; in Qt's styles the label of a combo box is a separate
    // element, so the text can follow by hand below.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    QFont shownFont = font();
    if (overridden_)
        shownFont.setWeight(QFont::DemiBold);
    // "2 (Vorschlag)" has to fit the narrow selection.
    if (isSuggestion())
        shownFont.setPixelSize(theme::scaled(12));
    painter.setFont(shownFont);
    painter.setPen(color);
    // The label drawn by hand: a little closer to the edges than the
    // style's, so that "2 (Vorschlag)" fits the narrow selection.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Four pixels more on each side: a field 80 wide gives the text 88 before it is cut.
    const QRect room = field.adjusted(-4, 0, 4, 0);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(shownFont).elidedText(option.currentText, Qt::ElideRight, room.width()));
}

TermGradeRow::TermGradeRow(AppState& state, std::int64_t classId, Term term, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , classId_(classId)
    , term_(term)
{
    setObjectName(term == Term::midterm ? QStringLiteral("midtermRow") : QStringLiteral("finalTermRow"));
    // The title and the average are painted in the room the stretch keeps
    // on the left.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    setMinimumHeight(QFontMetrics(theme::textFont(theme::TextStyle::body)).height()
        + QFontMetrics(theme::textFont(theme::TextStyle::smallMuted)).height());

    box_ = new TermGradeBox(this);
    box_->setAccessibleName(title());
    layout->addWidget(box_);
    // `activated` comes from the user's choice and not from setCurrentIndex(), so present() cannot
    // set off a write. It also comes when the current item is chosen again, which lets the user
    // turn a suggested grade into a stored one.
    connect(box_, &QComboBox::activated, this, [this](int index) { store(box_->itemData(index).toInt()); });

    // Has neither icon nor tip yet; present() sets them once there is a stored grade to reset.
    reset_ = makeIconButton(QIcon(), QString());
    reset_->setParent(this);
    reset_->setObjectName(QStringLiteral("resetTermGradeButton"));
    reset_->setFixedWidth(kResetWidth);
    connect(reset_, &QPushButton::clicked, this, [this] { store(std::nullopt); });
    layout->addWidget(reset_);
    // The button's place stays when it is hidden, so the selections of all
    // rows line up.
    QSizePolicy keep = reset_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    reset_->setSizePolicy(keep);
}

QString TermGradeRow::title() const
{
    return term_ == Term::midterm ? QStringLiteral("Halbjahresnote") : QStringLiteral("Jahresnote");
}

QStringList TermGradeRow::shownTexts() const
{
    return {title(), average_};
}

void TermGradeRow::present(const Gradebook& book, const Student& student, const Subject& subject)
{
    studentId_ = student.id;
    subjectId_ = subject.id;
    const QString average
        = QStringLiteral("Durchschnitt ") + formatAverage(this, book.subjectAverage(student, subject, term_));
    if (average != average_) {
        average_ = average;
        update();
    }
    // No stored grade is a null pointer and becomes an empty optional, so that the suggestion
    // shows.
    const TermGrade* stored = book.termGrade(student, subject, term_);
    const std::optional<int> explicitGrade = stored ? std::optional<int>(int(stored->grade)) : std::nullopt;
    const bool overridden = book.isOverridden(student, subject, term_);
    // Kept beside the box's own copy because store() needs them after a failed write.
    explicit_ = explicitGrade;
    suggested_ = book.suggestedTermGrade(student, subject, term_);
    overridden_ = overridden;
    box_->setGrades(explicit_, suggested_, overridden_);
    // Every subject card has these two selections: the name says whose, the
    // description reads the average painted beside it.
    box_->setAccessibleName(title() + QLatin1Char(' ') + subject.name);
    box_->setAccessibleDescription(average_);

    // Only a stored grade can be reset; a suggestion has nothing to take back.
    reset_->setVisible(explicitGrade.has_value());
    // The icon and the tip depend on the override flag alone, so they are made anew only when it
    // differs from the one last shown.
    if (explicitGrade && resetOverridden_ != overridden) {
        resetOverridden_ = overridden;
        const QString tip
            = overridden ? QStringLiteral("Abweichend vom Vorschlag") : QStringLiteral("Auf Vorschlag zurücksetzen");
        reset_->setIcon(overridden ? icons::alert(theme::color::destructive) : icons::restore(theme::color::text));
        reset_->setToolTip(tip);
    }
    // Outside the block above, as the subject's name can change while the flag does not; the tip
    // is then the one set earlier.
    if (explicitGrade)
        reset_->setAccessibleName(title() + QLatin1Char(' ') + subject.name + QStringLiteral(": ") + reset_->toolTip());
}

void TermGradeRow::paintEvent(QPaintEvent*)
{
    // Title above average, left of the selection, as two labels would
    // stand: each its line's height and half of what height is left over.
    const QFont body = theme::textFont(theme::TextStyle::body);
    const QFont small = theme::textFont(theme::TextStyle::smallMuted);
    const int titleHeight = QFontMetrics(body).height();
    const int averageHeight = QFontMetrics(small).height();
    // The painted room ends one layout spacing before the selection: with the box at 182 it is 174
    // wide.
    const int width = std::max(0, box_->geometry().left() - layout()->spacing());
    // In a row 46 high with lines of 20 and 16, 10 are spare: the title gets 20 + 5 = 25 and the
    // average the remaining 21, starting at 25. An odd pixel goes to the average.
    const int spare = std::max(0, height() - titleHeight - averageHeight);
    const QRect title(0, 0, width, titleHeight + spare / 2);
    const QRect average(0, title.bottom() + 1, width, height() - title.height());
    QPainter painter(this);
    painter.setFont(body);
    painter.setPen(theme::textColor(theme::TextStyle::body));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, this->title());
    painter.setFont(small);
    painter.setPen(theme::textColor(theme::TextStyle::smallMuted));
    painter.drawText(average, Qt::AlignLeft | Qt::AlignVCenter, average_);
}

// Writes for the student and subject of the last present(), which therefore has to come first. An
// empty `grade` is handed on as an empty value: that is the reset.
void TermGradeRow::store(std::optional<int> grade)
{
    auto& exams = *state_.data().services().examRepository;
    const std::optional<std::int64_t> value = grade ? std::optional<std::int64_t>(*grade) : std::nullopt;
    const auto done
        = runGuarded(this, [&] { return exams.setTermGrade(classId_, studentId_, subjectId_, term_, value); });
    // A failed write leaves the selection showing what is stored.
    whenDone(this, done, [this](bool written) {
        // The user's choice has already moved the selection, so after a failure the kept values
        // are set again. After a success nothing is done here; the next present() brings the new
        // state.
        if (!written)
            box_->setGrades(explicit_, suggested_, overridden_);
    });
}

} // namespace kladdora
