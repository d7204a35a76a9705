#pragma once

#include "platform/dataset/Table.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The rows of a table, shared by the table and its second cursors, with the indexes over
// them. Rows are numbered by RowId in the order they were created; ids are never reused while
// the store lives, so a bookmark can never land on another row.
namespace zd::ds::detail {

using RowId = std::uint32_t;
inline constexpr RowId kNoRow = 0xFFFFFFFFu;

struct Row {
    std::vector<Value> values;
    std::uint64_t seq = 0; // order of first post; breaks ties in every index
    bool live = false;
};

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

class IndexLess {
public:
    using is_transparent = void;
    IndexLess(const Store* store, const IndexSpec* spec) : store_(store), spec_(spec) {}
    bool operator()(RowId a, RowId b) const;
    bool operator()(RowId a, const Probe& p) const { return compareProbe(a, p) < 0; }
    bool operator()(const Probe& p, RowId a) const { return compareProbe(a, p) > 0; }
    // Row key against the probe, in index order (descending already applied).
    int compareProbe(RowId a, const Probe& p) const;

private:
    const Store* store_;
    const IndexSpec* spec_;
};

struct Index {
    Index(const Store* store, IndexSpec s) : spec(std::move(s)), set(IndexLess(store, &spec)) {}
    IndexSpec spec;
    std::set<RowId, IndexLess> set;
};

struct Store {
    std::string tableName; // for messages
    std::vector<FieldDef> columns;
    std::vector<Row> rows;
    std::vector<RowId> natural; // creation order; may hold dead ids
    std::size_t naturalDead = 0;
    std::uint64_t naturalEpoch = 0; // changes when positions in `natural` shift
    std::vector<std::unique_ptr<Index>> indexes;
    std::uint64_t version = 0; // changes with every stored change
    std::uint64_t nextSeq = 1;
    std::size_t liveCount = 0;
    std::int32_t nextAutoInc = 1;

    int findColumn(std::string_view name) const;
    // Named index (any case) or, with `adhocFields`, the ad-hoc index on those fields.
    Index* findIndex(std::string_view name) const;
    Index* findAdhocIndex(std::string_view fields) const;
    // Resolves `def` against the columns and fills the index. Throws ds::Error for an
    // unknown column, KeyViolation when a unique index does not hold.
    Index* addIndex(const IndexDef& def, bool adhoc = false);

    // Stores a new row placed before `before` in creation order (kNoRow: last), taking the
    // values out of `values`. Throws KeyViolation, stores nothing and leaves `values` as it
    // was when a unique index refuses the row.
    RowId insertRow(std::vector<Value>& values, RowId before);
    // Replaces the values of a live row (taking them out of `values`, which receives the old
    // ones). KeyViolation leaves the row and `values` as they were.
    void updateRow(RowId id, std::vector<Value>& values);
    // Appends a row loaded from a file (no index upkeep; indexes are built afterwards).
    void loadRow(std::vector<Value> values);
    void removeRow(RowId id);
    void clear();

    bool isLive(RowId id) const { return id < rows.size() && rows[id].live; }
    // A row whose values are still known (live, or removed but not cleared): it has a place
    // in every index order.
    bool hasValues(RowId id) const {
        return id < rows.size() && rows[id].values.size() == columns.size();
    }

private:
    [[noreturn]] void throwKeyViolation(const Index& index, RowId id) const;
    void compactNatural();
};

// Splits "A;B" into names (blanks around names dropped, empty parts skipped).
std::vector<std::string> splitNames(std::string_view list);

} // namespace zd::ds::detail
