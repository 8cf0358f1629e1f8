// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

class QTableView;

namespace kladdora::theme {

// Fusion with the program's own small indicators: thin chevron arrows
// (combo boxes, spin boxes, date fields, scroll arrows), rounded check
// boxes with a drawn tick, and round radio buttons. The style sheet covers
// frames and colours; these parts would need image files there, so they are
// drawn here, in the same zinc tones.
class KladdoraStyle : public QProxyStyle {
    Q_OBJECT
public:
    KladdoraStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    // Combo boxes, date fields and spin boxes look like the style sheet's
    // one-line inputs, with chevrons instead of bevelled buttons.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
        const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
        const QWidget* widget = nullptr) const override;
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;

protected:
    // Tracks the row under the pointer in tables, which get a whole-row
    // hover background.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Two tables that show the same rows side by side (a frozen first column
// laid over a wider table) show the hover on the same row: the pointer over a
// row of either marks it in both.
void shareRowHover(QTableView* first, QTableView* second);

} // namespace kladdora::theme
