// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace kladdora {

// One entry of the sidebar: a borderless button filling the sidebar's width.
//
// Expanded it shows the icon (if any), the label (semi-bold when selected,
// cut with an ellipsis) and, at the right end, the detail in small muted
// text. Collapsed it shows only the icon, centred, or, without an icon, the
// first three characters of the label as the user sees them. Whenever the
// label is not shown whole (collapsed, or cut because the sidebar is
// narrow), the tooltip names the label and the detail in parentheses.
//
// A selected entry is filled with the page background so that it stands out
// from the muted sidebar; the others show that colour faintly under the
// pointer. Accessibility tools see a list item that can be pressed and whose
// selection is reported as selected (not as the checked state of a toggle);
// clicking does not change the selection (the location does).
class NavItem : public QAbstractButton {
    Q_OBJECT
public:
    // At the default font size; grows with the teacher's font.
    static constexpr int kHeight = 34;
    static constexpr int kIconSize = 16;

    explicit NavItem(const QString& label, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    QString detail() const { return detail_; }
    void setDetail(const QString& detail);
    QIcon icon() const { return icon_; }
    void setIcon(const QIcon& icon);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);

    // What the collapsed form shows for an entry without an icon: the first
    // three grapheme clusters of `label` (a letter with a combining accent
    // counts as one).
    static QString shortLabel(const QString& label);
    // The tooltip of the collapsed form: "7b (24/25)", or the label alone.
    QString collapsedToolTip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void updateToolTip();
    // Where the expanded form draws the label (right of the icon, left of
    // the detail).
    QRect labelArea() const;
    bool labelIsCut() const;

    QString label_;
    QString detail_;
    QIcon icon_;
    bool collapsed_ = false;
    bool hovered_ = false;
    bool selected_ = false;
};

} // namespace kladdora
