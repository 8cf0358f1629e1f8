// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "ui/widgets/app_dialog.h"

#include <QFuture>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

namespace kladdora {

// What the track dialog answers: the trimmed name and a weight that is a
// finite number greater than 0.
struct TrackFormResult {
    QString name;
    double weight = 1;
    bool operator==(const TrackFormResult&) const = default;
};

// The form for a new track ("Bereich hinzufügen") or for editing one
// ("Bereich bearbeiten"): the name (focused when the dialog opens) and the
// weight ("1" for a new track). Enter confirms. A blank name or a weight
// that is not a positive finite number keeps the dialog open with the
// reason in one error line; it only collects and checks, whoever opened it
// writes.
class TrackDialog : public AppDialog {
    Q_OBJECT
public:
    explicit TrackDialog(const std::optional<Track>& track = std::nullopt, QWidget* parent = nullptr);

    // Set once the dialog was confirmed with valid input.
    const std::optional<TrackFormResult>& formResult() const { return result_; }

public slots:
    // Checks name and weight and closes with a result, or shows the error.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showError(const QString& text, QLineEdit* field);

    std::optional<TrackFormResult> result_;
    QLineEdit* name_ = nullptr;
    QLineEdit* weight_ = nullptr;
    QLabel* error_ = nullptr;
};

// Opens the track dialog window-modal over `context`'s window, for a new
// track or for `track`; the future finishes with the confirmed form, or none
// when the dialog was cancelled or went away.
QFuture<std::optional<TrackFormResult>> askTrack(QWidget* context, const std::optional<Track>& track = std::nullopt);

} // namespace kladdora
