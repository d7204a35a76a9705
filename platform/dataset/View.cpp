/*
 * Walks a view's rows in the active index's order, or in the store's creation order (`natural`)
 * when no index is active. When the master link covers the index's leading columns, walks are
 * clipped to the master key's range. The raw steps pass every row in range, and the seek steps
 * built on them skip rows that `visible` rejects. Index steps go through `remember`, so the next
 * step from the returned row reuses that position instead of searching again.
 */
#include "platform/dataset/View.h"

#include <algorithm>

namespace zd::ds::detail {

// True when the index's first columns equal `cols` in the same order: an index on (2,5,7) leads
// with (2,5) but not with (5,2); an empty `cols` always leads.
bool View::indexLeadsWith(const Index& ix, const std::vector<int>& cols) const {
    if (ix.spec.cols.size() < cols.size())
        return false;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (ix.spec.cols[i] != cols[i])
            return false;
    }
    return true;
}

// The returned Probe points into `linkPtrs`, which is rebuilt here, so it is meant to be used
// before the next call.
Probe View::linkProbe() {
    linkPtrs.clear();
    for (const auto& v : linkKey)
        linkPtrs.push_back(&v);
    return Probe{linkPtrs.data(), int(linkPtrs.size())};
}

// Fast path: the cached slot still holds `id`, as it does when stepping from the row just
// returned. Otherwise a linear search; an unknown id caches and returns -1.
long View::naturalIndexOf(RowId id) {
    const auto& nat = store->natural;
    if (cache.natural >= 0 && std::size_t(cache.natural) < nat.size() &&
        nat[std::size_t(cache.natural)] == id)
        return cache.natural;
    const auto it = std::find(nat.begin(), nat.end(), id);
    cache.natural = it == nat.end() ? -1 : long(it - nat.begin());
    return cache.natural;
}

// Raw order (visible or not), bounded by the master range.
RowId View::firstRow() {
    if (active) {
        // In range mode the walk starts at the first entry not below the master key; that entry
        // may hold a larger key, which `inRange` then rejects.
        const Pos p = remember(rangeMode() ? active->lowerBound(active->probeKey(linkProbe()))
                                           : active->begin());
        if (active->isEnd(p) || !inRange(active->at(p)))
            return kNoRow;
        return active->at(p);
    }
    return store->natural.empty() ? kNoRow : store->natural.front();
}

RowId View::lastRow() {
    if (active) {
        // The upper bound lies one past the last entry with the master key, so stepping back once
        // gives the last match, or a smaller key when nothing matches.
        Pos p = rangeMode() ? active->upperBound(active->probeKey(linkProbe())) : active->end();
        if (active->isBegin(p))
            return kNoRow;
        p = remember(active->prev(p));
        return inRange(active->at(p)) ? active->at(p) : kNoRow;
    }
    return store->natural.empty() ? kNoRow : store->natural.back();
}

RowId View::nextRow(RowId id) {
    if (active) {
        Pos p;
        if (store->isLive(id)) {
            p = positionOf(id);
            if (active->isEnd(p))
                return kNoRow;
            p = active->next(p);
        } else if (store->hasValues(id)) {
            p = active->upperBoundRow(id); // a removed row: continue after its place
        } else {
            return kNoRow;
        }
        remember(p);
        if (active->isEnd(p) || !inRange(active->at(p)))
            return kNoRow;
        return active->at(p);
    }
    const long i = naturalIndexOf(id);
    if (i < 0 || std::size_t(i) + 1 >= store->natural.size())
        return kNoRow;
    // Cached so that a step from the returned row hits the fast path in `naturalIndexOf`.
    cache.natural = i + 1;
    return store->natural[std::size_t(i) + 1];
}

RowId View::prevRow(RowId id) {
    if (active) {
        Pos p;
        if (store->isLive(id)) {
            p = positionOf(id);
            if (active->isEnd(p))
                return kNoRow;
        } else if (store->hasValues(id)) {
            p = active->lowerBoundRow(id);
        } else {
            return kNoRow;
        }
        if (active->isBegin(p))
            return kNoRow;
        p = remember(active->prev(p));
        return inRange(active->at(p)) ? active->at(p) : kNoRow;
    }
    const long i = naturalIndexOf(id);
    // Covers both an unknown row (-1) and the first row (0).
    if (i <= 0)
        return kNoRow;
    cache.natural = i - 1;
    return store->natural[std::size_t(i) - 1];
}

RowId View::seekFirst() {
    RowId r = firstRow();
    while (r != kNoRow && !visible(r))
        r = nextRow(r);
    return r;
}

RowId View::seekLast() {
    RowId r = lastRow();
    while (r != kNoRow && !visible(r))
        r = prevRow(r);
    return r;
}

RowId View::seekNext(RowId from) {
    RowId r = nextRow(from);
    while (r != kNoRow && !visible(r))
        r = nextRow(r);
    return r;
}

RowId View::seekPrev(RowId from) {
    RowId r = prevRow(from);
    while (r != kNoRow && !visible(r))
        r = prevRow(r);
    return r;
}

int View::countVisible() {
    // The count depends only on the rules and the rows, so moving the cursor keeps it valid.
    if (cache.countStamp == rulesStamp && cache.countVersion == store->version)
        return cache.count;
    int n = 0;
    for (RowId r = seekFirst(); r != kNoRow; r = seekNext(r))
        ++n;
    cache.count = n;
    cache.countStamp = rulesStamp;
    cache.countVersion = store->version;
    return n;
}

// 1-based place of the current row among the visible rows (a current row the rules no
// longer show counts where it stands).
int View::position() {
    if (cur == kNoRow)
        return 0;
    if (cache.posStamp == rulesStamp && cache.posVersion == store->version && cache.posRow == cur)
        return cache.pos;
    int n = 0;
    // Walks the raw order rather than the seek steps, so `cur` counts even when hidden. Visible A,
    // hidden B, hidden current C gives 2. If `cur` is never reached, the result is the number of
    // visible rows in range.
    for (RowId r = firstRow(); r != kNoRow; r = nextRow(r)) {
        if (r == cur) {
            ++n;
            break;
        }
        if (visible(r))
            ++n;
    }
    cache.pos = n;
    cache.posRow = cur;
    cache.posStamp = rulesStamp;
    cache.posVersion = store->version;
    return n;
}

} // namespace zd::ds::detail
