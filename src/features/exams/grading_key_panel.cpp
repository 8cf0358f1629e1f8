// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/grading_key_panel.h"

#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/number_text.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/shared/preset_dialog.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/commit_field.h"
#include "ui/widgets/selection_box.h"
#include "ui/widgets/toast.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kladdora {

namespace {

// Edits an exam's grading key in place and shows an accepted change before the stored exam
// reflects it. A committed field or a chosen preset is turned into a complete key based on
// currentKey() and handed to apply(), which validates it, makes it pending_ and starts the write.
// While pending_ is set, the fields show it and further edits build on it. writeFinished() and
// setExam() together decide when the panel goes back to the key in exam_. showKey() compares with
// shown_ so that fields are only rewritten when the key really changes.
constexpr int kTotalFieldWidth = 96;
// Two bounds closer than this are the same bound.
constexpr double kBoundTolerance = 1e-9;

QLabel* smallMuted(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    theme::setTextStyle(label, theme::TextStyle::smallMuted);
    return label;
}

// The sizes are compared first because std::equal reads as many elements from b as a has. The
// tolerance absorbs rounding in the fractions: 0.1 + 0.2 and 0.3 differ in their last bits but
// count as the same bound.
bool sameBounds(std::span<const double> a, std::span<const double> b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
        return std::abs(x - y) <= kBoundTolerance;
    });
}

} // namespace

GradingKeyPanel::GradingKeyPanel(AppState& state, const Exam& exam, QWidget* parent)
    : QFrame(parent)
    , state_(state)
    , exam_(exam)
{
    setObjectName(QStringLiteral("gradingKeyPanel"));
    theme::makeCard(this);
    // Every child is made with its parent, so each is styled once: adding a
    // parentless widget later styles it again.

    auto* title = new QLabel(QStringLiteral("Notenschlüssel"), this);
    theme::setTextStyle(title, theme::TextStyle::title);

    total_ = new CommitField(QString(), {}, this);
    connect(total_, &CommitField::committed, this, &GradingKeyPanel::commitTotal);
    total_->setObjectName(QStringLiteral("totalPointsField"));
    total_->setAccessibleName(QStringLiteral("Gesamtpunkte"));
    total_->setFixedWidth(theme::scaled(kTotalFieldWidth));
    auto* totalLabel = new QLabel(QStringLiteral("Gesamtpunkte"), this);
    totalLabel->setBuddy(total_);
    auto* totalRow = new QHBoxLayout;
    totalRow->setContentsMargins(0, 0, 0, 0);
    totalRow->addWidget(totalLabel);
    totalRow->addStretch(1);
    totalRow->addWidget(total_);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(smallMuted(QStringLiteral("ab %"), this), 0, 1);
    grid->addWidget(smallMuted(QStringLiteral("ab Punkte"), this), 0, 2);
    // Row 0 holds the headings, so a grade's row number is the grade itself, while its place in
    // the arrays is grade - 1. The lambdas capture the grade by value, since the loop variable is
    // gone when a field commits.
    for (int grade = 1; grade <= 5; ++grade) {
        auto* percent = new CommitField(QString(), QStringLiteral("%"), this);
        connect(
            percent, &CommitField::committed, this, [this, grade](const QString& text) { commitPercent(grade, text); });
        percent->setObjectName(QStringLiteral("percentField%1").arg(grade));
        percent->setAccessibleName(QStringLiteral("Note %1 ab Prozent").arg(grade));
        percents_[grade - 1] = percent;

        auto* points = new CommitField(QString(), {}, this);
        connect(points, &CommitField::committed, this,
            [this, grade](const QString& text) { commitMinPoints(grade, text); });
        points->setObjectName(QStringLiteral("minPointsField%1").arg(grade));
        points->setAccessibleName(QStringLiteral("Note %1 ab Punkten").arg(grade));
        minPoints_[grade - 1] = points;

        auto* label = new QLabel(QStringLiteral("Note %1").arg(grade), this);
        label->setBuddy(percent);
        grid->addWidget(label, grade, 0);
        grid->addWidget(percent, grade, 1);
        grid->addWidget(points, grade, 2);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    gradeSix_ = smallMuted(QString(), this);
    gradeSix_->setObjectName(QStringLiteral("gradeSixLine"));

    invalid_ = new QLabel(invalidKeyText(), this);
    invalid_->setObjectName(QStringLiteral("keyInvalidMessage"));
    invalid_->setWordWrap(true);
    theme::setTextStyle(invalid_, theme::TextStyle::small);
    theme::setDestructive(invalid_);
    invalid_->setVisible(false);

    // Not a choice that stays: the closed box always invites, and a chosen
    // preset is applied at once.
    presetSelection_ = new SelectionBox(this);
    presetSelection_->setObjectName(QStringLiteral("presetSelection"));
    presetSelection_->setPlaceholderText(QStringLiteral("Vorlage anwenden"));
    presetSelection_->setAccessibleName(QStringLiteral("Vorlage anwenden"));
    presetSelection_->setCursor(Qt::PointingHandCursor);
    presetSelection_->setVisible(false);
    connect(presetSelection_, &QComboBox::activated, this, &GradingKeyPanel::applyPreset);

    savePreset_ = makeButton(
        QStringLiteral("Als Vorlage speichern"), theme::ButtonKind::ghost, icons::bookmark(theme::color::text), this);
    savePreset_->setObjectName(QStringLiteral("savePresetButton"));
    savePreset_->setProperty("compact", true);
    connect(savePreset_, &QPushButton::clicked, this, &GradingKeyPanel::saveAsPreset);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addSpacing(14);
    layout->addLayout(totalRow);
    layout->addSpacing(12);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(gradeSix_);
    layout->addSpacing(4);
    layout->addWidget(invalid_);
    layout->addSpacing(8);
    layout->addWidget(presetSelection_);
    layout->addSpacing(4);
    layout->addWidget(savePreset_);

    // Row by row: the percentage, then the points of each grade.
    QWidget* previous = total_;
    // The resulting chain is total, percent 1, points 1, percent 2, points 2 and so on to points
    // 5, then the preset box and the save button. Each call links only one pair, so `previous` has
    // to move along with every field.
    for (std::size_t k = 0; k < percents_.size(); ++k) {
        for (QWidget* next : {static_cast<QWidget*>(percents_[k]), static_cast<QWidget*>(minPoints_[k])}) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
    setTabOrder(previous, presetSelection_);
    setTabOrder(presetSelection_, savePreset_);

    // Needs all the fields above to exist, as it fills every one of them.
    showKey();
    connect(state_.data().presets(), &LiveValueBase::changed, this, &GradingKeyPanel::followPresets);
    // The signal reports later changes only, so presets that are already loaded are taken over
    // here.
    followPresets();
}

QString GradingKeyPanel::invalidKeyText()
{
    return QStringLiteral("Ungültiger Notenschlüssel: Gesamtpunkte in halben Punkten, Grenzen zwischen 0 und 100 % "
                          "und von Note 1 bis 5 fallend.");
}

// Called for any change of the class's data, so the exam may arrive with its old key while a write
// is still running. In that case pending_ stays and the fields do not jump back. The order
// matters: exam_ is replaced before storedKeyIs() compares against it, and pending_ is settled
// before showKey() asks for the current key.
void GradingKeyPanel::setExam(const Exam& exam)
{
    if (exam.id != exam_.id) {
        // Another exam starts afresh: its key shows and the message goes.
        pending_.reset();
        // Forgetting the shown key forces a refill even when both exams have equal keys, so text
        // rejected for the previous exam does not stay in a field.
        shown_.reset();
        setKeyInvalid(false);
    }
    exam_ = exam;
    // The stored exam has caught up with the write, or the write is done and
    // this is the state after it.
    if (pending_ && (pending_->finished || storedKeyIs(pending_->key)))
        pending_.reset();
    showKey();
}

// Starts from the defaults of Key, a total of 0 and the standard bounds, and overwrites what the
// exam really has. The size check also keeps the copy from running past the five places of the
// array.
GradingKeyPanel::Key GradingKeyPanel::currentKey() const
{
    if (pending_)
        return pending_->key;
    Key key;
    key.total = exam_.totalPoints.value_or(0);
    // A stored key always has five bounds; anything else shows the standard key.
    if (exam_.bounds && exam_.bounds->size() == 5)
        std::copy(exam_.bounds->begin(), exam_.bounds->end(), key.bounds.begin());
    return key;
}

// Totals are compared exactly, which works because half points have an exact binary form. An exam
// without a total or without bounds never matches, even when the key equals the defaults shown for
// it, so applying the standard key to such an exam still writes it.
bool GradingKeyPanel::storedKeyIs(const Key& key) const
{
    return exam_.totalPoints && *exam_.totalPoints == key.total && exam_.bounds
        && sameBounds(*exam_.bounds, key.bounds);
}

// A pending key takes precedence over the stored one. With 20 points stored and 24 pending,
// entering 20 again is a real change and has to be written, although the stored exam still says
// 20.
bool GradingKeyPanel::isCurrent(const Key& key) const
{
    if (pending_)
        return pending_->key.total == key.total && sameBounds(pending_->key.bounds, key.bounds);
    return storedKeyIs(key);
}

// The bounds are kept as fractions, so a new total leaves the percentages alone and changes the
// points derived from them. Text that cannot be read ends here without touching the key.
void GradingKeyPanel::commitTotal(const QString& text)
{
    const auto total = parsePoints(text);
    if (!total) {
        setKeyInvalid(true);
        return;
    }
    apply(*total, currentKey().bounds);
}

void GradingKeyPanel::commitPercent(int grade, const QString& text)
{
    const auto fraction = parsePercent(text);
    if (!fraction) {
        setKeyInvalid(true);
        return;
    }
    Key key = currentKey();
    // Replaces a single bound; whether it still fits its neighbours is checked for the whole key
    // in apply().
    key.bounds[grade - 1] = *fraction;
    apply(key.total, key.bounds);
}

// Points are not stored as such: they are converted to a bound of the current total, and the
// percentage follows from that.
void GradingKeyPanel::commitMinPoints(int grade, const QString& text)
{
    const Key key = currentKey();
    const auto points = parsePoints(text);
    // The value must be above 0 and no higher than the total. With a total of 0 no number meets
    // both conditions, so every input is refused until a total is set.
    if (!points || !(*points > 0) || *points > key.total) {
        setKeyInvalid(true);
        return;
    }
    apply(key.total, Distribution {key.total, key.bounds}.withMinPoints(grade, *points));
}

// The index fits presets_ because followPresets() fills the list and the box in the same order.
// Resetting the box does not call this method again, since activated is emitted for a user's
// choice and not for setCurrentIndex().
void GradingKeyPanel::applyPreset(int index)
{
    presetSelection_->setCurrentIndex(-1);
    if (index < 0 || index >= presets_.size())
        return;
    const QString notice = QStringLiteral("Vorlage „%1“ angewendet").arg(presets_[index].name);
    apply(currentKey().total, presets_[index].bounds, notice);
}

void GradingKeyPanel::apply(double total, std::span<const double> bounds, const QString& notice)
{
    // validate() returns something that tests true for a problem. On a refusal neither pending_
    // nor the fields change, so a write already on its way goes on undisturbed.
    if (Distribution::validate(bounds, total)) {
        setKeyInvalid(true);
        return;
    }
    setKeyInvalid(false);
    Key key;
    key.total = total;
    // The key gets its own copy of the bounds, because the span may point into presets_, which
    // followPresets() can replace while the write is running.
    std::copy(bounds.begin(), bounds.end(), key.bounds.begin());
    if (isCurrent(key)) {
        // Nothing to write, yet the key is what was asked for.
        if (!notice.isEmpty())
            showToast(this, notice);
        return;
    }

    // The new id makes the results of earlier writes count as outdated. pending_ is set before the
    // write starts, so the fields and any further commit already see the new key.
    const quint64 id = ++lastWrite_;
    pending_ = PendingWrite {id, key, false};
    showKey();
    // The exam's id and the key are captured by value: a later setExam() or commit cannot redirect
    // this write to another exam or alter what it stores.
    auto written = runGuarded(
        this,
        [this, examId = exam_.id, key] {
            return state_.data().services().examRepository->setDistribution(
                examId, QList<double>(key.bounds.begin(), key.bounds.end()), key.total);
        },
        notice);
    whenDone(this, written, [this, id](bool done) { writeFinished(id, done); });
}

// Success only marks the write as finished. Dropping pending_ here would bring back the old key
// from exam_ until the new state arrives; the next setExam() drops it instead. If setExam() has
// already seen the new key, there is nothing left to do. With writes 1 and 2 under way, the result
// of 1 is ignored, even a failure.
void GradingKeyPanel::writeFinished(quint64 id, bool written)
{
    // A later write has taken over; it carries this one's changes as well.
    if (!pending_ || pending_->id != id)
        return;
    if (written) {
        pending_->finished = true;
        return;
    }
    // Nothing was stored: back to the stored key.
    pending_.reset();
    showKey();
}

void GradingKeyPanel::setKeyInvalid(bool invalid)
{
    invalid_->setVisible(invalid);
}

// Rewrites all fields together, because a change of the total or of one bound also affects the
// derived points. Keys are compared exactly here, so a tiny difference merely causes one more
// refresh.
void GradingKeyPanel::showKey()
{
    const Key key = currentKey();
    // Unchanged: leave the fields alone, so a rejected text stays until the
    // key changes.
    if (shown_ == key)
        return;
    shown_ = key;

    const Distribution distribution {key.total, key.bounds};
    total_->setValue(formatPoints(key.total));
    for (int grade = 1; grade <= 5; ++grade) {
        percents_[grade - 1]->setValue(formatBoundPercent(key.bounds[grade - 1]));
        minPoints_[grade - 1]->setValue(formatPoints(distribution.minPoints(grade)));
    }
    // Grade 6 has no bound of its own: it covers everything below the minimum for grade 5. With 20
    // points and 30 % for grade 5 the line reads "< 6".
    gradeSix_->setText(QStringLiteral("Note 6: < ") + formatPoints(distribution.minPoints(5)));
}

void GradingKeyPanel::followPresets()
{
    const auto& value = state_.data().presets()->value();
    // Without data the list is empty, which also hides the box below.
    presets_ = value.hasData() ? value.value() : QList<DistributionPreset> {};
    // Clearing and filling can move the current index; the blocker keeps these steps from being
    // reported, and the index is set back to -1 afterwards.
    const QSignalBlocker blocker(presetSelection_);
    presetSelection_->clear();
    for (const DistributionPreset& preset : std::as_const(presets_))
        presetSelection_->addItem(preset.name);
    presetSelection_->setCurrentIndex(-1);
    presetSelection_->setVisible(!presets_.isEmpty());
}

// The dialog starts from the current key, so a change still being written is included. Only the
// bounds are handed over, not the total, and a cancelled dialog writes nothing.
void GradingKeyPanel::saveAsPreset()
{
    whenDone(this, askPreset(this, std::nullopt, currentKey().bounds),
        [this](const std::optional<PresetFormResult>& result) {
            if (!result)
                return;
            runGuarded(
                this,
                [this, name = result->name, bounds = result->bounds] {
                    return state_.data().services().presetRepository->create(
                        name, QList<double>(bounds.begin(), bounds.end()));
                },
                QStringLiteral("Vorlage gespeichert"));
        });
}

} // namespace kladdora
