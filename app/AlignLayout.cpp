/*
 * Implements the docking layout: children are Entry records kept in insertion order. setGeometry
 * makes three passes over them. It cuts Top and Bottom strips, then Left and Right strips, from a
 * shrinking free rectangle, then places the Client, Center, Contents and None children.
 * minimumSize works from the design sizes instead. setAlign and setWidth re-place at once through
 * relayout. The layout deletes the items it still holds when destroyed; takeAt hands an item back
 * without deleting it.
 */
#include "app/AlignLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace zd {

namespace {

// Each edge is rounded on its own, so neighbours sharing an edge at 10.5 both land on 11 and leave
// no gap. The size is the difference of the rounded edges, floored at 0.
QRect roundedRect(qreal left, qreal top, qreal right, qreal bottom) {
    const int l = qRound(left);
    const int t = qRound(top);
    return QRect(l, t, std::max(0, qRound(right) - l), std::max(0, qRound(bottom) - t));
}

// Only the four docking alignments count as edges; Client, Center, Contents and None do not.
bool isEdge(Align a) {
    return a == Align::Top || a == Align::Bottom || a == Align::Left || a == Align::Right;
}

} // namespace

// parent must not be null: the constructor sets an attribute on it.
AlignLayout::AlignLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // Margins count from the parent's outer edge, not from inside a styled frame.
    parent->setAttribute(Qt::WA_LayoutOnEntireRect);
}

AlignLayout::~AlignLayout() {
    for (Entry& e : entries_) {
        delete e.item;
    }
}

void AlignLayout::add(QWidget* child, Align placement, QMargins margins, QSizeF size, QPointF pos) {
    addChildWidget(child);
    // The size is stored twice: as the current size, which setWidth may change, and as the design
    // size that minimumSize counts.
    entries_.push_back({new QWidgetItem(child), placement, margins, size, size, pos});
    invalidate();
}

void AlignLayout::setAlign(QWidget* child, Align placement) {
    if (Entry* e = find(child)) {
        e->align = placement;
        // relayout re-places the children at once rather than waiting for the next layout pass.
        relayout();
    }
}

void AlignLayout::setWidth(QWidget* child, qreal width) {
    if (Entry* e = find(child)) {
        e->size.setWidth(width);
        relayout();
    }
}

Align AlignLayout::alignOf(const QWidget* child) const {
    const Entry* e = find(child);
    return e ? e->align : Align::None;
}

void AlignLayout::addItem(QLayoutItem* item) {
    // Items added through the generic QLayout interface get Align::None with an empty size and
    // position. setGeometry then gives them a zero-sized rect at the layout's origin.
    entries_.push_back({item, Align::None, {}, {}, {}, {}});
    invalidate();
}

QLayoutItem* AlignLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? entries_[static_cast<std::size_t>(index)].item : nullptr;
}

QLayoutItem* AlignLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    // The item is removed without being deleted; the caller takes it.
    QLayoutItem* item = entries_[static_cast<std::size_t>(index)].item;
    entries_.erase(entries_.begin() + index);
    invalidate();
    return item;
}

int AlignLayout::count() const {
    return static_cast<int>(entries_.size());
}

QSize AlignLayout::sizeHint() const {
    // The preferred size is the minimum: the layout asks for no more room than the design needs.
    return minimumSize();
}

// Walks the docking order backwards: what the filling children need, then each edge child
// adds its strip and may widen the other direction.
QSize AlignLayout::minimumSize() const {
    qreal w = 0;
    qreal h = 0;
    for (const Entry& e : entries_) {
        // The filling children set the floor. Center counts its design size; Client and Contents
        // count their item's own minimum. Each adds its margins.
        if (e.item->isEmpty() || isEdge(e.align) || e.align == Align::None) {
            continue;
        }
        const QSize min = e.item->minimumSize();
        const QMargins& m = e.margins;
        const qreal cw = e.align == Align::Center ? e.design.width() : min.width();
        const qreal ch = e.align == Align::Center ? e.design.height() : min.height();
        w = std::max(w, m.left() + cw + m.right());
        h = std::max(h, m.top() + ch + m.bottom());
    }
    // Left and Right children add width side by side and need at least their own minimum height. A
    // 50-wide Left with margins 4 on each side adds 58.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->item->isEmpty() || (it->align != Align::Left && it->align != Align::Right)) {
            continue;
        }
        const QMargins& m = it->margins;
        w += m.left() + it->design.width() + m.right();
        h = std::max<qreal>(h, m.top() + it->item->minimumSize().height() + m.bottom());
    }
    // A Client with minimum 200x100, a Left of design width 50 and a Top of design height 30 gives
    // 250 by 130, as long as the Left's and Top's own minimums fit.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->item->isEmpty() || (it->align != Align::Top && it->align != Align::Bottom)) {
            continue;
        }
        const QMargins& m = it->margins;
        h += m.top() + it->design.height() + m.bottom();
        w = std::max<qreal>(w, m.left() + it->item->minimumSize().width() + m.right());
    }
    // Qt adds the parent's contents margins (a styled frame) on top; children are placed on
    // the entire rect, so they do not count.
    if (const QWidget* p = parentWidget()) {
        const QMargins cm = p->contentsMargins();
        w -= cm.left() + cm.right();
        h -= cm.top() + cm.bottom();
    }
    // Rounds up so fractional design sizes are not clipped. Floors at zero in case the subtracted
    // margins exceed the content.
    return QSize(std::max(0, static_cast<int>(std::ceil(w))),
                 std::max(0, static_cast<int>(std::ceil(h))));
}

void AlignLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    qreal left = rect.x();
    qreal top = rect.y();
    // The free area as real numbers; each pass shrinks it from its edges.
    qreal right = rect.x() + rect.width();
    qreal bottom = rect.y() + rect.height();

    // Widgets are placed directly: their own size policies must not override the design.
    auto place = [](const Entry& e, QRect r) {
        if (QWidget* w = e.item->widget()) {
            w->setGeometry(r);
        } else {
            e.item->setGeometry(r);
        }
    };

    // First pass: Top and Bottom strips in insertion order. Each spans the current width minus its
    // side margins and takes its height plus its vertical margins.
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        const QMargins& m = e.margins;
        const qreal h = e.size.height();
        if (e.align == Align::Top) {
            place(e, roundedRect(left + m.left(), top + m.top(), right - m.right(),
                                 top + m.top() + h));
            // A Top of height 30 with top margin 2 and bottom margin 4, at y 0, is placed at
            // 2..32, and the free area then starts at 36.
            top += m.top() + h + m.bottom();
        } else if (e.align == Align::Bottom) {
            place(e, roundedRect(left + m.left(), bottom - m.bottom() - h, right - m.right(),
                                 bottom - m.bottom()));
            bottom -= m.top() + h + m.bottom();
        }
    }
    // Second pass: Left and Right strips, only as tall as the Top and Bottom strips left free.
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        const QMargins& m = e.margins;
        const qreal w = e.size.width();
        if (e.align == Align::Left) {
            place(e, roundedRect(left + m.left(), top + m.top(), left + m.left() + w,
                                 bottom - m.bottom()));
            left += m.left() + w + m.right();
        } else if (e.align == Align::Right) {
            place(e, roundedRect(right - m.right() - w, top + m.top(), right - m.right(),
                                 bottom - m.bottom()));
            right -= m.left() + w + m.right();
        }
    }
    // Third pass: the remaining children take no room. Several Client children all get the same
    // remaining area.
    for (const Entry& e : entries_) {
        if (e.item->isEmpty()) {
            continue;
        }
        const QMargins& m = e.margins;
        switch (e.align) {
        case Align::Client:
            place(e, roundedRect(left + m.left(), top + m.top(), right - m.right(),
                                 bottom - m.bottom()));
            break;
        case Align::Center: {
            // Centres within the free area less margins. A free area of 0..200 with no margins and
            // width 50 gives 75..125.
            const qreal cx = (left + m.left() + right - m.right()) / 2;
            const qreal cy = (top + m.top() + bottom - m.bottom()) / 2;
            const qreal w = e.size.width();
            const qreal h = e.size.height();
            place(e, roundedRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2));
            break;
        }
        // Contents ignores the docked strips and fills the whole rect less its margins.
        case Align::Contents:
            place(e, roundedRect(rect.x() + m.left(), rect.y() + m.top(),
                                 rect.x() + rect.width() - m.right(),
                                 rect.y() + rect.height() - m.bottom()));
            break;
        case Align::None:
            // pos is relative to the layout's origin; the size is the current size.
            place(e, roundedRect(rect.x() + e.pos.x(), rect.y() + e.pos.y(),
                                 rect.x() + e.pos.x() + e.size.width(),
                                 rect.y() + e.pos.y() + e.size.height()));
            break;
        // Edge children were placed by the first two passes.
        default:
            break;
        }
    }
}

Qt::Orientations AlignLayout::expandingDirections() const {
    return Qt::Horizontal | Qt::Vertical;
}

AlignLayout::Entry* AlignLayout::find(const QWidget* child) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [child](const Entry& e) { return e.item->widget() == child; });
    return it == entries_.end() ? nullptr : &*it;
}

const AlignLayout::Entry* AlignLayout::find(const QWidget* child) const {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [child](const Entry& e) { return e.item->widget() == child; });
    return it == entries_.end() ? nullptr : &*it;
}

void AlignLayout::relayout() {
    invalidate();
    if (QWidget* w = parentWidget()) {
        // Uses the parent's whole rect, so the change shows without waiting for Qt's next layout
        // pass.
        setGeometry(w->rect());
    }
}

} // namespace zd
