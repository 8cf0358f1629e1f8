// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/entry_row.h"

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "data/repositories/exam_repository.h"
#include "domain/number_text.h"
#include "features/exams/result_input.h"
#include "ui/framework/run_guarded.h"
#include "ui/framework/when_done.h"
#include "ui/theme/theme.h"
#include "ui/widgets/cut_text_tip.h"
#include "ui/widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kladdora {

namespace {

constexpr int kAvatarSize = 32;
constexpr int kInputWidth = 120;
constexpr int kDerivedWidth = 40;
constexpr int kAbsentWidth = 114;
constexpr int kSpacing = 12;

QString nameOf(const Student& student)
{
    return student.lastName + QStringLiteral(", ") + student.firstName;
}

bool isAbsence(const std::optional<GradeEntry>& entry)
{
    return entry && entry->state == GradeState::absent;
}

} // namespace

EntryRow::EntryRow(AppState& state, QWidget* writeContext, const Exam& exam, const Student& student,
    const GradeEntry* entry, QWidget* parent)
    : QWidget(parent)
    , state_(state)
    , writeContext_(writeContext)
    , exam_(exam)
    , student_(student)
    , avatar_(&state.data().pictureStore(), kAvatarSize)
{
    setObjectName(QStringLiteral("entryRow"));
    // Children are made with their parent, so each is styled once: adding a
    // parentless widget later styles it again (35 rows of them add up).
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(2);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    lines->addLayout(layout);

    avatar_.setRenderInBackground(true);
    avatarSlot_ = new QSpacerItem(kAvatarSize, kAvatarSize, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The name takes what the other parts leave; it needs no width of its own.
    nameSlot_ = new QSpacerItem(0, fontMetrics().height(), QSizePolicy::Expanding, QSizePolicy::Minimum);

    input_ = new ResultInput(this);
    input_->setObjectName(QStringLiteral("resultInput"));
    input_->setFixedWidth(theme::scaled(kInputWidth));
    input_->setPlaceholderText(exam.mode == GradingMode::points ? QStringLiteral("–") : QStringLiteral("z. B. 2-"));

    absent_ = new QCheckBox(QStringLiteral("Abwesend"), this);
    absent_->setObjectName(QStringLiteral("absentBox"));
    absent_->setFixedWidth(theme::scaled(kAbsentWidth));
    // Out of the Tab chain: "4", Tab, Space must not tick it.
    absent_->setFocusPolicy(Qt::NoFocus);
    // The key is the same on every desktop the program runs on.
    const QString absenceHint = QStringLiteral("Abwesend umschalten: Alt+A");
    absent_->setToolTip(absenceHint);
    absent_->setAccessibleDescription(absenceHint);
    input_->setAccessibleDescription(absenceHint);
    absent_->installEventFilter(this);

    // A layout puts its spacing only between widgets, past any slots between
    // them; the gaps around the painted parts are items of their own.
    layout->addItem(avatarSlot_);
    layout->addSpacing(kSpacing);
    layout->addItem(nameSlot_);
    layout->addSpacing(kSpacing);
    layout->addWidget(input_);
    if (exam.mode == GradingMode::points) {
        // The grade's column and the gap after it; the layout puts its
        // spacing between the input and the column.
        gradeSlot_
            = new QSpacerItem(theme::scaled(kDerivedWidth) + kSpacing, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        layout->addItem(gradeSlot_);
    }
    layout->addWidget(absent_);

    connect(input_, &ResultInput::enterPressed, this, [this] {
        if (commit())
            emit nextRequested();
    });
    connect(input_, &ResultInput::focusLeft, this, [this] { commit(); });
    connect(input_, &ResultInput::moveRequested, this, &EntryRow::moveRequested);
    connect(input_, &ResultInput::linesPasted, this, &EntryRow::linesPasted);
    connect(input_, &ResultInput::tabRequested, this, &EntryRow::tabRequested);
    connect(input_, &ResultInput::errorChanged, this, &EntryRow::showError);
    connect(input_, &ResultInput::absenceToggleRequested, absent_, &QCheckBox::toggle);
    connect(absent_, &QCheckBox::toggled, this, &EntryRow::setAbsent);

    update(exam, student, entry);
    input_->setText(saved_);
}

bool EntryRow::takesInput() const
{
    return input_->isEnabled();
}

void EntryRow::update(const Exam& exam, const Student& student, const GradeEntry* entry)
{
    exam_ = exam;
    student_ = student;
    entry_ = entry ? std::optional(*entry) : std::nullopt;
    if (writesInFlight_ == 0)
        pending_.reset();

    const bool inactive = !student.active;
    const QString fullName = student.firstName + QLatin1Char(' ') + student.lastName;
    avatar_.setStudent(student.avatarSeed, student.picture, inactive);
    const QString name = nameOf(student);
    if (name != name_) {
        name_ = name;
        nameWidth_.reset();
    }
    setAccessibleName(name_);
    input_->setAccessibleName(QStringLiteral("Ergebnis von ") + fullName);
    absent_->setAccessibleName(QStringLiteral("Abwesend: ") + fullName);
    if (exam.mode == GradingMode::points)
        input_->setSuffix(QStringLiteral("/ ") + formatPoints(examTotal(exam)));

    const QString saved = savedResultText(entry, exam.mode);
    if (saved != saved_) {
        saved_ = saved;
        if (!input_->hasFocus())
            showSaved();
    }
    const bool absent = isAbsence(entry_);
    // The focus stays in the row: on the box while the input is closed, back
    // in the input once it opens again.
    if (absent && input_->hasFocus())
        absent_->setFocus(Qt::OtherFocusReason);
    input_->setEnabled(!absent);
    if (!absent && absent_->hasFocus())
        input_->setFocus(Qt::OtherFocusReason);
    if (absent && !input_->text().isEmpty())
        input_->clear();
    {
        const QSignalBlocker block(absent_);
        absent_->setChecked(absent);
    }
    if (gradeSlot_) {
        std::optional<Grade> grade;
        try {
            grade = Gradebook::gradeOf(entry);
        } catch (const std::invalid_argument&) {
        }
        grade_ = grade ? grade->text() : QString();
        setAccessibleDescription(grade_.isEmpty() ? QString() : QStringLiteral("Note ") + grade_);
    }
    QWidget::update();
}

bool EntryRow::commit()
{
    const QString text = input_->text().trimmed();
    if (pending_ && *pending_ == text) {
        input_->setError({});
        return true;
    }
    const ResultReading reading = readResult(text, exam_, entry_ ? &*entry_ : nullptr);
    if (reading.isInvalid()) {
        input_->setError(reading.error());
        return false;
    }
    input_->setError({});
    if (!reading.isUnchanged())
        write(reading, text);
    return true;
}

ResultReading EntryRow::place(const QString& text)
{
    input_->setText(text);
    const ResultReading reading = readResult(text, exam_, entry_ ? &*entry_ : nullptr);
    input_->setError(reading.error());
    return reading;
}

void EntryRow::beginWrite(const QString& text)
{
    pending_ = text.trimmed();
    ++writesInFlight_;
}

void EntryRow::endWrite(bool done)
{
    --writesInFlight_;
    if (done)
        return;
    // What is shown has to be what is stored: a failed write gives the
    // stored text back (the notice says what went wrong).
    pending_.reset();
    if (!input_->hasFocus())
        showSaved();
}

void EntryRow::write(const ResultReading& reading, const QString& text)
{
    auto& exams = *state_.data().services().examRepository;
    const std::int64_t examId = exam_.id;
    const std::int64_t studentId = student_.id;
    QFuture<bool> written;
    if (const auto* grade = std::get_if<Grade>(&reading.value)) {
        const Grade value = *grade;
        written = runGuarded(writeContext_, [&] { return exams.setGrade(examId, studentId, value); });
    } else if (const auto* points = std::get_if<double>(&reading.value)) {
        const double value = *points;
        written = runGuarded(writeContext_, [&] { return exams.setPoints(examId, studentId, value); });
    } else if (exam_.mode == GradingMode::points) {
        written = runGuarded(writeContext_, [&] { return exams.setPoints(examId, studentId, std::nullopt); });
    } else {
        written = runGuarded(writeContext_, [&] { return exams.setGrade(examId, studentId, std::nullopt); });
    }
    beginWrite(text);
    whenDone(this, written, [this](bool done) { endWrite(done); });
}

void EntryRow::setAbsent(bool absent)
{
    // What was being typed goes with the absence; leaving the input later
    // must not write it over the absence.
    if (absent)
        showSaved();
    input_->setError({});
    auto& exams = *state_.data().services().examRepository;
    const std::int64_t examId = exam_.id;
    const std::int64_t studentId = student_.id;
    const std::optional<GradeEntry> before = entry_;
    const auto written = runGuarded(writeContext_, [&] { return exams.setAbsent(examId, studentId, absent); });
    whenDone(this, written, [this, absent, before](bool done) {
        // A failed write leaves the box as stored.
        if (!done) {
            const QSignalBlocker block(absent_);
            absent_->setChecked(isAbsence(entry_));
            return;
        }
        if (absent && before)
            offerUndo(*before);
    });
}

void EntryRow::offerUndo(const GradeEntry& dropped)
{
    ExamResult result {student_.id, {}};
    if (dropped.state != GradeState::graded)
        return;
    if (dropped.points) {
        result.value = *dropped.points;
    } else if (dropped.grade) {
        try {
            result.value = Grade(int(*dropped.grade), tendencyFromOffset(int(dropped.tendency)));
        } catch (const std::invalid_argument&) {
            return; // not a grade that could be written again
        }
    } else {
        return;
    }
    // The notice outlives the row (a mode switch rebuilds the rows), so the
    // way back holds only what it needs.
    AppState* state = &state_;
    const QPointer<QWidget> context(ToastHost::hostWindow(writeContext_));
    const std::int64_t examId = exam_.id;
    showToastWithAction(writeContext_,
        student_.firstName + QLatin1Char(' ') + student_.lastName + QStringLiteral(" abwesend – Ergebnis entfernt"),
        QStringLiteral("Rückgängig"), [state, context, examId, result] {
            runGuarded(
                context.data(), [&] { return state->data().services().examRepository->setResults(examId, {result}); });
        });
}

void EntryRow::showError(const QString& message)
{
    // Below the input, as wide as the row allows: the reason a text was
    // refused. Made the first time a row needs it: most rows never do, and
    // every widget of a row costs time when the exam screen opens.
    if (!error_) {
        if (message.isEmpty())
            return;
        error_ = new QLabel(this);
        error_->setObjectName(QStringLiteral("resultErrorText"));
        error_->setWordWrap(true);
        theme::setTextStyle(error_, theme::TextStyle::small);
        theme::setDestructive(error_);
        // The message starts under the name, beside the avatar.
        error_->setContentsMargins(kAvatarSize + kSpacing, 0, 0, 0);
        static_cast<QBoxLayout*>(layout())->addWidget(error_);
    }
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

bool EntryRow::nameIsCut() const
{
    if (!nameWidth_)
        nameWidth_ = fontMetrics().horizontalAdvance(name_);
    return *nameWidth_ > nameSlot_->geometry().width();
}

void EntryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The slot is as tall as the line; the avatar sits in its middle.
    const QRect slot = avatarSlot_->geometry();
    avatar_.paint(painter, QPointF(slot.left(), slot.top() + (slot.height() - kAvatarSize) / 2), this);

    // Single lines drawn at their baseline: no text layout needed.
    const QFontMetrics metrics = fontMetrics();
    const QRect name = nameSlot_->geometry();
    const int baseline = name.top() + (name.height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(avatar_.isInactive() ? theme::color::mutedText : theme::color::text);
    const QString shown = nameIsCut() ? metrics.elidedText(name_, Qt::ElideRight, name.width()) : name_;
    painter.drawText(QPoint(name.left(), baseline), shown);

    if (gradeSlot_ && !grade_.isEmpty()) {
        const QRect grade = gradeSlot_->geometry().adjusted(0, 0, -kSpacing, 0);
        painter.setPen(theme::color::text);
        painter.drawText(
            QPoint(grade.left() + (grade.width() - metrics.horizontalAdvance(grade_)) / 2, baseline), grade_);
    }
}

bool EntryRow::event(QEvent* event)
{
    // The whole name over a name that is cut, nothing elsewhere in the row.
    if (event->type() == QEvent::ToolTip) {
        showToolTipWhereCut(this, static_cast<QHelpEvent*>(event), name_, nameIsCut(), nameSlot_->geometry());
        return true;
    }
    if (event->type() == QEvent::FontChange)
        nameWidth_.reset();
    return QWidget::event(event);
}

bool EntryRow::eventFilter(QObject* watched, QEvent* event)
{
    // The box has the focus only while the row is an absence the teacher
    // just made; from there the keys go on as they do from the input.
    if (watched != absent_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->keyCombination() == ResultInput::absenceKey()[0]) {
        if (event->type() == QEvent::KeyPress)
            absent_->toggle();
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Tab:
        if (modifiers != Qt::NoModifier)
            return false;
        emit tabRequested(1);
        return true;
    case Qt::Key_Backtab:
        emit tabRequested(-1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers != Qt::NoModifier)
            return false;
        emit moveRequested(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit nextRequested();
        return true;
    default:
        return false;
    }
}

void EntryRow::showSaved()
{
    input_->setText(saved_);
    input_->deselect();
    input_->setError({});
}

} // namespace kladdora
