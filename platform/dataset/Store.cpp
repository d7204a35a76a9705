/*
 * Keeps table rows as a flat array of cells addressed by row id, with a natural order list and any
 * number of sorted indexes. Each index stores its rows in chunks of Entry records ordered by a
 * 16-byte order-preserving key prefix; the full values are read only when prefixes tie and some
 * column is not held completely. Row insertion, update and removal keep every non-stale index in
 * step and undo their index changes when a unique index finds a duplicate. Removed rows keep their
 * cells, so cursors can still reposition by them. The version, naturalEpoch and generation
 * counters are bumped for other code to notice changes.
 */
#include "platform/dataset/Store.h"

#include "platform/dataset/TextUtil.h"
#include "platform/dataset/ValueOps.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace zd::ds::detail {

using value_ops::compareKeys;

namespace {

// A chunk splits once it holds more than kChunkMax entries; build() fills chunks only to
// kChunkFill, leaving room to grow.
constexpr std::size_t kChunkMax = 512;
constexpr std::size_t kChunkFill = 256;

// Writes the order-preserving encoding of a key into 16 bytes: per column a kind byte (the
// order compareKeys gives kinds) and the value; a text gives as many bytes as fit and ends the
// encoding. Returns the bytes used; `exactCols` receives how many leading columns are held
// completely, so that equal bytes there mean equal values.
int encodeKey(const Value* const* values, int count, bool ci, unsigned char (&out)[16],
              std::uint32_t& exactCols) {
    // Each non-text value takes one kind byte plus its payload: 1 byte for null, 2 for a boolean
    // and 5 otherwise. Four integer columns need 20 bytes, so only three are written: 15 bytes,
    // with exactCols = 3.
    int n = 0;
    exactCols = 0;
    for (int c = 0; c < count; ++c) {
        const Value& v = *values[c];
        int need = 1;
        switch (v.kind()) {
        case Value::Kind::Null:
            break;
        case Value::Kind::Boolean:
            need = 2;
            break;
        case Value::Kind::Text:
            need = 16; // handled below
            break;
        default:
            need = 5;
        }
        if (v.kind() != Value::Kind::Text && n + need > 16)
            return n; // no room for this column: the bytes end before it
        out[n++] = static_cast<unsigned char>(v.kind());
        auto put32 = [&](std::uint32_t x) {
            out[n++] = static_cast<unsigned char>(x >> 24);
            out[n++] = static_cast<unsigned char>(x >> 16);
            out[n++] = static_cast<unsigned char>(x >> 8);
            out[n++] = static_cast<unsigned char>(x);
        };
        switch (v.kind()) {
        case Value::Kind::Null:
            break;
        case Value::Kind::Integer:
            // Flipping the sign bit makes unsigned byte order match signed order: -1 becomes
            // 0x7FFFFFFF and 0 becomes 0x80000000.
            put32(std::uint32_t(v.integer()) ^ 0x80000000u);
            break;
        case Value::Kind::Boolean:
            out[n++] = v.boolean() ? 1 : 0;
            break;
        case Value::Kind::Date:
            // Year Y, month M and day D give Y*10000 + M*100 + D, which orders dates as calendar
            // order does.
            put32(std::uint32_t(v.date().year * 10000 + v.date().month * 100 + v.date().day));
            break;
        case Value::Kind::Time:
            // Milliseconds since midnight; 01:00:00.000 gives 3600000.
            put32(std::uint32_t(((v.time().hour * 60 + v.time().minute) * 60 + v.time().second) *
                                    1000 +
                                v.time().msec));
            break;
        case Value::Kind::Text: {
            // Held completely when it fits, has no NUL (the padding) and, ignoring case, is
            // ASCII (other letters are folded by code point, not byte).
            const std::string_view t = v.text();
            const std::size_t take = std::min<std::size_t>(t.size(), std::size_t(16 - n));
            // The encoding buffer is zero-padded, so a text holding NUL bytes could tie with a
            // shorter one and is never counted as exact.
            bool exact = take == t.size() && std::memchr(t.data(), 0, take) == nullptr;
            if (!ci) {
                std::memcpy(out + n, t.data(), take);
                n += int(take);
            } else {
                for (std::size_t i = 0; i < take; ++i) {
                    const auto b = static_cast<unsigned char>(t[i]);
                    if (b >= 0x80) {
                        out[n++] = 0x80; // every folded non-ASCII character sorts after ASCII
                        exact = false;
                        break;
                    }
                    out[n++] = static_cast<unsigned char>(text::asciiUpper(char(b)));
                }
            }
            if (exact)
                ++exactCols;
            // The text fills or ends the encoding, so later columns are left to the full
            // comparison.
            return 16; // nothing after a text is encoded
        }
        }
        ++exactCols;
    }
    return n;
}

// The 16 bytes as two big-endian words, so comparing the words compares the bytes in order.
void pack(const unsigned char (&b)[16], std::uint64_t& hi, std::uint64_t& lo) {
    std::memcpy(&hi, b, 8);
    std::memcpy(&lo, b + 8, 8);
    if constexpr (std::endian::native == std::endian::little) {
        hi = __builtin_bswap64(hi);
        lo = __builtin_bswap64(lo);
    }
}

// Compares the packed prefixes as unsigned words, which matches byte-by-byte order.
inline int comparePrefix(std::uint64_t ahi, std::uint64_t alo, std::uint64_t bhi,
                         std::uint64_t blo) {
    if (ahi != bhi)
        return ahi < bhi ? -1 : 1;
    if (alo != blo)
        return alo < blo ? -1 : 1;
    return 0;
}

} // namespace

// Builds a row's entry from its first 16 index columns at most; its bytes start zeroed so that
// unused bytes compare low.
Entry Index::entryOf(RowId id) const {
    const Value* r = store_->row(id);
    const Value* vals[16];
    const int count = int(std::min<std::size_t>(spec.cols.size(), 16));
    for (int i = 0; i < count; ++i)
        vals[i] = &r[spec.cols[std::size_t(i)]];
    unsigned char bytes[16] = {};
    Entry e;
    encodeKey(vals, count, spec.caseInsensitive, bytes, e.exactCols);
    pack(bytes, e.hi, e.lo);
    e.id = id;
    return e;
}

// The mask covers only the bytes the probe wrote, so a probe on fewer columns than the index
// compares only against the matching leading part of each entry.
ProbeKey Index::probeKey(const Probe& probe) const {
    unsigned char bytes[16] = {};
    ProbeKey k;
    const int used = encodeKey(probe.values, std::min(probe.count, 16), spec.caseInsensitive, bytes,
                               k.exactCols);
    unsigned char mask[16] = {};
    for (int i = 0; i < used && i < 16; ++i)
        mask[i] = 0xFF;
    pack(bytes, k.hi, k.lo);
    pack(mask, k.maskHi, k.maskLo);
    k.probe = probe;
    return k;
}

int Index::compareProbe(RowId a, const Probe& p) const {
    const Value* ra = store_->row(a);
    for (int i = 0; i < p.count; ++i) {
        int c = compareKeys(ra[spec.cols[std::size_t(i)]], *p.values[i], spec.caseInsensitive);
        if (c != 0)
            return spec.descending ? -c : c;
    }
    return 0;
}

// Orders an entry against a probe. It first compares masked bytes, with the result reversed for
// descending indexes. Equal bytes settle equality only when both sides hold all probed columns
// completely; otherwise the row's real values are compared.
int Index::compareTie(const Entry& e, const ProbeKey& k) const {
    const int c = comparePrefix(e.hi & k.maskHi, e.lo & k.maskLo, k.hi, k.lo);
    if (c != 0)
        return spec.descending ? -c : c;
    const auto count = std::uint32_t(k.probe.count);
    if (e.exactCols >= count && k.exactCols >= count)
        return 0; // both held completely: the bytes decide
    return compareProbe(e.id, k.probe);
}

int Index::compareProbe(RowId a, const ProbeKey& k) const {
    return compareTie(entryOf(a), k);
}

// Returns 0 when the keys surely differ, 1 when they are surely equal, and -1 when only a full
// value comparison can tell.
int Index::quickEquals(Pos p, const ProbeKey& k) const {
    const Entry& e = chunks_[p.chunk][p.off];
    if ((e.hi & k.maskHi) != k.hi || (e.lo & k.maskLo) != k.lo)
        return 0;
    const auto count = std::uint32_t(k.probe.count);
    return (e.exactCols >= count && k.exactCols >= count) ? 1 : -1;
}

// Compares every index column, not just the prefix; unique checks rely on this.
bool Index::sameKey(RowId a, RowId b) const {
    const Value* ra = store_->row(a);
    const Value* rb = store_->row(b);
    for (int col : spec.cols) {
        if (compareKeys(ra[col], rb[col], spec.caseInsensitive) != 0)
            return false;
    }
    return true;
}

// Total order over entries: prefix bytes, then full values when a prefix is not complete, then row
// id. Equal keys therefore keep ascending id order even in a descending index, and no two entries
// are ever equal.
bool Index::less(const Entry& a, const Entry& b) const {
    const int c = comparePrefix(a.hi, a.lo, b.hi, b.lo);
    if (c != 0)
        return spec.descending ? c > 0 : c < 0;
    const auto all = std::uint32_t(spec.cols.size());
    if (a.exactCols < all || b.exactCols < all) {
        const Value* ra = store_->row(a.id);
        const Value* rb = store_->row(b.id);
        for (int col : spec.cols) {
            const int k = compareKeys(ra[col], rb[col], spec.caseInsensitive);
            if (k != 0)
                return spec.descending ? k > 0 : k < 0;
        }
    }
    return a.id < b.id;
}

// `before` must be true for a leading run of entries and false after it. mins_ holds each chunk's
// first entry.
template <class Before> Index::Pos Index::partitionPoint(Before before) const {
    // Chunks whose first entry is before the target: the target is in the last of them.
    const auto firstNot = std::partition_point(mins_.begin(), mins_.end(), before);
    std::size_t chunk = std::size_t(firstNot - mins_.begin());
    // Even the first chunk's first entry is not before the target, so the answer is the very
    // start.
    if (chunk == 0)
        return begin();
    --chunk;
    const auto& c = chunks_[chunk];
    // Offset 0 is already known to be before the target, so the search starts at 1. If the chunk
    // runs out, the answer is the start of the next chunk.
    const auto it = std::partition_point(c.begin() + 1, c.end(), before);
    if (it == c.end())
        return {std::uint32_t(chunk + 1), 0};
    return {std::uint32_t(chunk), std::uint32_t(it - c.begin())};
}

Index::Pos Index::lowerBound(const ProbeKey& k) const {
    return partitionPoint([&](const Entry& e) { return compareTie(e, k) < 0; });
}

Index::Pos Index::upperBound(const ProbeKey& k) const {
    return partitionPoint([&](const Entry& e) { return compareTie(e, k) <= 0; });
}

Index::Pos Index::lowerBoundRow(RowId id) const {
    const Entry x = entryOf(id);
    return partitionPoint([&](const Entry& e) { return less(e, x); });
}

Index::Pos Index::upperBoundRow(RowId id) const {
    const Entry x = entryOf(id);
    return partitionPoint([&](const Entry& e) { return !less(x, e); });
}

// Because less() is a total order that includes the id, the lower bound of a row's own entry lands
// exactly on it when present.
Index::Pos Index::find(RowId id) const {
    const Pos p = lowerBoundRow(id);
    return (!isEnd(p) && at(p) == id) ? p : end();
}

void Index::splitIfFull(std::uint32_t chunk) {
    auto& c = chunks_[chunk];
    if (c.size() <= kChunkMax)
        return;
    // The upper half, one entry larger for an odd size, becomes a new chunk, and its first entry
    // is recorded in mins_.
    std::vector<Entry> upper(c.begin() + std::ptrdiff_t(c.size() / 2), c.end());
    c.resize(c.size() / 2);
    const Entry first = upper.front();
    chunks_.insert(chunks_.begin() + chunk + 1, std::move(upper));
    mins_.insert(mins_.begin() + chunk + 1, first);
}

Index::Pos Index::insert(RowId id) {
    const Entry e = entryOf(id);
    ++size_;
    if (chunks_.empty()) {
        chunks_.push_back({e});
        mins_.push_back(e);
        return begin();
    }
    // Past every entry: append to the end of the last chunk.
    Pos p = partitionPoint([&](const Entry& x) { return less(x, e); });
    if (isEnd(p)) {
        p.chunk = std::uint32_t(chunks_.size() - 1);
        p.off = std::uint32_t(chunks_.back().size());
    }
    auto& c = chunks_[p.chunk];
    c.insert(c.begin() + p.off, e);
    // Inserting at offset 0 changes the chunk's first entry, which partitionPoint reads from
    // mins_.
    if (p.off == 0)
        mins_[p.chunk] = e;
    const std::size_t half = c.size() / 2;
    const bool splits = c.size() > kChunkMax;
    splitIfFull(p.chunk);
    // Moves the returned position into the new chunk when the entry landed in the moved half. For
    // example, 513 entries with an insert at offset 400 gives half = 256, so the result is the
    // next chunk at offset 144.
    if (splits && p.off >= half) {
        p.chunk += 1;
        p.off -= std::uint32_t(half);
    }
    return p;
}

// Needs the row's cells to still hold the values it was indexed with, because find() re-derives
// its entry from them. Absent rows are ignored.
void Index::erase(RowId id) {
    const Pos p = find(id);
    if (isEnd(p))
        return;
    --size_;
    auto& c = chunks_[p.chunk];
    c.erase(c.begin() + p.off);
    if (c.empty()) {
        chunks_.erase(chunks_.begin() + p.chunk);
        mins_.erase(mins_.begin() + p.chunk);
    } else if (p.off == 0) {
        mins_[p.chunk] = c.front();
    }
}

void Index::clear() {
    chunks_.clear();
    mins_.clear();
    size_ = 0;
}

// Sorts entries as less() orders them: a stable radix sort on the 16 prefix bytes (ties keep
// row id order), then the full comparison only within runs of equal prefixes that some entry
// does not hold completely. Far fewer passes over memory than a comparison sort.
Entry* Index::sortEntries(Entry* all, Entry* tmp, std::size_t n) const {
    const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
    // The radix passes are stable, so sorting by id first leaves ties in id order, as less()
    // requires.
    if (!std::is_sorted(all, all + n, byId))
        std::sort(all, all + n, byId);
    // For descending indexes every byte is inverted, so the ascending radix sort yields descending
    // keys while ties stay in id order.
    const std::uint64_t flip = spec.descending ? ~std::uint64_t(0) : 0;
    // Byte k of the key: k 0..7 of `lo`, 8..15 of `hi`, least significant first.
    const auto byteOf = [flip](const Entry& e, int k) {
        const std::uint64_t word = (k < 8 ? e.lo : e.hi) ^ flip;
        return std::size_t((word >> ((k % 8) * 8)) & 0xFF);
    };
    // All sixteen histograms in one read; bytes every entry shares need no pass.
    std::vector<std::array<std::uint32_t, 256>> count(16);
    for (const Entry* e = all; e != all + n; ++e) {
        for (int k = 0; k < 16; ++k)
            ++count[std::size_t(k)][byteOf(*e, k)];
    }
    // Least significant byte first (lo, then hi), so the last pass over byte 15 decides the most.
    // A byte where one bucket holds all n entries cannot reorder anything and is skipped.
    for (int k = 0; k < 16; ++k) {
        auto& c = count[std::size_t(k)];
        if (std::find(c.begin(), c.end(), n) != c.end())
            continue;
        std::uint32_t start = 0;
        // Turns counts into starting offsets: counts 3, 0, 2 become 0, 3, 3.
        for (auto& m : c)
            start += std::exchange(m, start);
        for (const Entry* e = all; e != all + n; ++e)
            new (tmp + c[byteOf(*e, k)]++) Entry(*e);
        // The buffers swap roles after each pass, so the result may end up in either; the returned
        // pointer names it.
        std::swap(all, tmp);
    }
    const auto cols = std::uint32_t(spec.cols.size());
    // Runs of equal prefixes are re-sorted by the full comparison only when some entry in the run
    // is not held completely.
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        bool inexact = all[i].exactCols < cols;
        while (j < n && all[j].hi == all[i].hi && all[j].lo == all[i].lo) {
            inexact = inexact || all[j].exactCols < cols;
            ++j;
        }
        if (inexact && j - i > 1)
            std::sort(all + i, all + j, [&](const Entry& a, const Entry& b) { return less(a, b); });
        i = j;
    }
    return all;
}

void Index::build(const std::vector<RowId>& ids, std::span<std::byte> scratch) {
    const std::size_t n = ids.size();
    // Two arrays of entries that the sort moves between: in the caller's scratch memory when
    // it is large enough (already touched, so no fresh pages to fault in), else our own.
    void* room = scratch.data();
    std::size_t roomSize = scratch.size();
    std::vector<Entry> own;
    Entry* all = nullptr;
    // std::align moves `room` to an aligned address and shrinks roomSize, and it fails when 2n
    // entries no longer fit.
    if (n > 0 && std::align(alignof(Entry), 2 * n * sizeof(Entry), room, roomSize)) {
        all = static_cast<Entry*>(room);
    } else {
        own.resize(2 * n);
        all = own.data();
    }
    // The rows are read one after another but far apart: fetch a few ahead.
    constexpr std::size_t kAhead = 8;
    // Only the first index column is prefetched.
    const std::size_t keyCol = std::size_t(spec.cols.front());
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(store_->row(ids[i + kAhead]) + keyCol);
        new (all + i) Entry(entryOf(ids[i]));
    }
    const Entry* sorted = n > 0 ? sortEntries(all, all + n, n) : all;
    clear();
    // Chunks are cut at kChunkFill entries; mins_ gets each chunk's first entry.
    for (std::size_t i = 0; i < n; i += kChunkFill) {
        const std::size_t end = std::min(n, i + kChunkFill);
        chunks_.emplace_back(sorted + i, sorted + end);
        mins_.push_back(sorted[i]);
    }
    size_ = n;
}

// Splits a ';' list, trims spaces and drops empty parts: "a; b;;c" gives a, b and c. The loop runs
// to start == size so the part after the last ';' is read.
std::vector<std::string> splitNames(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view part = list.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            out.emplace_back(part);
        start = end + 1;
    }
    return out;
}

// Case-insensitive for ASCII only; returns the first match, or -1.
int Store::findColumn(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (text::equalsIgnoringAsciiCase(columns[i].name, name))
            return int(i);
    }
    return -1;
}

// Unnamed (ad hoc) indexes are never found by name.
Index* Store::findIndex(std::string_view name) const {
    for (const auto& ix : indexes) {
        if (!ix->spec.name.empty() && text::equalsIgnoringAsciiCase(ix->spec.name, name))
            return ix.get();
    }
    return nullptr;
}

// Matches only unnamed indexes whose column list equals the named fields in the same order. An
// unknown field resolves to -1 and matches no column.
Index* Store::findAdhocIndex(std::string_view fields) const {
    const auto wanted = splitNames(fields);
    for (const auto& ix : indexes) {
        if (!ix->spec.name.empty() || ix->spec.cols.size() != wanted.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < wanted.size() && same; ++i)
            same = findColumn(wanted[i]) == ix->spec.cols[i];
        if (same)
            return ix.get();
    }
    return nullptr;
}

// Rebuilds a stale index from the live rows in natural order before handing it out; a null index
// passes through.
Index* Store::ready(Index* index) {
    if (index && index->stale) {
        std::vector<RowId> ids;
        ids.reserve(liveCount);
        for (RowId id : natural) {
            if (isLive(id))
                ids.push_back(id);
        }
        index->build(ids);
        index->stale = false;
    }
    return index;
}

Index* Store::addIndex(const IndexDef& def, bool adhoc, bool deferred,
                       std::span<std::byte> scratch) {
    IndexSpec spec;
    spec.name = adhoc ? std::string() : def.name;
    spec.fields = def.fields;
    spec.descending = def.descending;
    spec.caseInsensitive = def.caseInsensitive;
    spec.unique = def.unique;
    spec.primary = def.primary;
    for (const auto& name : splitNames(def.fields)) {
        const int col = findColumn(name);
        if (col < 0)
            throw Error(tableName + ": index '" + def.name + "' names unknown field '" + name +
                        "'");
        spec.cols.push_back(col);
    }
    if (spec.cols.empty())
        throw Error(tableName + ": index '" + def.name + "' has no fields");
    auto index = std::make_unique<Index>(this, std::move(spec));
    // A deferred non-unique index is left empty and stale until ready(). Unique indexes are always
    // built now so that duplicates are reported at once.
    if (deferred && !index->spec.unique) {
        index->stale = true;
        indexes.push_back(std::move(index));
        return indexes.back().get();
    }
    std::vector<RowId> ids;
    ids.reserve(liveCount);
    for (RowId id : natural) {
        if (isLive(id))
            ids.push_back(id);
    }
    index->build(ids, scratch);
    // Equal keys sit next to each other in index order, so checking neighbours finds any
    // duplicate. The first one found throws before the index is added.
    if (index->spec.unique && index->size() > 1) {
        RowId prev = index->at(index->begin());
        for (auto p = index->next(index->begin()); !index->isEnd(p); p = index->next(p)) {
            if (index->sameKey(prev, index->at(p)))
                throwKeyViolation(*index, index->at(p));
            prev = index->at(p);
        }
    }
    indexes.push_back(std::move(index));
    return indexes.back().get();
}

// Builds a message listing each key column as name='value' or name=null, then throws KeyViolation.
void Store::throwKeyViolation(const Index& index, RowId id) const {
    std::string key;
    for (int col : index.spec.cols) {
        if (!key.empty())
            key += ", ";
        key += columns[std::size_t(col)].name;
        key += '=';
        const Value& v = row(id)[col];
        if (v.isNull()) {
            key += "null";
        } else {
            key += '\'';
            key += v.toString();
            key += '\'';
        }
    }
    throw KeyViolation("Key violation: " + tableName + " already has a row with " + key +
                       " in unique index '" + index.spec.name + "'");
}

// A row just inserted into `ix` at `p` clashes with a neighbour of equal key.
static bool clashes(const Index& ix, Index::Pos p) {
    // Equal keys are adjacent, so only the entries just before and after can match.
    const RowId id = ix.at(p);
    if (!ix.isBegin(p) && ix.sameKey(id, ix.at(ix.prev(p))))
        return true;
    const Index::Pos n = ix.next(p);
    return !ix.isEnd(n) && ix.sameKey(id, ix.at(n));
}

// Appends a live row of default cells at the end of the natural order for the caller to fill.
// Indexes are not touched here.
Value* Store::appendLoadedRow() {
    const RowId id = RowId(rowState.size());
    cells.resize(cells.size() + width);
    rowState.push_back(kLive);
    natural.push_back(id);
    ++liveCount;
    ++version;
    return row(id);
}

// Undoes the last appendLoadedRow.
void Store::dropLastLoadedRow() {
    cells.resize(cells.size() - width);
    rowState.pop_back();
    natural.pop_back();
    --liveCount;
    ++version;
}

// `values` must hold one value per column; they are moved into the new row's cells.
RowId Store::insertRow(std::vector<Value>& values, RowId before) {
    const RowId id = RowId(rowState.size());
    cells.insert(cells.end(), std::make_move_iterator(values.begin()),
                 std::make_move_iterator(values.end()));
    rowState.push_back(kLive);
    for (std::size_t done = 0; done < indexes.size(); ++done) {
        Index& ix = *indexes[done];
        if (ix.stale)
            continue;
        const Index::Pos p = ix.insert(id);
        if (ix.spec.unique && clashes(ix, p)) {
            // Removes the row from every index handled so far, the clashing one included, while
            // its cells still hold the key that erase() looks up by.
            for (std::size_t k = 0; k <= done; ++k) {
                if (!indexes[k]->stale)
                    indexes[k]->erase(id);
            }
            try {
                throwKeyViolation(ix, id);
            } catch (...) {
                // Gives the values back to the caller and drops the row slot, so the id is reused
                // by the next insert.
                std::move(row(id), row(id) + width, values.begin());
                cells.resize(cells.size() - width);
                rowState.pop_back();
                throw;
            }
        }
    }
    if (before == kNoRow) {
        natural.push_back(id);
    } else {
        auto pos = std::find(natural.begin(), natural.end(), before);
        natural.insert(pos, id);
        ++naturalEpoch;
    }
    ++liveCount;
    ++version;
    return id;
}

void Store::updateRow(RowId id, std::vector<Value>& values) {
    // Unindexes the row while it still holds the old values, which erase() needs in order to find
    // it.
    for (auto& ix : indexes) {
        if (!ix->stale)
            ix->erase(id);
    }
    std::swap_ranges(values.begin(), values.end(), row(id)); // `values` now holds the old ones
    for (std::size_t done = 0; done < indexes.size(); ++done) {
        Index& ix = *indexes[done];
        if (ix.stale)
            continue;
        const Index::Pos p = ix.insert(id);
        if (!ix.spec.unique || !clashes(ix, p))
            continue;
        // The message is taken while the row holds the new values, so it quotes the clashing key.
        std::string message;
        try {
            throwKeyViolation(ix, id);
        } catch (const KeyViolation& e) {
            message = e.what();
        }
        // Restores the row: removes it from the indexes it re-entered, swaps the old values back
        // and re-inserts it everywhere. Indexes after `done` were never re-entered, so all
        // non-stale indexes need it. The caller's vector ends up holding its new values again.
        for (std::size_t k = 0; k <= done; ++k) {
            if (!indexes[k]->stale)
                indexes[k]->erase(id);
        }
        std::swap_ranges(values.begin(), values.end(), row(id));
        for (auto& other : indexes) {
            if (!other->stale)
                other->insert(id);
        }
        throw KeyViolation(message);
    }
    ++version;
}

void Store::removeRow(RowId id) {
    if (!isLive(id))
        return;
    for (auto& ix : indexes) {
        if (!ix->stale)
            ix->erase(id);
    }
    // The values stay: a cursor still on this row finds its neighbours by them.
    rowState[id] = kRemoved;
    --liveCount;
    ++naturalDead;
    // Compacts only after more than 64 dead entries that are also over half the list, for example
    // 101 of 200.
    if (naturalDead > 64 && naturalDead * 2 > natural.size())
        compactNatural();
    ++version;
}

void Store::compactNatural() {
    // Positions in the natural order shift, so naturalEpoch changes.
    std::erase_if(natural, [this](RowId id) { return !isLive(id); });
    naturalDead = 0;
    ++naturalEpoch;
}

void Store::clear() {
    // An empty index is correct for an empty table, so even stale ones become current.
    for (auto& ix : indexes) {
        ix->clear();
        ix->stale = false;
    }
    // Ids start again; the new generation tells cursors and bookmarks of the old rows.
    cells.clear();
    rowState.clear();
    ++generation;
    natural.clear();
    naturalDead = 0;
    ++naturalEpoch;
    liveCount = 0;
    ++version;
}

} // namespace zd::ds::detail
