// SPDX-License-Identifier: GPL-3.0-or-later
#include "features/exams/mode_toggle.h"

#include "ui/framework/when_done.h"
#include "ui/theme/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace kladdora {

namespace {

// Shows two exclusive buttons and leaves the decision about a switch to the owner. A click checks
// its button at once, then choose() asks request_ and goes back to mode_ if the answer is no.
// mode_ itself changes only through setMode(), so the owner has to call it once the new mode is
// stored.
constexpr int kMaxWidth = 240;

QPushButton* makeSegment(const QString& text, const char* objectName, const char* side)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("segment", QLatin1String(side));
    return button;
}

} // namespace

ModeToggle::ModeToggle(GradingMode mode, Request request, QWidget* parent)
    : QFrame(parent)
    , mode_(mode)
    , request_(std::move(request))
{
    setObjectName(QStringLiteral("modeToggle"));
    setAccessibleName(QStringLiteral("Bewertung"));
    setMaximumWidth(kMaxWidth);
    direct_ = makeSegment(QStringLiteral("Direkt"), "directSegment", "first");
    points_ = makeSegment(QStringLiteral("Punkte"), "pointsSegment", "last");
    auto* group = new QButtonGroup(this);
    // Checking one button unchecks the other, so select() never has to uncheck anything, and a
    // click on the checked button leaves it checked.
    group->setExclusive(true);
    group->addButton(direct_);
    group->addButton(points_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(direct_);
    layout->addWidget(points_);
    select(mode);
    connect(direct_, &QPushButton::clicked, this, [this] { choose(GradingMode::direct); });
    connect(points_, &QPushButton::clicked, this, [this] { choose(GradingMode::points); });
}

// Starts no new request: setChecked() does not emit clicked, the signal choose() is connected to.
void ModeToggle::setMode(GradingMode mode)
{
    mode_ = mode;
    select(mode);
}

GradingMode ModeToggle::selected() const
{
    return points_->isChecked() ? GradingMode::points : GradingMode::direct;
}

void ModeToggle::choose(GradingMode mode)
{
    if (mode == mode_ || !request_)
        return;
    // A yes needs no action here, as the clicked segment is already checked. On a no, mode_ is
    // read when the answer arrives, so a mode set in the meantime is respected.
    whenDone(this, request_(mode), [this](bool switched) {
        if (!switched)
            select(mode_);
    });
}

void ModeToggle::select(GradingMode mode)
{
    (mode == GradingMode::points ? points_ : direct_)->setChecked(true);
}

} // namespace kladdora
