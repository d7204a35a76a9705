#pragma once

#include <QStyledItemDelegate>

namespace zd {

// Paints one item list entry: the icon at the left edge (60 by 60 within margins of 2), then
// the label in bold 12 point, centred vertically and cut off per character when too long.
// Entries that cannot be chosen are painted greyed. Every entry is 64 pixels high.
class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;
    static constexpr int kIconSize = 60;

    explicit ItemDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Where the icon and the label of an entry occupying `entry` go.
    static QRect iconRect(const QRect& entry);
    static QRect labelRect(const QRect& entry);
    // The label font, from the list's own font.
    static QFont labelFont(const QFont& base);
};

} // namespace zd
