// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "features/classes/overview_cell_frame.h"

#include <QCache>
#include <QImage>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace kladdora {

class PictureStore;

// Draws the name cell of a student in the class overview (OverviewModel):
// the student's round picture at 28 units, dimmed for a deactivated
// student, then "Nachname, Vorname" cut with an ellipsis. The row line and
// the mark of the focused cell come with it.
//
// The round pictures are composed once per student (seed, picture, device
// pixel ratio) and kept, so that scrolling and repainting draw from memory.
class StudentNameDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `focusView`: the view that owns the keyboard focus for the one this
    // delegate draws in, when that one is laid over it; may be null.
    explicit StudentNameDelegate(const QAbstractItemView* focusView = nullptr, QObject* parent = nullptr);

    // Where the students' photos are; null shows every student's generated
    // avatar.
    void setPictureStore(const PictureStore* store);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QImage avatar(const QString& seed, const QString& picture, qreal ratio) const;

    QPointer<const QAbstractItemView> focusView_;
    const PictureStore* store_ = nullptr;
    mutable QCache<QString, QImage> avatars_;
    mutable OverviewTextCache names_;
};

} // namespace kladdora
