/*
 * Changes only the height and the focus state handed to the base delegate; QStyledItemDelegate
 * draws everything else.
 */
#include "app/ListRowDelegate.h"

namespace zd {

ListRowDelegate::ListRowDelegate(int rowHeight, QObject* parent)
    : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Keeps the width the base delegate asks for; only the height is fixed.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight_);
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    // Clearing State_HasFocus on a copy hides the frame without touching the view's real focus.
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
}

} // namespace zd
