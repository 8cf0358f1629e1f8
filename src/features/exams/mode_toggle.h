// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/grading_enums.h"

#include <QFrame>
#include <QFuture>

#include <functional>

class QPushButton;

namespace kladdora {

// The two-segment switch "Direkt" | "Punkte" of an exam's grading mode
// (accessible name "Bewertung"). Choosing the other segment asks `request`
// to switch; unless the answer is yes, the stored mode is selected again.
// `setMode` follows the stored mode. `request` is a function rather than a
// signal because the toggle needs the one answer of its owner.
class ModeToggle : public QFrame {
    Q_OBJECT
public:
    using Request = std::function<QFuture<bool>(GradingMode)>;

    ModeToggle(GradingMode mode, Request request, QWidget* parent = nullptr);

    void setMode(GradingMode mode);
    GradingMode mode() const { return mode_; }
    // The selected segment (differs from `mode` while a switch is asked).
    GradingMode selected() const;

private:
    void choose(GradingMode mode);
    void select(GradingMode mode);

    GradingMode mode_;
    Request request_;
    QPushButton* direct_ = nullptr;
    QPushButton* points_ = nullptr;
};

} // namespace kladdora
