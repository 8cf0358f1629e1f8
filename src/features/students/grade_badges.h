// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace kladdora {

// A student's results in one track as a row of small outlined badges ("2-",
// "abw."), wrapping onto further lines when narrow. Each badge names its
// exam in a tooltip and opens it when clicked, or with Enter or Space while
// the strip has the focus (the arrow keys move between the badges).
//
// Painted as one widget: a class has hundreds of results, and a widget per
// badge would make the student screen slow to open.
class GradeBadges : public QWidget {
    Q_OBJECT
public:
    struct Badge {
        std::int64_t examId = 0;
        QString text; // "2-", "abw."
        QString tip; // "Klassenarbeit 1 · 15.09.2024"
        bool operator==(const Badge&) const = default;
    };

    // The height of one line of badges.
    static constexpr int kBadgeHeight = 22;

    explicit GradeBadges(QWidget* parent = nullptr);

    // Replaces the badges; the same list changes nothing.
    void setBadges(const QList<Badge>& badges);
    const QList<Badge>& badges() const { return badges_; }

    // Where badge `index` is drawn at the current width.
    QRect badgeRect(int index) const;
    // The badge at `position`, -1 when there is none.
    int badgeAt(const QPoint& position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void opened(std::int64_t examId);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<QRect> layoutFor(int width) const;
    QFont badgeFont() const;

    QList<Badge> badges_;
    QList<int> widths_; // of each badge, measured once
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
    int current_ = 0; // the badge the keyboard is on
    int hovered_ = -1;
};

} // namespace kladdora
