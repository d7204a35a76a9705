#pragma once

#include "platform/dataset/Table.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The rows of a table, shared by the table and its second cursors, with the indexes over
// them. Rows are numbered by RowId in the order they were created (which breaks ties in every
// index) and stored one after another in one array of cells. Ids are reused only after the
// store is emptied, which changes its generation.
namespace zd::ds::detail {

using RowId = std::uint32_t;
inline constexpr RowId kNoRow = 0xFFFFFFFFu;

struct Store;

struct IndexSpec {
    std::string name;   // "" for an ad-hoc index made by setIndexFieldNames
    std::string fields; // as declared
    std::vector<int> cols;
    bool descending = false;
    bool caseInsensitive = false;
    bool unique = false;
    bool primary = false;
};

// Key values to search for: the first `count` key columns of an index.
struct Probe {
    const Value* const* values;
    int count;
};

// An index entry: the row and the first 16 bytes of an order-preserving encoding of its key,
// so most comparisons never touch the row.
struct Entry {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    RowId id = kNoRow;
    std::uint32_t exactCols = 0; // leading key columns the 16 bytes hold completely
};

// A probe with its encoded prefix and the mask of the bytes the probe's columns cover.
struct ProbeKey {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    std::uint64_t maskHi = 0;
    std::uint64_t maskLo = 0;
    std::uint32_t exactCols = 0;
    Probe probe{nullptr, 0};
};

// The rows of one index in key order (ties by first post): a list of sorted chunks, searched
// in two binary steps over contiguous memory. Positions are invalidated by any change.
class Index {
public:
    struct Pos {
        std::uint32_t chunk = 0;
        std::uint32_t off = 0;
        friend bool operator==(Pos, Pos) = default;
    };

    Index(const Store* store, IndexSpec s) : spec(std::move(s)), store_(store) {}
    IndexSpec spec;
    // Not yet built (after a load): holds nothing and is skipped by row changes until
    // Store::ready() builds it.
    bool stale = false;

    Pos begin() const { return {0, 0}; }
    Pos end() const { return {std::uint32_t(chunks_.size()), 0}; }
    bool isEnd(Pos p) const { return p.chunk >= chunks_.size(); }
    bool isBegin(Pos p) const { return p.chunk == 0 && p.off == 0; }
    RowId at(Pos p) const { return chunks_[p.chunk][p.off].id; }
    Pos next(Pos p) const {
        if (++p.off >= chunks_[p.chunk].size()) {
            ++p.chunk;
            p.off = 0;
        }
        return p;
    }
    // Precondition: !isBegin(p).
    Pos prev(Pos p) const {
        if (p.off > 0) {
            --p.off;
            return p;
        }
        --p.chunk;
        p.off = std::uint32_t(chunks_[p.chunk].size() - 1);
        return p;
    }
    std::size_t size() const { return size_; }

    ProbeKey probeKey(const Probe& probe) const;
    // First entry whose key (first probe.count columns) is not less than the probe / greater.
    Pos lowerBound(const ProbeKey& key) const;
    Pos upperBound(const ProbeKey& key) const;
    // First entry not before / after the place of a row (live or removed) in this order.
    Pos lowerBoundRow(RowId id) const;
    Pos upperBoundRow(RowId id) const;
    Pos find(RowId id) const; // end() when absent

    // Adds a live row (its current values) and returns its position.
    Pos insert(RowId id);
    // Removes a row; call before its values change.
    void erase(RowId id);
    void clear();
    // Fills the index anew (faster than inserting one by one). `scratch`: memory the caller
    // no longer needs, used for sorting when it holds two entries per row.
    void build(const std::vector<RowId>& ids, std::span<std::byte> scratch = {});

    // Row key against the probe, in index order (descending already applied); 0 = equal.
    int compareProbe(RowId a, const Probe& p) const;
    int compareProbe(RowId a, const ProbeKey& k) const;
    // Whether the entry at `p` matches the probe's columns, decided from the entry's bytes
    // alone: 1 equal, 0 different, -1 undecided (the row must be read).
    int quickEquals(Pos p, const ProbeKey& k) const;
    // Whether two rows have equal keys under this index's rules.
    bool sameKey(RowId a, RowId b) const;

private:
    Entry entryOf(RowId id) const;
    bool less(const Entry& a, const Entry& b) const;
    template <class Before> Pos partitionPoint(Before before) const;
    // Sorts n entries, moving them between `all` and `tmp`; returns the array holding them.
    Entry* sortEntries(Entry* all, Entry* tmp, std::size_t n) const;
    void splitIfFull(std::uint32_t chunk);

    int compareTie(const Entry& e, const ProbeKey& k) const;

    const Store* store_;
    std::vector<std::vector<Entry>> chunks_;
    std::vector<Entry> mins_; // first entry of each chunk
    std::size_t size_ = 0;
};

struct Store {
    std::string tableName; // for messages
    std::vector<FieldDef> columns;
    std::size_t width = 0;              // columns.size(), fixed once rows exist
    std::vector<Value> cells;           // row-major, `width` cells per row
    std::vector<std::uint8_t> rowState; // kLive or kRemoved (values kept) per row
    std::uint64_t generation = 0;       // changes when the store is emptied
    std::vector<RowId> natural;         // creation order; may hold dead ids
    std::size_t naturalDead = 0;
    std::uint64_t naturalEpoch = 0; // changes when positions in `natural` shift
    std::vector<std::unique_ptr<Index>> indexes;
    std::uint64_t version = 0; // changes with every stored change
    std::size_t liveCount = 0;
    std::int32_t nextAutoInc = 1;

    int findColumn(std::string_view name) const;
    // Named index (any case) or, with `adhocFields`, the ad-hoc index on those fields.
    Index* findIndex(std::string_view name) const;
    Index* findAdhocIndex(std::string_view fields) const;
    // Resolves `def` against the columns and fills the index. Throws ds::Error for an
    // unknown column, KeyViolation when a unique index does not hold.
    // With `deferred`, a non-unique index is only built when first used (see ready()).
    // `scratch` as for Index::build.
    Index* addIndex(const IndexDef& def, bool adhoc = false, bool deferred = false,
                    std::span<std::byte> scratch = {});
    // Builds a deferred index; returns it.
    Index* ready(Index* index);

    // Stores a new row placed before `before` in creation order (kNoRow: last), taking the
    // values out of `values`. Throws KeyViolation, stores nothing and leaves `values` as it
    // was when a unique index refuses the row.
    RowId insertRow(std::vector<Value>& values, RowId before);
    // Replaces the values of a live row (taking them out of `values`, which receives the old
    // ones). KeyViolation leaves the row and `values` as they were.
    void updateRow(RowId id, std::vector<Value>& values);
    // Appends a null row for a loader to fill (no index upkeep; indexes are built
    // afterwards). The pointer is valid until the next row is added.
    Value* appendLoadedRow();
    // Takes back the row appendLoadedRow() added last (a loader that merged it elsewhere).
    void dropLastLoadedRow();
    void removeRow(RowId id);
    void clear();

    static constexpr std::uint8_t kLive = 1;
    static constexpr std::uint8_t kRemoved = 2;

    std::size_t rowCount() const { return rowState.size(); }
    const Value* row(RowId id) const { return cells.data() + std::size_t(id) * width; }
    Value* row(RowId id) { return cells.data() + std::size_t(id) * width; }
    bool isLive(RowId id) const { return id < rowState.size() && rowState[id] == kLive; }
    // A live or removed row: its values are kept, so it has a place in every index order.
    bool hasValues(RowId id) const { return id < rowState.size(); }

private:
    [[noreturn]] void throwKeyViolation(const Index& index, RowId id) const;
    void compactNatural();
};

// Splits "A;B" into names (blanks around names dropped, empty parts skipped).
std::vector<std::string> splitNames(std::string_view list);

} // namespace zd::ds::detail
