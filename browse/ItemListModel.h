#pragma once

// The entries of the item list: one per row of the browse table, each with its label, its
// icon (once loaded) and whether it can be chosen. A model rather than a widget per entry,
// so that a level of many thousands of entries appears at once.

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QString>
#include <vector>

namespace zd {

struct ItemEntry {
    QString label;
    bool enabled = true; // header and footer rows are shown but cannot be chosen
    QString iconUrl;     // where the icon comes from; empty for none
    QImage icon;         // null until loaded
};

class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconUrlRole = Qt::UserRole + 1 };

    explicit ItemListModel(QObject* parent = nullptr);

    // Replaces every entry (one model reset).
    void setEntries(std::vector<ItemEntry> entries);
    void clear();
    // The icon of the entries `rows` (ascending); rows that do not exist are ignored. One
    // change notice covers them all.
    void setIcon(const QList<int>& rows, const QImage& icon);

    const ItemEntry& entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<ItemEntry> entries_;
};

} // namespace zd
