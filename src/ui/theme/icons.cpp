#include "ui/theme/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace kladdora::theme {

namespace {

constexpr int kIconSize = 16;
constexpr int kTextGap = 4;
constexpr qreal kRatios[] = {1.0, 1.5, 2.0, 3.0};

// Draws `paint` on a 24 × 24 design grid into pixmaps for the usual device
// pixel ratios.
QIcon drawnIcon(const QColor& color, const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    for (const qreal ratio : kRatios) {
        const int side = qRound(kIconSize * ratio);
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(side / 24.0, side / 24.0);
            QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            paint(painter);
        }
        pixmap.setDevicePixelRatio(ratio);
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
        icon.addPixmap(pixmap, QIcon::Active);
    }
    return icon;
}

} // namespace

QIcon unlockIcon(const QColor& color)
{
    return drawnIcon(color, [](QPainter& painter) {
        // Body.
        painter.drawRoundedRect(QRectF(3, 11, 18, 11), 2, 2);
        // Shackle: up from the left side of the body and over the top,
        // stopping short of the body on the right, as if just opened.
        QPainterPath shackle;
        shackle.moveTo(7, 11);
        shackle.lineTo(7, 7);
        shackle.arcTo(QRectF(7, 2, 10, 10), 180, -168);
        painter.drawPath(shackle);
    });
}

QSize buttonIconSize()
{
    return QSize(kIconSize + kTextGap, kIconSize);
}

QIcon withTextGap(const QIcon& icon)
{
    QIcon padded;
    for (const auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        for (const qreal ratio : kRatios) {
            const QSize size = buttonIconSize() * ratio;
            QPixmap pixmap(size);
            pixmap.setDevicePixelRatio(ratio); // paint in logical pixels
            pixmap.fill(Qt::transparent);
            {
                QPainter painter(&pixmap);
                painter.drawPixmap(0, 0, icon.pixmap(QSize(kIconSize, kIconSize), ratio, mode));
            }
            padded.addPixmap(pixmap, mode);
        }
    }
    return padded;
}

} // namespace kladdora::theme
