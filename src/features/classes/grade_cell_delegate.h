// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "features/classes/overview_cell_frame.h"

#include <QStyledItemDelegate>

namespace kladdora {

// Draws a grade cell of the class overview (OverviewModel) in two centred
// lines: the grade, coloured by where it comes from (an overridden grade in
// the destructive colour, an explicit one in the text colour, a suggestion
// or none muted), and below it the subject average, small and muted. The
// row line and the mark of the focused cell come with it; the row's hover
// background is the view's.
class GradeCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GradeCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The two lines' fonts, derived from the view's font.
    void useFont(const QFont& base) const;

    mutable QFont base_;
    mutable bool haveFont_ = false;
    mutable OverviewTextCache grades_;
    mutable OverviewTextCache averages_;
};

} // namespace kladdora
