#include "features/exams/entry_row.h"

#include "data/gradebook/gradebook.h"
#include "data/providers/app_state.h"
#include "data/providers/data_providers.h"
#include "domain/number_text.h"
#include "features/exams/result_input.h"
#include "ui/run_guarded.h"
#include "ui/student_avatar.h"
#include "ui/theme/theme.h"
#include "ui/when_done.h"
#include "ui/widgets/elided_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

namespace kladdora {

namespace {

constexpr int kAvatarSize = 32;
constexpr int kInputWidth = 120;
constexpr int kDerivedWidth = 40;
constexpr int kAbsentWidth = 110;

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
{
    setObjectName(QStringLiteral("entryRow"));
    // Children are made with their parent, so each is styled once: adding a
    // parentless widget later styles it again (35 rows of them add up).
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);

    avatar_ = new StudentAvatar(&state.data().pictureStore(), kAvatarSize, this);
    avatar_->setRenderInBackground(true);
    avatar_->setObjectName(QStringLiteral("entryAvatar"));
    name_ = new ElidedLabel({}, this);
    name_->setObjectName(QStringLiteral("entryName"));

    input_ = new ResultInput(this);
    input_->setObjectName(QStringLiteral("resultInput"));
    input_->setFixedWidth(kInputWidth);
    input_->setPlaceholderText(exam.mode == GradingMode::points ? QStringLiteral("–") : QStringLiteral("z. B. 2-"));

    absent_ = new QCheckBox(QStringLiteral("Abwesend"), this);
    absent_->setObjectName(QStringLiteral("absentBox"));
    absent_->setFixedWidth(kAbsentWidth);

    layout->addWidget(avatar_);
    layout->addWidget(name_, 1);
    layout->addWidget(input_);
    if (exam.mode == GradingMode::points) {
        derived_ = new QLabel(this);
        derived_->setObjectName(QStringLiteral("derivedGrade"));
        derived_->setFixedWidth(kDerivedWidth);
        derived_->setAlignment(Qt::AlignCenter);
        layout->addWidget(derived_);
    }
    layout->addWidget(absent_);

    connect(input_, &ResultInput::enterPressed, this, [this] {
        if (commit())
            emit nextRequested();
    });
    connect(input_, &ResultInput::focusLeft, this, [this] { commit(); });
    connect(input_, &ResultInput::moveRequested, this, &EntryRow::moveRequested);
    connect(input_, &ResultInput::linesPasted, this, &EntryRow::linesPasted);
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
    avatar_->setStudent(student.avatarSeed, student.picture, inactive);
    name_->setFullText(nameOf(student));
    theme::setTextStyle(name_, inactive ? theme::TextStyle::muted : theme::TextStyle::body);
    const QString fullName = student.firstName + QLatin1Char(' ') + student.lastName;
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
    input_->setEnabled(!absent);
    if (absent && !input_->text().isEmpty())
        input_->clear();
    {
        const QSignalBlocker block(absent_);
        absent_->setChecked(absent);
    }
    if (derived_) {
        std::optional<Grade> grade;
        try {
            grade = Gradebook::gradeOf(entry);
        } catch (const std::invalid_argument&) {
        }
        derived_->setText(grade ? grade->text() : QString());
    }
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
    input_->setError({});
    auto& exams = *state_.data().services().examRepository;
    const std::int64_t examId = exam_.id;
    const std::int64_t studentId = student_.id;
    const auto written = runGuarded(writeContext_, [&] { return exams.setAbsent(examId, studentId, absent); });
    whenDone(this, written, [this](bool done) {
        // A failed write leaves the box as stored.
        if (!done) {
            const QSignalBlocker block(absent_);
            absent_->setChecked(isAbsence(entry_));
        }
    });
}

void EntryRow::showSaved()
{
    input_->setText(saved_);
    input_->deselect();
    input_->setError({});
}

} // namespace kladdora
