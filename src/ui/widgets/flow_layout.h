// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLayout>
#include <QList>

namespace kladdora {

// Lays its items out in a row and wraps onto further rows when the row is
// too narrow. Every row is aligned to the right or to the left edge. Used
// for the actions of a page header; usable for any row of buttons or chips.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, Qt::Alignment rowAlignment = Qt::AlignRight);
    ~FlowLayout() override;

    // Space between items in a row and between rows, in pixels.
    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    int horizontalSpacing() const { return hSpacing_; }
    int verticalSpacing() const { return vSpacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside `rect` (or only measures when `apply` is
    // false) and returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    Qt::Alignment rowAlignment_;
    int hSpacing_ = 8;
    int vSpacing_ = 8;
};

} // namespace kladdora
