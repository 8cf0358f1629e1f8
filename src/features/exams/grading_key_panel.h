// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/database/rows.h"
#include "domain/distribution.h"

#include <QFrame>
#include <QList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class QComboBox;
class QLabel;
class QPushButton;

namespace kladdora {

class AppState;
class CommitField;

// The grading key of an exam graded in points, as a card the teacher edits:
//
//   Notenschlüssel
//   Gesamtpunkte                    [   20 ]
//            ab %          ab Punkte
//   Note 1   [   92 % ]    [  18,5 ]
//   …
//   Note 5   [   30 % ]    [     6 ]
//   Note 6: < 6
//   (the invalid-key message)
//   [Vorlage anwenden        ▾]      (only when presets exist)
//   [🔖 Als Vorlage speichern ]
//
// The key is the exam's total points (0 without) and its five bounds (the
// standard key without). Every input commits on Enter or when left; a change
// that yields a valid key is written at once (the exam's entries with points
// are regraded), one that does not shows the invalid-key message and writes
// nothing. The message stays until a later change is accepted. Choosing a
// preset applies its bounds to the current total; "Als Vorlage speichern"
// stores the current bounds as a new preset.
//
// Writes go out one after the other as the teacher commits; each builds on
// the key the panel last asked for, so a quick second change never undoes a
// first one still on its way. The panel shows that key until the stored exam
// catches up (or the write fails, which brings back the stored key).
class GradingKeyPanel : public QFrame {
    Q_OBJECT
public:
    GradingKeyPanel(AppState& state, const Exam& exam, QWidget* parent = nullptr);

    // A new stored state of the exam, after any change of its class's data.
    // Fields update in place; a field the teacher is typing in keeps its
    // text, and the invalid-key message stays.
    void setExam(const Exam& exam);

    // "Ungültiger Notenschlüssel: …": the message for any invalid key.
    static QString invalidKeyText();

private:
    struct Key {
        double total = 0;
        Bounds bounds = standardBounds;
        bool operator==(const Key&) const = default;
    };
    // A key handed to the repository that the stored exam does not show yet.
    struct PendingWrite {
        quint64 id = 0;
        Key key;
        bool finished = false;
    };

    // The key the panel works on: the one last handed to the repository
    // while the stored exam does not show it yet, else the stored one.
    Key currentKey() const;
    // Whether the stored exam has this key (bounds within 1e-9).
    bool storedKeyIs(const Key& key) const;
    // Whether applying this key would change nothing.
    bool isCurrent(const Key& key) const;

    void commitTotal(const QString& text);
    void commitPercent(int grade, const QString& text);
    void commitMinPoints(int grade, const QString& text);
    void applyPreset(int index);
    // Writes the key when it is valid and differs from the current one;
    // `notice`, when given, is shown once the key is in place.
    void apply(double total, std::span<const double> bounds, const QString& notice = {});
    void writeFinished(quint64 id, bool written);
    void setKeyInvalid(bool invalid);
    void showKey();
    void followPresets();
    void saveAsPreset();

    AppState& state_;
    Exam exam_;
    std::optional<PendingWrite> pending_;
    quint64 lastWrite_ = 0;
    // The key the fields were last given.
    std::optional<Key> shown_;
    QList<DistributionPreset> presets_;

    CommitField* total_ = nullptr;
    std::array<CommitField*, 5> percents_ {};
    std::array<CommitField*, 5> minPoints_ {};
    QLabel* gradeSix_ = nullptr;
    QLabel* invalid_ = nullptr;
    QComboBox* presetSelection_ = nullptr;
    QPushButton* savePreset_ = nullptr;
};

} // namespace kladdora
