// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "features/classes/class_form.h"
#include "ui/widgets/app_dialog.h"

#include <QDate>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kladdora {

// The one form for a school class: a new class, editing a class, or copying
// a class into the next school year. It only collects and checks the input;
// whoever opened it writes.
//
// Fields: the name (focused when the dialog opens; Enter confirms), the
// school year, and, only when editing, the start of the second half-year,
// which follows the school year: back to the class's stored date when its own
// year is selected again, else 1 February of the following calendar year.
class ClassDialog : public AppDialog {
    Q_OBJECT
public:
    enum class Mode { newClass, edit, copy };

    // A new class.
    explicit ClassDialog(const QDate& today, QWidget* parent = nullptr);
    // Editing `schoolClass` (Mode::edit) or copying it (Mode::copy).
    ClassDialog(Mode mode, const SchoolClass& schoolClass, const QDate& today, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // Set once the dialog was confirmed with a valid name.
    const std::optional<ClassFormResult>& formResult() const { return result_; }

    // The offered start years, ascending.
    QList<int> yearOptions() const;
    int selectedYear() const;
    void selectYear(int year);
    // Empty until picked, except when editing.
    QDate selectedSecondHalfStart() const { return secondHalfStart_; }
    bool showsEmptyNameError() const;

public slots:
    // Checks the name and closes with a result, or shows the error.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build(const QString& initialName, int initialYear, const QList<int>& years);
    static QString titleFor(Mode mode, const std::optional<SchoolClass>& schoolClass);
    void yearChanged();

    Mode mode_;
    std::optional<SchoolClass> class_; // the edited or copied class
    QDate secondHalfStart_;
    std::optional<ClassFormResult> result_;

    NameField name_;
    QComboBox* year_ = nullptr;
    QDateEdit* secondHalf_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace kladdora
