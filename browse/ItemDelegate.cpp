/*
 * Draws an item-list entry by hand, using the style only for the row background. The fixed
 * geometry in iconRect() and labelRect() is public, so it can be used outside paint(). Whether an
 * entry is greyed follows the enabled state the view passes in the option.
 */
#include "browse/ItemDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace zd {

ItemDelegate::ItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The width comes from the view, so an entry always spans the list.
    return QSize(option.rect.width(), kRowHeight);
}

QRect ItemDelegate::iconRect(const QRect& entry) {
    // With kRowHeight 64 and kIconSize 60, a margin of 2 above and below fills the row exactly.
    return QRect(entry.left() + 2, entry.top() + 2, kIconSize, kIconSize);
}

QRect ItemDelegate::labelRect(const QRect& entry) {
    // QRect::right() is left + width - 1, so for an entry at x 0 the icon covers 2 to 61 and the
    // label starts at 66.
    const int left = iconRect(entry).right() + 1 + 2 + 2;
    return QRect(QPoint(left, entry.top() + 1), QPoint(entry.right() - 2, entry.bottom() - 1));
}

QFont ItemDelegate::labelFont(const QFont& base) {
    QFont font(base);
    font.setPointSizeF(12);
    font.setBold(true);
    return font;
}

void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // Dropping the focus flag keeps the style from drawing a focus frame over the entry.
    opt.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background only (alternating rows, selection, hover); icon and text are drawn below.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    painter->save();
    const QImage icon = index.data(Qt::DecorationRole).value<QImage>();
    if (!icon.isNull()) {
        const QRect box = iconRect(option.rect);
        QSize size = icon.size().scaled(box.size(), Qt::KeepAspectRatio);
        // Small icons keep their own size and are not scaled up. A 120 by 60 icon shrinks to 60 by
        // 30 and, once centred, sits 15 pixels below the box's top.
        if (icon.width() <= box.width() && icon.height() <= box.height()) {
            size = icon.size();
        }
        QRect target(QPoint(0, 0), size);
        target.moveCenter(box.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, icon);
    }

    // The view clears State_Enabled for entries whose flags are empty, so this picks the Disabled
    // colour group for header and footer rows.
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    const QFont font = labelFont(option.font);
    painter->setFont(font);
    const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text = labelRect(option.rect);
    const QString label = index.data(Qt::DisplayRole).toString();
    const QString shown = QFontMetrics(font).elidedText(label, Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // restore() undoes the font, pen and render hint, so the painter reaches the next entry
    // unchanged.
    painter->restore();
}

} // namespace zd
