/*
 * Holds the item list as a flat vector and presents it through QAbstractListModel. Whole lists
 * arrive with setEntries() as one reset, and icons arrive later through setIcon() as one ranged
 * change notice. flags() is what makes header and footer entries unselectable.
 */
#include "browse/ItemListModel.h"

#include <algorithm>

namespace zd {

ItemListModel::ItemListModel(QObject* parent) : QAbstractListModel(parent) {}

void ItemListModel::setEntries(std::vector<ItemEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void ItemListModel::clear() {
    setEntries({});
}

void ItemListModel::setIcon(const QList<int>& rows, const QImage& icon) {
    int first = -1;
    int last = -1;
    for (const int row : rows) {
        // Row indices from an icon loader can outlive a list that has since been replaced, so
        // out-of-range rows are skipped instead of indexing past the vector.
        if (row < 0 || row >= rowCount()) {
            continue;
        }
        entries_[static_cast<std::size_t>(row)].icon = icon;
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    if (first >= 0) {
        // One notice spans the smallest to the largest row: rows [3, 7] report 3 to 7, and only
        // the decoration role.
        Q_EMIT dataChanged(index(first), index(last), {Qt::DecorationRole});
    }
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, which this flat list never has.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ItemEntry& e = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return e.label;
    case Qt::DecorationRole:
        // A null picture becomes an invalid QVariant, so views draw no decoration at all.
        return e.icon.isNull() ? QVariant() : QVariant(e.icon);
    case IconUrlRole:
        return e.iconUrl;
    default:
        return {};
    }
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return Qt::NoItemFlags;
    }
    // Empty flags leave the entry neither enabled nor selectable, which is what the delegate greys
    // out.
    if (!entries_[static_cast<std::size_t>(index.row())].enabled) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace zd
