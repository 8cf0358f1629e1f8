// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "domain/distribution.h"
#include "ui/widgets/app_dialog.h"

#include <QFuture>
#include <QString>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;

namespace kladdora {

// A bound as a percentage the way the grading-key forms show it: rounded to
// a tenth of a percent, without decimals when whole, else with one decimal
// comma and no "%" (0.92 gives "92", 0.925 gives "92,5").
QString formatBoundPercent(double bound);

// What the preset dialog answers: the trimmed name and the five bounds as
// fractions.
struct PresetFormResult {
    QString name;
    Bounds bounds {};
    bool operator==(const PresetFormResult&) const = default;
};

// The form for a new grading-key preset or for editing one: the name and the
// lower bounds of the grades 1 to 5 in percent. It starts from the preset's
// bounds, else the given bounds, else the standard key. Confirming checks
// the name first ("Bitte einen Namen eingeben."), then that every bound lies
// above 0 and at most at 100 % and that they fall strictly from grade 1 to
// grade 5; any problem is shown below the form and keeps the dialog open.
// Enter in any of the inputs confirms. It only collects and checks; whoever
// opened it writes. Used by the grading-key panel of an exam and by the
// settings.
class PresetDialog : public AppDialog {
    Q_OBJECT
public:
    PresetDialog(
        std::optional<DistributionPreset> preset, std::optional<Bounds> startBounds, QWidget* parent = nullptr);

    // Set once the dialog was confirmed with a valid form.
    const std::optional<PresetFormResult>& formResult() const { return result_; }

public slots:
    // Checks the form and closes with a result, or shows the problem.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showError(const QString& text, QWidget* focus);

    bool isNew_;
    std::optional<PresetFormResult> result_;
    QLineEdit* name_ = nullptr;
    std::array<QLineEdit*, 5> percents_ {};
    QLabel* error_ = nullptr;
};

// Opens the preset dialog window-modal over `context`'s window; the future
// finishes with the confirmed form, or none when the dialog was cancelled or
// went away.
QFuture<std::optional<PresetFormResult>> askPreset(
    QWidget* context, std::optional<DistributionPreset> preset, std::optional<Bounds> startBounds);

} // namespace kladdora
