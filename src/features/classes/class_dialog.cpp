// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/classes/class_dialog.h"

#include "data/repositories/class_repository.h"
#include "domain/date_format.h"
#include "l10n/app_localizations.h"
#include "ui/theme/theme.h"
#include "ui/widgets/selection_box.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kladdora {

namespace {

// The label above a field.
QDate secondHalfDefault(int startYear)
{
    return ClassRepository::defaultSecondHalfStart(startYear).date();
}

} // namespace

// class_ and secondHalfStart_ stay empty in this mode; submit() later fills in the default day for
// the chosen year.
ClassDialog::ClassDialog(const QDate& today, QWidget* parent)
    : AppDialog(titleFor(Mode::newClass, std::nullopt), parent)
    , mode_(Mode::newClass)
{
    const int year = defaultStartYear(today);
    build(QString(), year, startYearOptions(year, year));
}

ClassDialog::ClassDialog(Mode mode, const SchoolClass& schoolClass, const QDate& today, QWidget* parent)
    : AppDialog(titleFor(mode, schoolClass), parent)
    , mode_(mode)
    , class_(schoolClass)
{
    // The class's own or following year is passed as the extra option, so the preselected year is
    // in the list even when it is far from the current one. Copying a class of 2024 preselects
    // 2025.
    const int defaultYear = defaultStartYear(today);
    const int ownYear = int(schoolClass.startYear);
    if (mode_ == Mode::edit) {
        // Has to be set before build(), which puts this day into the date picker.
        secondHalfStart_ = schoolClass.secondHalfStart.date();
        build(schoolClass.name, ownYear, startYearOptions(defaultYear, ownYear));
    } else {
        // A copy goes into the next school year by default.
        build(schoolClass.name, ownYear + 1, startYearOptions(defaultYear, ownYear + 1));
    }
}

// Static, and given all it needs as arguments, because it runs while the base class is being
// initialised, before mode_ and class_ hold anything.
QString ClassDialog::titleFor(Mode mode, const std::optional<SchoolClass>& schoolClass)
{
    switch (mode) {
    case Mode::newClass:
        break;
    case Mode::edit:
        return QStringLiteral("Klasse bearbeiten");
    case Mode::copy:
        return AppLocalizations::of().duplicateClassTitle(schoolClass ? schoolClass->name : QString());
    }
    return QStringLiteral("Neue Klasse");
}

void ClassDialog::build(const QString& initialName, int initialYear, const QList<int>& years)
{
    setObjectName(QStringLiteral("classDialog"));
    const auto& l10n = AppLocalizations::of();

    name_ = addNameField(initialName, QStringLiteral("className"));
    name_.input->setPlaceholderText(QStringLiteral("z. B. 7b"));

    year_ = new SelectionBox;
    year_->setObjectName(QStringLiteral("schoolYear"));
    for (const int year : years)
        year_->addItem(formatSchoolYear(year), year);
    // `years` must contain `initialYear`, since indexOf would otherwise give -1 and leave nothing
    // selected.
    year_->setCurrentIndex(int(years.indexOf(initialYear)));
    // Connected after filling and preselecting, as both change the index. When editing,
    // yearChanged would otherwise use secondHalf_ while it is still null.
    connect(year_, &QComboBox::currentIndexChanged, this, &ClassDialog::yearChanged);

    QVBoxLayout* content = contentLayout();
    content->addSpacing(12);
    content->addWidget(fieldLabel(QStringLiteral("Schuljahr"), year_));
    content->addSpacing(6);
    content->addWidget(year_);

    // In the other modes secondHalf_ stays null, which is why yearChanged returns early for them.
    if (mode_ == Mode::edit) {
        secondHalf_ = new QDateEdit;
        secondHalf_->setObjectName(QStringLiteral("secondHalfStart"));
        secondHalf_->setCalendarPopup(true);
        secondHalf_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        secondHalf_->setDate(secondHalfStart_);
        // The picker always holds a day; it cannot be cleared.
        connect(secondHalf_, &QDateEdit::dateChanged, this, [this](const QDate& date) { secondHalfStart_ = date; });
        content->addSpacing(16);
        content->addWidget(fieldLabel(QStringLiteral("Beginn 2. Halbjahr"), secondHalf_));
        content->addSpacing(6);
        content->addWidget(secondHalf_);
    }

    cancel_ = addButton(l10n.cancel(), theme::ButtonKind::outlined, &QDialog::reject);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Enter in the name field (or anywhere else in the form) confirms.
    confirm_ = addButton(
        mode_ == Mode::edit ? QStringLiteral("Speichern") : QStringLiteral("Anlegen"), theme::ButtonKind::primary,
        [this] { submit(); }, true);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
}

void ClassDialog::showEvent(QShowEvent* event)
{
    AppDialog::showEvent(event);
    if (!event->spontaneous())
        name_.input->setFocus(Qt::OtherFocusReason);
}

QList<int> ClassDialog::yearOptions() const
{
    QList<int> years;
    for (int i = 0; i < year_->count(); ++i)
        years.append(year_->itemData(i).toInt());
    return years;
}

int ClassDialog::selectedYear() const
{
    return year_->currentData().toInt();
}

// A year that is not offered leaves the selection alone. A real change goes through yearChanged
// just like a choice by the user, so the second half-year follows.
void ClassDialog::selectYear(int year)
{
    const int index = year_->findData(year);
    if (index >= 0)
        year_->setCurrentIndex(index);
}

bool ClassDialog::showsEmptyNameError() const
{
    // isHidden looks at the label's own flag, so the answer is right even while the dialog itself
    // is not on screen.
    return !name_.error->isHidden();
}

void ClassDialog::yearChanged()
{
    if (mode_ != Mode::edit)
        return;
    // The second half-year follows the school year; a day picked by hand
    // gives way as well.
    const int year = selectedYear();
    // class_ is set whenever the mode is edit. For a class of 2024 with 10.02.2025 stored,
    // choosing 2025 gives 01.02.2026, and going back to 2024 gives 10.02.2025 again.
    const QDate date = year == class_->startYear ? class_->secondHalfStart.date() : secondHalfDefault(year);
    secondHalfStart_ = date;
    secondHalf_->setDate(date);
}

void ClassDialog::submit()
{
    // Without a usable name the dialog stays open and result_ stays unset.
    const auto name = requireName(name_);
    if (!name)
        return;
    const int year = selectedYear();
    // Stored before accept(), because closing the dialog is what lets the opener read
    // formResult(). The default day applies to new and copied classes, whose secondHalfStart_ was
    // never set.
    result_ = ClassFormResult {*name, year, secondHalfStart_.isValid() ? secondHalfStart_ : secondHalfDefault(year)};
    accept();
}

} // namespace kladdora
