#pragma once

#include "platform/dataset/Filter.h"
#include "platform/dataset/Store.h"
#include "platform/dataset/Table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zd::ds::detail {

// What a navigation step learnt, kept for the next one. Valid while the store's version, the
// active index and the view's rules stamp are those it was taken with.
struct NavCache {
    Index::Pos it{}; // position of `itRow` in `itIndex`
    RowId itRow = kNoRow;
    std::uint64_t itVersion = 0;
    const Index* itIndex = nullptr;
    long natural = -1; // place of the last row found in the order rows were added
    int count = 0;     // visible rows
    std::uint64_t countStamp = ~0ull;
    std::uint64_t countVersion = 0;
    int pos = 0; // 1-based place of `posRow` among the visible rows
    RowId posRow = kNoRow;
    std::uint64_t posStamp = ~0ull;
    std::uint64_t posVersion = 0;
};

// Which rows a cursor shows and in what order, and where it stands: the current row, the
// active index, the filter, the master link and the navigation cache. It reads the rows
// (`store`, owned by the table) and never changes them.
struct View {
    using Pos = Index::Pos;

    const Store* store = nullptr;

    // Cursor: the current row, walked in the active index's order (or creation order).
    RowId cur = kNoRow;
    bool bofFlag = true;
    bool eofFlag = true;
    std::uint64_t scrollStamp = 0; // changes whenever another row (or a new one) is current
    std::uint64_t generation = 0;  // of the store when `cur` was set

    // Order.
    std::string indexName;
    std::string indexFields; // an ad-hoc index by field names
    Index* active = nullptr;

    // Filter.
    std::string filterText;
    bool filtered = false;
    FilterOptions filterOpts;
    std::unique_ptr<CompiledFilter> compiled;

    // Master link.
    DataSource* masterSource = nullptr;
    std::string masterFields;
    std::string detailFields;
    std::vector<int> detailCols;
    bool linkActive = false;
    bool linkDirty = true;
    std::vector<Value> linkKey;
    const Table* linkMaster = nullptr;
    std::uint64_t linkMasterStamp = 0;
    bool syncing = false;
    std::vector<const Value*> linkPtrs;

    // Changes with the index, filter or master range: cached counts are stale.
    std::uint64_t rulesStamp = 0;
    NavCache cache;

    bool masterMatch(const Value* r) const;
    bool filterActive() const;
    bool visible(RowId id) const;
    bool indexLeadsWith(const Index& ix, const std::vector<int>& cols) const;
    bool rangeMode() const;
    Probe linkProbe();
    bool inRange(RowId id);
    Pos positionOf(RowId id);
    Pos remember(Pos p);
    long naturalIndexOf(RowId id);
    // Raw order (visible or not), bounded by the master range.
    RowId firstRow();
    RowId lastRow();
    RowId nextRow(RowId id);
    RowId prevRow(RowId id);
    // Visible rows only.
    RowId seekFirst();
    RowId seekLast();
    RowId seekNext(RowId from);
    RowId seekPrev(RowId from);
    void rulesChanged();
    int countVisible();
    int position();
};

// Small steps of every navigation move, inline for the hot loops.
inline bool View::masterMatch(const Value* r) const {
    if (!linkActive)
        return true;
    for (std::size_t i = 0; i < detailCols.size(); ++i) {
        if (!(r[detailCols[i]] == linkKey[i]))
            return false;
    }
    return true;
}

inline bool View::filterActive() const {
    return filtered && compiled;
}

inline bool View::visible(RowId id) const {
    if (!store->isLive(id))
        return false;
    const Value* r = store->row(id);
    return masterMatch(r) && (!filterActive() || compiled->matches(r));
}

// With a master link on the leading fields of the active index, only the index range of
// the master's key is walked.
inline bool View::rangeMode() const {
    return linkActive && active && indexLeadsWith(*active, detailCols);
}

inline bool View::inRange(RowId id) {
    return !rangeMode() || active->compareProbe(id, linkProbe()) == 0;
}

// Position of a live row in the active index, cached across navigation steps.
inline View::Pos View::positionOf(RowId id) {
    if (cache.itRow == id && cache.itVersion == store->version && cache.itIndex == active)
        return cache.it;
    return remember(active->find(id));
}

inline View::Pos View::remember(Pos p) {
    cache.it = p;
    cache.itRow = active->isEnd(p) ? kNoRow : active->at(p);
    cache.itVersion = store->version;
    cache.itIndex = active;
    return p;
}

// The order or the rows it shows changed: cached counts are stale.
inline void View::rulesChanged() {
    ++rulesStamp;
}

} // namespace zd::ds::detail
