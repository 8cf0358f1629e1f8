// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QWidget>

#include <cstdint>

namespace kladdora {

// The widgets of a list whose items have ids (subjects, tracks, exams), laid
// out in a box layout from a fixed index on. `sync` brings them in line with
// a new list of items: a widget whose id stays is updated in place (keeping
// its focus and whatever it shows), widgets are made only for new ids and
// deleted only for ids that are gone, and a changed order moves the widgets
// without rebuilding them. The scroll position of an area around the layout
// survives all of it.
template <typename W> class KeyedWidgets {
public:
    // Where the widgets go: into `layout`, the first at index `first`. Set
    // once, before the first `sync`.
    void place(QBoxLayout* layout, int first)
    {
        layout_ = layout;
        first_ = first;
    }

    const QList<W*>& widgets() const { return widgets_; }
    bool isEmpty() const { return widgets_.isEmpty(); }

    // `idOf(item)` gives an item's id, `make(item, index)` a new widget for
    // it (made with its parent), `update(widget, item, index)` shows the
    // item in an existing widget. Answers whether the set or the order of
    // the widgets changed.
    template <typename Item, typename IdOf, typename Make, typename Update>
    bool sync(const QList<Item>& items, IdOf idOf, Make make, Update update)
    {
        QHash<std::int64_t, W*> kept;
        for (qsizetype i = 0; i < widgets_.size(); ++i)
            kept.insert(ids_[i], widgets_[i]);

        QList<W*> next;
        QList<std::int64_t> nextIds;
        next.reserve(items.size());
        nextIds.reserve(items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const std::int64_t id = idOf(items[i]);
            W* widget = kept.take(id);
            if (widget)
                update(widget, items[i], int(i));
            else
                widget = make(items[i], int(i));
            next.append(widget);
            nextIds.append(id);
        }
        // What is left has gone from the list. Deleted now, so that a search
        // of the children finds only what is shown; nothing of theirs is
        // running, since new values arrive from the event loop.
        for (W* gone : std::as_const(kept)) {
            layout_->removeWidget(gone);
            delete gone;
        }
        if (next == widgets_)
            return false;
        // Taking a widget out of the layout and putting it back moves it
        // without hiding it, so its focus stays.
        for (W* widget : std::as_const(next))
            layout_->removeWidget(widget);
        for (qsizetype i = 0; i < next.size(); ++i)
            layout_->insertWidget(first_ + int(i), next[i]);
        widgets_ = next;
        ids_ = nextIds;
        return true;
    }

private:
    QBoxLayout* layout_ = nullptr;
    int first_ = 0;
    QList<W*> widgets_;
    QList<std::int64_t> ids_;
};

// Lays the Tab order: `anchor` first, then `widgets` in this order. New
// widgets join the focus chain at its end and moved ones keep their place
// in it, so a list that was reordered lays it anew.
inline void chainFocus(QWidget* anchor, const QList<QWidget*>& widgets)
{
    QWidget* previous = anchor;
    for (QWidget* widget : widgets) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace kladdora
