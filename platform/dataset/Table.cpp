#include "platform/dataset/Table.h"

#include "platform/dataset/Filter.h"
#include "platform/dataset/Store.h"
#include "platform/dataset/TextUtil.h"
#include "platform/dataset/ValueOps.h"
#include "platform/dataset/XmlPacket.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace zd::ds {

using detail::CompiledFilter;
using detail::Index;
using detail::kNoRow;
using detail::Probe;
using detail::RowId;
using detail::Store;

using Pos = detail::Index::Pos;

namespace {

const Value kNull;

// Reads a whole file in one piece (table files can be large). False with errno set on failure.
bool readFile(const std::filesystem::path& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(std::size_t(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
        // A file that grew meanwhile: take the rest too.
        char extra[4096];
        std::size_t n;
        while (ok && (n = std::fread(extra, 1, sizeof extra, f)) > 0)
            out.append(extra, n);
        ok = ok && !std::ferror(f);
    }
    const int err = errno;
    std::fclose(f);
    errno = err;
    return ok;
}

bool isText(FieldType t) {
    return t == FieldType::Text || t == FieldType::Memo;
}

bool sameType(const FieldDef& a, const FieldDef& b) {
    if (a.type != b.type)
        return false;
    return a.type != FieldType::Text || a.size == b.size;
}

} // namespace

struct Table::Impl {
    Table* self;
    TableDef def;
    std::vector<FieldDef> schema; // declared stored schema; empty when nothing is declared
    bool declaredFields = false;
    std::vector<std::unique_ptr<Field>> fields;
    std::unordered_map<std::string, int> fieldIndex; // folded name -> position in `fields`
    mutable std::string lastLookup;
    mutable Field* lastLookupField = nullptr;
    int calcCount = 0;
    std::vector<bool> autoCols; // per column: numbered on insert when null

    std::shared_ptr<Store> store; // null while closed
    TableState state = TableState::Inactive;
    bool calculating = false;

    // Cursor: the current row, walked in the active index's order (or creation order).
    RowId cur = kNoRow;
    bool bofFlag = true;
    bool eofFlag = true;
    std::uint64_t scrollStamp = 0; // changes whenever another row (or a new one) is current

    // Navigation caches; `rulesStamp` changes with the index, filter or master range.
    std::uint64_t rulesStamp = 0;
    Pos cachedIt{};
    RowId cachedItId = kNoRow;
    std::uint64_t cachedItVersion = 0;
    const Index* cachedItIndex = nullptr;
    long cachedNat = -1;
    int cachedCount = 0;
    std::uint64_t countStamp = ~0ull;
    std::uint64_t countVersion = 0;
    int cachedPos = 0;
    RowId posRow = kNoRow;
    std::uint64_t posStamp = ~0ull;
    std::uint64_t posVersion = 0;
    std::vector<const Value*> linkPtrs;

    // Pending row (Edit/Insert) and what cancel() restores.
    std::vector<Value> editBuf;
    RowId editRow = kNoRow;
    RowId insertBefore = kNoRow;
    RowId savedCur = kNoRow;
    bool savedBof = true;
    bool savedEof = true;
    std::vector<Value> calcBuf;

    std::string indexName;
    std::string indexFields;
    Index* active = nullptr;

    std::string filterText;
    bool filtered = false;
    FilterOptions filterOpts;
    std::unique_ptr<CompiledFilter> compiled;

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

    bool autoCalc = true;
    std::filesystem::path fileName;
    std::uint64_t generation = 0;     // of the store when `cur` was set
    std::uint64_t editGeneration = 0; // of the store when edit() began

    explicit Impl(Table* t, TableDef d) : self(t), def(std::move(d)) {}

    const std::string& name() const { return def.name; }

    [[noreturn]] void fail(const std::string& what) const {
        throw Error((def.name.empty() ? std::string("table") : def.name) + ": " + what);
    }

    void requireOpen(const char* op) const {
        if (!store)
            fail(std::string("cannot ") + op + " a closed table");
    }

    bool editing() const { return state == TableState::Edit || state == TableState::Insert; }

    // ---------------------------------------------------------------- declarations

    void declare() {
        auto checkName = [&](const FieldDef& f, const std::vector<FieldDef>& seen,
                             const char* what) {
            if (f.name.empty())
                fail(std::string("a ") + what + " has no name");
            if (f.type == FieldType::Text && f.size < 1)
                fail(std::string(what) + " '" + f.name + "' needs a width of at least 1");
            for (const auto& o : seen) {
                if (text::equalsIgnoringAsciiCase(o.name, f.name))
                    fail(std::string(what) + " '" + f.name + "' is declared twice");
            }
        };
        std::vector<FieldDef> seen;
        for (const auto& c : def.columns) {
            if (c.kind != FieldKind::Data)
                fail("column '" + c.name + "' cannot be calculated");
            checkName(c, seen, "column");
            seen.push_back(c);
        }
        schema = def.columns;
        seen.clear();
        for (const auto& f : def.fields) {
            checkName(f, seen, "field");
            seen.push_back(f);
            if (f.kind != FieldKind::Data)
                continue;
            const bool stored = std::any_of(schema.begin(), schema.end(), [&](const auto& c) {
                return text::equalsIgnoringAsciiCase(c.name, f.name);
            });
            if (!stored)
                schema.push_back(FieldDef{f.name, f.type, f.size, FieldKind::Data});
        }
        declaredFields = !def.fields.empty();
        for (const auto& ix : def.indexes) {
            if (ix.name.empty())
                fail("an index has no name");
            const auto same =
                std::count_if(def.indexes.begin(), def.indexes.end(), [&](const auto& o) {
                    return text::equalsIgnoringAsciiCase(o.name, ix.name);
                });
            if (same > 1)
                fail("index '" + ix.name + "' is declared twice");
        }
        if (!def.indexName.empty() && !declaredIndex(def.indexName))
            fail("the default index '" + def.indexName + "' is not declared");
        indexName = def.indexName;
        filterText = def.filter;
        filtered = def.filtered;
        filterOpts = def.filterOptions;
        autoCalc = def.autoCalcFields;
        masterSource = def.masterSource;
        masterFields = def.masterFields;
        detailFields = def.detailFields;
        fileName = def.fileName;
        const std::vector<FieldDef>& initial = declaredFields ? def.fields : schema;
        for (const auto& f : initial)
            addField(f);
        rebuildFieldIndex();
    }

    const IndexDef* declaredIndex(std::string_view n) const {
        for (const auto& ix : def.indexes) {
            if (text::equalsIgnoringAsciiCase(ix.name, n))
                return &ix;
        }
        return nullptr;
    }

    Field* addField(const FieldDef& f) {
        const int slot = f.kind == FieldKind::Calculated ? calcCount++ : -1;
        fields.push_back(std::unique_ptr<Field>(new Field(self, f, int(fields.size()), slot)));
        return fields.back().get();
    }

    void rebuildFieldIndex() {
        lastLookup.clear();
        lastLookupField = nullptr;
        fieldIndex.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            fields[i]->index_ = int(i);
            fieldIndex.emplace(text::toAsciiLower(fields[i]->name()), int(i));
        }
        calcBuf.assign(std::size_t(calcCount), Value());
    }

    Field* findField(std::string_view n) const {
        // Loops look the same name up again and again: remember the last one.
        if (!lastLookup.empty() && n == lastLookup && lastLookupField)
            return lastLookupField;
        const auto it = fieldIndex.find(text::toAsciiLower(n));
        Field* f = it == fieldIndex.end() ? nullptr : fields[it->second].get();
        if (f && n.size() <= 32) {
            lastLookup.assign(n);
            lastLookupField = f;
        }
        return f;
    }

    // Binds the field objects to the columns of `st`. Without declared fields the field list
    // follows the columns, keeping the objects of columns that stay.
    void bindFields(const Store& st) {
        if (!declaredFields) {
            std::vector<std::unique_ptr<Field>> old = std::move(fields);
            fields.clear();
            calcCount = 0;
            for (const auto& c : st.columns) {
                auto it = std::find_if(old.begin(), old.end(), [&](const auto& f) {
                    return f && text::equalsIgnoringAsciiCase(f->name(), c.name);
                });
                if (it != old.end()) {
                    (*it)->def_ = FieldDef{c.name, c.type, c.size, FieldKind::Data};
                    fields.push_back(std::move(*it));
                } else {
                    addField(FieldDef{c.name, c.type, c.size, FieldKind::Data});
                }
            }
            rebuildFieldIndex();
        }
        autoCols.assign(st.columns.size(), false);
        for (std::size_t c = 0; c < st.columns.size(); ++c)
            autoCols[c] = st.columns[c].type == FieldType::AutoInc;
        for (auto& f : fields) {
            if (f->isCalculated())
                continue;
            const int col = st.findColumn(f->name());
            if (col < 0)
                fail("field '" + f->name() + "' has no column in the rows");
            f->slot_ = col;
            f->convertOnRead_ = !sameType(f->def_, st.columns[std::size_t(col)]);
            // An auto-increment field numbers its column whatever the column's declared type.
            if (f->type() == FieldType::AutoInc)
                autoCols[std::size_t(col)] = true;
        }
    }

    // The next number continues after the largest one the rows hold.
    void noteAutoIncRows(Store& st) const {
        for (RowId id = 0; id < st.rowCount(); ++id) {
            if (st.isLive(id))
                noteAutoIncValues(st, st.row(id));
        }
    }

    void noteAutoIncValues(Store& st, const Value* values) const {
        for (std::size_t c = 0; c < autoCols.size(); ++c) {
            const Value& v = values[c];
            if (autoCols[c] && v.kind() == Value::Kind::Integer && v.integer() >= st.nextAutoInc &&
                v.integer() < INT32_MAX)
                st.nextAutoInc = v.integer() + 1;
        }
    }

    // ---------------------------------------------------------------- opening

    std::shared_ptr<Store> newStore(std::vector<FieldDef> columns) const {
        auto st = std::make_shared<Store>();
        st->tableName = def.name;
        st->columns = std::move(columns);
        st->width = st->columns.size();
        return st;
    }

    // After a load, indexes that are neither unique nor active are built on first use.
    void addDeclaredIndexes(Store& st, bool deferred) const {
        for (const auto& ix : def.indexes)
            st.addIndex(ix, false,
                        deferred && !(indexFields.empty() &&
                                      text::equalsIgnoringAsciiCase(ix.name, indexName)));
    }

    void resolveLink() {
        detailCols.clear();
        const auto master = detail::splitNames(masterFields);
        const auto detailNames = detailFields.empty() ? master : detail::splitNames(detailFields);
        if (master.size() != detailNames.size())
            fail("master fields '" + masterFields + "' and detail fields '" + detailFields +
                 "' differ in number");
        for (const auto& n : detailNames) {
            const int col = store->findColumn(n);
            if (col < 0)
                fail("detail field '" + n + "' not found");
            detailCols.push_back(col);
        }
        linkActive = false;
        linkDirty = true;
        linkMaster = nullptr;
    }

    std::unique_ptr<CompiledFilter> compile(const std::string& text, FilterOptions o) const {
        const detail::FilterResolver resolve =
            [this](std::string_view n, std::string& error) -> std::optional<detail::FilterColumn> {
            const Field* f = findField(n);
            if (!f) {
                error = "field '" + std::string(n) + "' not found";
                return std::nullopt;
            }
            if (f->isCalculated()) {
                error = "field '" + std::string(n) + "' is calculated";
                return std::nullopt;
            }
            return detail::FilterColumn{f->slot_, store->columns[f->slot_].type};
        };
        try {
            return CompiledFilter::compile(text, o.caseInsensitive, resolve);
        } catch (const FilterError& e) {
            throw FilterError(def.name + ": " + e.what());
        }
    }

    // Makes `st` the table's rows and opens the cursor on the first row. On failure the
    // table is left closed.
    void activate(std::shared_ptr<Store> st) {
        try {
            bindFields(*st);
            noteAutoIncRows(*st);
            store = std::move(st);
            active = nullptr;
            if (!indexFields.empty()) {
                active = store->ready(store->findAdhocIndex(indexFields));
                if (!active)
                    active = store->addIndex(IndexDef{"", indexFields}, true);
            } else if (!indexName.empty()) {
                active = store->ready(store->findIndex(indexName));
                if (!active)
                    fail("index '" + indexName + "' not found");
            }
            resolveLink();
            compiled.reset();
            if (filtered)
                compiled = compile(filterText, filterOpts);
        } catch (...) {
            store.reset();
            active = nullptr;
            throw;
        }
        state = TableState::Browse;
        cur = kNoRow;
        generation = store->generation;
        editBuf.clear();
        rulesChanged();
        if (!sync())
            goFirst();
    }

    void closeNoSave() {
        store.reset();
        state = TableState::Inactive;
        cur = kNoRow;
        bofFlag = eofFlag = true;
        editBuf.clear();
        active = nullptr;
        compiled.reset();
        linkActive = false;
        linkDirty = true;
        linkMaster = nullptr;
        calcBuf.assign(std::size_t(calcCount), Value());
        ++scrollStamp;
    }

    void loadPacket(std::string& buffer, const std::string& label) {
        closeNoSave();
        auto st = newStore({});
        try {
            detail::parsePacket(buffer, schema, *st);
        } catch (const FileError& e) {
            throw FileError(def.name + ": table file '" + label + "': " + e.what());
        }
        try {
            addDeclaredIndexes(*st, true);
        } catch (const KeyViolation& e) {
            throw FileError(def.name + ": table file '" + label + "': " + e.what());
        }
        activate(std::move(st));
    }

    // ---------------------------------------------------------------- master link

    std::vector<Value> masterKey(Table& m) const {
        std::vector<Value> key;
        const auto names = detail::splitNames(masterFields);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const Field* f = m.d_->findField(names[i]);
            if (!f)
                fail("master field '" + names[i] + "' not found in " + m.name());
            const FieldDef& col = store->columns[detailCols[i]];
            Value v = f->value();
            try {
                v = value_ops::convert(v, col.type, col.type == FieldType::Text ? col.size : 0);
            } catch (const Error&) {
                // A master value the detail column cannot hold matches no detail row.
                v = Value(std::string("\x01unmatched"));
            }
            key.push_back(std::move(v));
        }
        return key;
    }

    // Follows the master: when its current row changed, shows the matching rows from the
    // first one. Deferred while this table edits a row. True when it moved the cursor.
    bool sync() {
        if (store && generation != store->generation && !editing()) {
            // Emptied through another cursor: the old row numbers mean nothing now.
            generation = store->generation;
            cur = kNoRow;
            bofFlag = eofFlag = true;
        }
        if (!store || calculating || syncing || editing())
            return false;
        if (!masterSource && !linkActive)
            return false;
        Table* m = masterSource ? masterSource->table() : nullptr;
        const bool wanted = m && m != self && m->isOpen() && !detailCols.empty();
        if (!wanted) {
            const bool changed = linkActive;
            linkActive = false;
            linkDirty = false;
            linkMaster = nullptr;
            if (changed) {
                rulesChanged();
                goFirst();
            }
            return changed;
        }
        syncing = true;
        try {
            m->d_->sync();
        } catch (...) {
            syncing = false;
            throw;
        }
        syncing = false;
        Impl& md = *m->d_;
        const bool moved =
            linkDirty || !linkActive || linkMaster != m || md.scrollStamp != linkMasterStamp;
        if (!moved && !md.editing())
            return false;
        std::vector<Value> key = masterKey(*m);
        if (!moved && key == linkKey)
            return false;
        linkActive = true;
        linkDirty = false;
        linkKey = std::move(key);
        linkMaster = m;
        linkMasterStamp = md.scrollStamp;
        rulesChanged();
        goFirst();
        return true;
    }

    // ---------------------------------------------------------------- order and cursor

    bool masterMatch(const Value* r) const {
        if (!linkActive)
            return true;
        for (std::size_t i = 0; i < detailCols.size(); ++i) {
            if (!(r[detailCols[i]] == linkKey[i]))
                return false;
        }
        return true;
    }

    bool filterActive() const { return filtered && compiled; }

    bool visible(RowId id) const {
        if (!store->isLive(id))
            return false;
        const Value* r = store->row(id);
        return masterMatch(r) && (!filterActive() || compiled->matches(r));
    }

    bool indexLeadsWith(const Index& ix, const std::vector<int>& cols) const {
        if (ix.spec.cols.size() < cols.size())
            return false;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (ix.spec.cols[i] != cols[i])
                return false;
        }
        return true;
    }

    // With a master link on the leading fields of the active index, only the index range of
    // the master's key is walked.
    bool rangeMode() const { return linkActive && active && indexLeadsWith(*active, detailCols); }

    Probe linkProbe() {
        linkPtrs.clear();
        for (const auto& v : linkKey)
            linkPtrs.push_back(&v);
        return Probe{linkPtrs.data(), int(linkPtrs.size())};
    }

    bool inRange(RowId id) { return !rangeMode() || active->compareProbe(id, linkProbe()) == 0; }

    // Position of a live row in the active index, cached across navigation steps.
    Pos positionOf(RowId id) {
        if (cachedItId == id && cachedItVersion == store->version && cachedItIndex == active)
            return cachedIt;
        return remember(active->find(id));
    }

    Pos remember(Pos p) {
        cachedIt = p;
        cachedItId = active->isEnd(p) ? kNoRow : active->at(p);
        cachedItVersion = store->version;
        cachedItIndex = active;
        return p;
    }

    long naturalIndexOf(RowId id) {
        const auto& nat = store->natural;
        if (cachedNat >= 0 && std::size_t(cachedNat) < nat.size() &&
            nat[std::size_t(cachedNat)] == id)
            return cachedNat;
        const auto it = std::find(nat.begin(), nat.end(), id);
        cachedNat = it == nat.end() ? -1 : long(it - nat.begin());
        return cachedNat;
    }

    // Raw order (visible or not), bounded by the master range.
    RowId firstRow() {
        if (active) {
            const Pos p = remember(rangeMode() ? active->lowerBound(active->probeKey(linkProbe()))
                                               : active->begin());
            if (active->isEnd(p) || !inRange(active->at(p)))
                return kNoRow;
            return active->at(p);
        }
        return store->natural.empty() ? kNoRow : store->natural.front();
    }

    RowId lastRow() {
        if (active) {
            Pos p = rangeMode() ? active->upperBound(active->probeKey(linkProbe())) : active->end();
            if (active->isBegin(p))
                return kNoRow;
            p = remember(active->prev(p));
            return inRange(active->at(p)) ? active->at(p) : kNoRow;
        }
        return store->natural.empty() ? kNoRow : store->natural.back();
    }

    RowId nextRow(RowId id) {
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
        cachedNat = i + 1;
        return store->natural[std::size_t(i) + 1];
    }

    RowId prevRow(RowId id) {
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
        if (i <= 0)
            return kNoRow;
        cachedNat = i - 1;
        return store->natural[std::size_t(i) - 1];
    }

    RowId seekFirst() {
        RowId r = firstRow();
        while (r != kNoRow && !visible(r))
            r = nextRow(r);
        return r;
    }

    RowId seekLast() {
        RowId r = lastRow();
        while (r != kNoRow && !visible(r))
            r = prevRow(r);
        return r;
    }

    RowId seekNext(RowId from) {
        RowId r = nextRow(from);
        while (r != kNoRow && !visible(r))
            r = nextRow(r);
        return r;
    }

    RowId seekPrev(RowId from) {
        RowId r = prevRow(from);
        while (r != kNoRow && !visible(r))
            r = prevRow(r);
        return r;
    }

    // The order or the rows it shows changed: cached counts are stale.
    void rulesChanged() { ++rulesStamp; }

    int countVisible() {
        if (countStamp == rulesStamp && countVersion == store->version)
            return cachedCount;
        int n = 0;
        for (RowId r = seekFirst(); r != kNoRow; r = seekNext(r))
            ++n;
        cachedCount = n;
        countStamp = rulesStamp;
        countVersion = store->version;
        return n;
    }

    // 1-based place of the current row among the visible rows (a current row the rules no
    // longer show counts where it stands).
    int position() {
        if (cur == kNoRow)
            return 0;
        if (posStamp == rulesStamp && posVersion == store->version && posRow == cur)
            return cachedPos;
        int n = 0;
        for (RowId r = firstRow(); r != kNoRow; r = nextRow(r)) {
            if (r == cur) {
                ++n;
                break;
            }
            if (visible(r))
                ++n;
        }
        cachedPos = n;
        posRow = cur;
        posStamp = rulesStamp;
        posVersion = store->version;
        return n;
    }

    void loadRow() {
        ++scrollStamp;
        runCalc();
    }

    void runCalc() {
        if (calcCount == 0)
            return;
        for (auto& v : calcBuf)
            v = Value();
        if (!def.onCalcFields || calculating)
            return;
        if (!editing() && !store->isLive(cur))
            return;
        calculating = true;
        try {
            def.onCalcFields(*self);
        } catch (...) {
            calculating = false;
            throw;
        }
        calculating = false;
    }

    void setCurrent(RowId r) {
        cur = r;
        loadRow();
    }

    void goFirst() {
        setCurrent(seekFirst());
        bofFlag = true;
        eofFlag = cur == kNoRow;
    }

    void checkBrowse() {
        if (editing())
            post();
    }

    void prepareMove() {
        requireOpen("move in");
        checkBrowse();
        sync();
    }

    // ---------------------------------------------------------------- fields

    const Value& cell(int col) const {
        if (editing())
            return editBuf[std::size_t(col)];
        if (cur != kNoRow && store->isLive(cur))
            return store->row(cur)[col];
        return kNull;
    }

    // The field's current value; `scratch` holds it when a conversion was needed.
    const Value& fieldRef(const Field& f, Value& scratch) {
        sync();
        if (f.isCalculated())
            return calcBuf[std::size_t(f.slot_)];
        if (!store)
            return kNull;
        const Value& v = cell(f.slot_);
        if (!f.convertOnRead_ || v.isNull())
            return v;
        try {
            scratch = value_ops::convert(v, f.type(), f.type() == FieldType::Text ? f.size() : 0);
        } catch (const Error& e) {
            fail("field '" + f.name() + "': " + e.what());
        }
        return scratch;
    }

    void setField(const Field& f, Value v) {
        sync();
        Value fv;
        if (v.kind() == Value::Kind::Text &&
            (f.type() == FieldType::Memo ||
             (f.type() == FieldType::Text && v.text().size() <= std::size_t(f.size())))) {
            fv = std::move(v); // already fits: no conversion
        } else {
            try {
                fv = value_ops::convert(v, f.type(), f.type() == FieldType::Text ? f.size() : 0);
            } catch (const Error& e) {
                fail("field '" + f.name() + "': " + e.what());
            }
        }
        if (f.isCalculated()) {
            if (!calculating && !editing())
                fail("cannot set field '" + f.name() + "': not in edit or insert mode");
            calcBuf[std::size_t(f.slot_)] = std::move(fv);
            return;
        }
        if (calculating)
            fail("cannot set data field '" + f.name() + "' while calculating fields");
        if (!editing())
            fail("cannot set field '" + f.name() + "': not in edit or insert mode");
        const FieldDef& col = store->columns[std::size_t(f.slot_)];
        if (f.convertOnRead_) {
            try {
                fv = value_ops::convert(fv, col.type, col.type == FieldType::Text ? col.size : 0);
            } catch (const Error& e) {
                fail("field '" + f.name() + "': " + e.what());
            }
        }
        editBuf[std::size_t(f.slot_)] = std::move(fv);
        if (autoCalc)
            runCalc();
    }

    // ---------------------------------------------------------------- editing

    void startNew(bool append) {
        requireOpen("insert into");
        checkBrowse();
        sync();
        savedCur = cur;
        savedBof = bofFlag;
        savedEof = eofFlag;
        insertBefore = (!append && cur != kNoRow) ? cur : kNoRow;
        editBuf.assign(store->columns.size(), Value());
        if (linkActive) {
            for (std::size_t i = 0; i < detailCols.size(); ++i) {
                const FieldDef& col = store->columns[std::size_t(detailCols[i])];
                editBuf[std::size_t(detailCols[i])] = value_ops::convert(
                    linkKey[i], col.type, col.type == FieldType::Text ? col.size : 0);
            }
        }
        editRow = kNoRow;
        state = TableState::Insert;
        bofFlag = eofFlag = false;
        loadRow();
        if (def.afterInsert)
            def.afterInsert(*self);
    }

    void post() {
        requireOpen("post to");
        if (!editing())
            return;
        if (def.beforePost)
            def.beforePost(*self);
        if (!editing())
            return;
        if (state == TableState::Insert) {
            std::vector<int> filled;
            const std::int32_t autoIncBefore = store->nextAutoInc;
            for (std::size_t c = 0; c < store->columns.size(); ++c) {
                if (autoCols[c] && editBuf[c].isNull()) {
                    editBuf[c] = Value(int(store->nextAutoInc++));
                    filled.push_back(int(c));
                }
            }
            RowId id;
            try {
                id = store->insertRow(editBuf, insertBefore);
            } catch (...) {
                for (int c : filled)
                    editBuf[std::size_t(c)] = Value();
                store->nextAutoInc = autoIncBefore;
                throw;
            }
            noteAutoInc(store->row(id));
            cur = id;
        } else {
            if (!store->isLive(editRow) || editGeneration != store->generation)
                fail("the row being edited no longer exists");
            store->updateRow(editRow, editBuf);
            noteAutoInc(store->row(editRow));
            cur = editRow;
        }
        state = TableState::Browse;
        editBuf.clear();
        editRow = kNoRow;
        bofFlag = eofFlag = false;
        loadRow();
    }

    void noteAutoInc(const Value* values) { noteAutoIncValues(*store, values); }

    void cancel() {
        if (!editing())
            return;
        if (state == TableState::Insert) {
            cur = savedCur;
            bofFlag = savedBof;
            eofFlag = savedEof;
        }
        state = TableState::Browse;
        editBuf.clear();
        editRow = kNoRow;
        loadRow();
    }

    void remove() {
        requireOpen("delete from");
        if (state == TableState::Insert) {
            cancel();
            return;
        }
        if (state == TableState::Edit) {
            state = TableState::Browse;
            editBuf.clear();
            editRow = kNoRow;
        }
        sync();
        if (cur == kNoRow || !store->isLive(cur))
            fail("cannot delete: no current row");
        RowId next = seekNext(cur);
        const bool wasLast = next == kNoRow;
        if (wasLast)
            next = seekPrev(cur);
        store->removeRow(cur);
        setCurrent(next);
        if (cur == kNoRow) {
            bofFlag = eofFlag = true;
        } else {
            bofFlag = false;
            eofFlag = wasLast;
        }
    }

    // ---------------------------------------------------------------- locate

    // Located fields and their values converted to the columns' types.
    struct LocateKey {
        static constexpr int kMax = 16;
        int count = 0;
        int cols[kMax] = {};
        const Value* keys[kMax] = {};
        Value converted[kMax];
        bool anyText = false;
        bool emptyText = false;
    };

    bool keyMatches(const Value* r, const LocateKey& k, LocateOptions o) const {
        for (int i = 0; i < k.count; ++i) {
            const Value& v = r[k.cols[i]];
            const Value& key = *k.keys[i];
            if (key.kind() == Value::Kind::Text) {
                if (!v.isNull() && v.kind() != Value::Kind::Text)
                    return false;
                const std::string_view s =
                    v.kind() == Value::Kind::Text ? std::string_view(v.text()) : std::string_view();
                const bool ok = o.partialKey
                                    ? text_util::startsWith(s, key.text(), o.caseInsensitive)
                                    : text_util::equals(s, key.text(), o.caseInsensitive);
                if (!ok)
                    return false;
            } else if (!(v == key)) {
                return false;
            }
        }
        return true;
    }

    static bool sameKind(const Value& v, FieldType t) {
        switch (v.kind()) {
        case Value::Kind::Integer:
            return t == FieldType::Integer || t == FieldType::AutoInc;
        case Value::Kind::Boolean:
            return t == FieldType::Boolean;
        case Value::Kind::Date:
            return t == FieldType::Date;
        case Value::Kind::Time:
            return t == FieldType::Time;
        default:
            return false;
        }
    }

    bool locate(std::string_view fieldList, const Value* values, std::size_t count,
                LocateOptions o) {
        requireOpen("locate in");
        checkBrowse();
        sync();
        LocateKey k;
        std::size_t start = 0;
        while (start <= fieldList.size()) {
            std::size_t end = fieldList.find(';', start);
            if (end == std::string_view::npos)
                end = fieldList.size();
            std::string_view name = fieldList.substr(start, end - start);
            start = end + 1;
            while (!name.empty() && name.front() == ' ')
                name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ')
                name.remove_suffix(1);
            if (name.empty())
                continue;
            if (k.count == LocateKey::kMax || std::size_t(k.count) >= count)
                fail("locate on '" + std::string(fieldList) + "' needs one value per field");
            const Field* f = findField(name);
            if (!f)
                fail("field '" + std::string(name) + "' not found");
            if (f->isCalculated())
                fail("cannot locate on calculated field '" + f->name() + "'");
            const FieldDef& col = store->columns[std::size_t(f->slot_)];
            const Value& given = values[k.count];
            const Value* key = &given;
            const bool textCol = isText(col.type);
            const bool fits = textCol ? given.kind() == Value::Kind::Text
                                      : (given.isNull() || sameKind(given, col.type));
            if (!fits) {
                try {
                    k.converted[k.count] = value_ops::convert(given, col.type, 0);
                } catch (const Error& e) {
                    fail("locate on field '" + f->name() + "': " + e.what());
                }
                if (textCol && k.converted[k.count].isNull())
                    k.converted[k.count] = Value(std::string());
                key = &k.converted[k.count];
            }
            if (textCol) {
                k.anyText = true;
                k.emptyText = k.emptyText || key->text().empty();
            }
            k.cols[k.count] = f->slot_;
            k.keys[k.count] = key;
            ++k.count;
        }
        if (k.count == 0 || std::size_t(k.count) != count)
            fail("locate on '" + std::string(fieldList) + "' needs one value per field");
        const RowId found = canSeek(k, o) ? seek(k, o) : scan(k, o);
        if (found == kNoRow)
            return false;
        bofFlag = eofFlag = false;
        setCurrent(found);
        return true;
    }

    bool canSeek(const LocateKey& k, LocateOptions o) const {
        if (!active || active->spec.cols.size() < std::size_t(k.count))
            return false;
        for (int i = 0; i < k.count; ++i) {
            if (active->spec.cols[std::size_t(i)] != k.cols[i])
                return false;
        }
        if (k.anyText && (k.emptyText || (o.caseInsensitive && !active->spec.caseInsensitive)))
            return false;
        if (o.partialKey && k.anyText) {
            if (active->spec.descending)
                return false;
            // Only the last field may be a prefix, or the matching keys are not contiguous.
            for (int i = 0; i + 1 < k.count; ++i) {
                if (isText(store->columns[std::size_t(k.cols[i])].type))
                    return false;
            }
        }
        return true;
    }

    RowId seek(const LocateKey& k, LocateOptions o) {
        const Probe probe{k.keys, k.count};
        const detail::ProbeKey key = active->probeKey(probe);
        const auto& spec = active->spec;
        const int n = k.count;
        const bool prefixLast = o.partialKey && k.keys[n - 1]->kind() == Value::Kind::Text;
        // Keys equal under the index's rules match the locate when it compares case alike.
        const bool rangeMatches = !k.anyText || o.caseInsensitive == spec.caseInsensitive;
        const bool allVisible = !linkActive && !filterActive(); // indexes hold live rows only
        for (Pos p = active->lowerBound(key); !active->isEnd(p); p = active->next(p)) {
            const RowId id = active->at(p);
            if (!prefixLast) {
                const int quick = active->quickEquals(p, key);
                if (quick == 0)
                    break;
                if (quick == 1 && rangeMatches && allVisible) {
                    remember(p);
                    return id;
                }
            }
            const Value* r = store->row(id);
            bool inKeyRange = true;
            for (int i = 0; i < n && inKeyRange; ++i) {
                const Value& v = r[k.cols[i]];
                if (i == n - 1 && prefixLast) {
                    inKeyRange =
                        v.kind() == Value::Kind::Text &&
                        text_util::startsWith(v.text(), k.keys[i]->text(), spec.caseInsensitive);
                } else {
                    inKeyRange = value_ops::compareKeys(v, *k.keys[i], spec.caseInsensitive) == 0;
                }
            }
            if (!inKeyRange)
                break;
            if ((allVisible || visible(id)) && (rangeMatches || keyMatches(r, k, o))) {
                remember(p);
                return id;
            }
        }
        return kNoRow;
    }

    RowId scan(const LocateKey& k, LocateOptions o) {
        for (RowId id = seekFirst(); id != kNoRow; id = seekNext(id)) {
            if (keyMatches(store->row(id), k, o))
                return id;
        }
        return kNoRow;
    }

    // ---------------------------------------------------------------- view rules

    void refreshFirst() {
        rulesChanged();
        goFirst();
    }
};

// ==================================================================== Field

bool Field::isNull() const {
    Value scratch;
    return table_->d_->fieldRef(*this, scratch).isNull();
}

Value Field::value() const {
    Value scratch;
    return table_->d_->fieldRef(*this, scratch);
}

std::string Field::asString() const {
    Value scratch;
    const Value& v = table_->d_->fieldRef(*this, scratch);
    return v.kind() == Value::Kind::Text ? v.text() : v.toString();
}

int Field::asInteger() const {
    Value scratch;
    try {
        return table_->d_->fieldRef(*this, scratch).toInteger();
    } catch (const Error& e) {
        table_->d_->fail("field '" + name() + "': " + e.what());
    }
}

bool Field::asBoolean() const {
    Value scratch;
    try {
        return table_->d_->fieldRef(*this, scratch).toBoolean();
    } catch (const Error& e) {
        table_->d_->fail("field '" + name() + "': " + e.what());
    }
}

Date Field::asDate() const {
    Value scratch;
    const Value& v = table_->d_->fieldRef(*this, scratch);
    if (v.isNull())
        return {};
    const Value d = value_ops::convert(v, FieldType::Date, 0);
    if (d.kind() != Value::Kind::Date)
        table_->d_->fail("field '" + name() + "' does not hold a date");
    return d.date();
}

Time Field::asTime() const {
    Value scratch;
    const Value& v = table_->d_->fieldRef(*this, scratch);
    if (v.isNull())
        return {};
    Value t;
    try {
        t = value_ops::convert(v, FieldType::Time, 0);
    } catch (const Error&) {
    }
    if (t.kind() != Value::Kind::Time)
        table_->d_->fail("field '" + name() + "' does not hold a time");
    return t.time();
}

void Field::setValue(const Value& v) {
    table_->d_->setField(*this, v);
}
void Field::setValue(Value&& v) {
    table_->d_->setField(*this, std::move(v));
}

// ==================================================================== Table

Table::Table(TableDef def) : d_(std::make_unique<Impl>(this, std::move(def))) {
    d_->declare();
}

Table::~Table() {
    // Like an explicit close: a table bound to a file writes it. Errors cannot be reported
    // from here; the file then keeps its previous content.
    try {
        if (d_->store && !d_->fileName.empty())
            close();
    } catch (...) {
    }
}

const std::string& Table::name() const {
    return d_->def.name;
}
const TableDef& Table::definition() const {
    return d_->def;
}

void Table::setAfterInsert(Handler handler) {
    d_->def.afterInsert = std::move(handler);
}
void Table::setBeforePost(Handler handler) {
    d_->def.beforePost = std::move(handler);
}
void Table::setOnCalcFields(Handler handler) {
    d_->def.onCalcFields = std::move(handler);
}
void Table::setAutoCalcFields(bool on) {
    d_->autoCalc = on;
}
bool Table::autoCalcFields() const {
    return d_->autoCalc;
}

void Table::createDataSet() {
    if (d_->store)
        d_->fail("cannot create an open table");
    if (d_->schema.empty())
        d_->fail("cannot create a table without declared columns or fields");
    auto st = d_->newStore(d_->schema);
    d_->addDeclaredIndexes(*st, false);
    d_->activate(std::move(st));
}

void Table::open() {
    if (d_->store)
        return;
    if (!d_->fileName.empty()) {
        loadFromFile(d_->fileName);
        return;
    }
    createDataSet();
}

void Table::close() {
    if (!d_->store)
        return;
    if (d_->editing()) {
        d_->state = TableState::Browse;
        d_->editBuf.clear();
    }
    if (!d_->fileName.empty())
        saveToFile(d_->fileName);
    d_->closeNoSave();
}

bool Table::isOpen() const {
    return d_->store != nullptr;
}

TableState Table::state() const {
    return d_->calculating ? TableState::CalcFields : d_->state;
}

void Table::setFileName(std::filesystem::path path) {
    d_->fileName = std::move(path);
}
const std::filesystem::path& Table::fileName() const {
    return d_->fileName;
}

void Table::loadFromFile(const std::filesystem::path& path) {
    d_->closeNoSave();
    std::string buffer;
    if (!readFile(path, buffer))
        throw FileError(d_->def.name + ": cannot read table file '" + path.string() +
                        "': " + std::generic_category().message(errno));
    d_->loadPacket(buffer, path.string());
}

void Table::saveToFile(const std::filesystem::path& path) const {
    d_->requireOpen("save");
    const std::filesystem::path& target = path.empty() ? d_->fileName : path;
    if (target.empty())
        d_->fail("cannot save: no file name");
    const std::string xml = detail::writePacket(*d_->store);
    try {
        writeFileAtomically(target, xml);
    } catch (const std::exception& e) {
        throw FileError(d_->def.name + ": cannot write table file '" + target.string() +
                        "': " + e.what());
    }
}

void Table::loadFromXml(std::string_view xml) {
    std::string buffer(xml);
    d_->loadPacket(buffer, "<memory>");
}

std::string Table::saveToXml() const {
    d_->requireOpen("save");
    return detail::writePacket(*d_->store);
}

int Table::fieldCount() const {
    return int(d_->fields.size());
}

Field& Table::field(int index) {
    if (index < 0 || index >= fieldCount())
        d_->fail("field number " + std::to_string(index) + " out of range");
    return *d_->fields[std::size_t(index)];
}

const Field& Table::field(int index) const {
    return const_cast<Table*>(this)->field(index);
}

Field* Table::findField(std::string_view name) {
    return d_->findField(name);
}
const Field* Table::findField(std::string_view name) const {
    return d_->findField(name);
}

Field& Table::fieldByName(std::string_view name) {
    Field* f = d_->findField(name);
    if (!f)
        d_->fail("field '" + std::string(name) + "' not found");
    return *f;
}

const Field& Table::fieldByName(std::string_view name) const {
    return const_cast<Table*>(this)->fieldByName(name);
}

std::vector<FieldDef> Table::columns() const {
    return d_->store ? d_->store->columns : d_->schema;
}

void Table::first() {
    d_->prepareMove();
    d_->goFirst();
}

void Table::last() {
    d_->prepareMove();
    d_->setCurrent(d_->seekLast());
    d_->eofFlag = true;
    d_->bofFlag = d_->cur == kNoRow;
}

void Table::next() {
    Impl& d = *d_;
    d.prepareMove();
    if (d.cur == kNoRow) {
        // Nothing was current (an empty view); rows may have come through another cursor.
        const RowId r = d.seekFirst();
        if (r != kNoRow) {
            d.bofFlag = d.eofFlag = false;
            d.setCurrent(r);
        }
        return;
    }
    if (d.eofFlag)
        return;
    d.bofFlag = false;
    const RowId r = d.seekNext(d.cur);
    if (r == kNoRow)
        d.eofFlag = true;
    else
        d.setCurrent(r);
}

void Table::prior() {
    Impl& d = *d_;
    d.prepareMove();
    if (d.cur == kNoRow) {
        const RowId r = d.seekLast();
        if (r != kNoRow) {
            d.bofFlag = d.eofFlag = false;
            d.setCurrent(r);
        }
        return;
    }
    if (d.bofFlag)
        return;
    d.eofFlag = false;
    const RowId r = d.seekPrev(d.cur);
    if (r == kNoRow)
        d.bofFlag = true;
    else
        d.setCurrent(r);
}

bool Table::bof() const {
    if (!d_->store)
        return true;
    d_->sync();
    return d_->bofFlag;
}

bool Table::eof() const {
    if (!d_->store)
        return true;
    d_->sync();
    return d_->eofFlag;
}

bool Table::isEmpty() const {
    if (!d_->store)
        return true;
    if (d_->state == TableState::Insert)
        return false;
    d_->sync();
    return d_->seekFirst() == kNoRow;
}

int Table::recordCount() const {
    d_->requireOpen("count the rows of");
    d_->sync();
    if (!d_->linkActive && !d_->filterActive())
        return int(d_->store->liveCount);
    return d_->countVisible();
}

int Table::recNo() const {
    if (!d_->store || d_->state == TableState::Insert)
        return 0;
    d_->sync();
    return d_->position();
}

void Table::setRecNo(int recNo) {
    Impl& d = *d_;
    d.prepareMove();
    RowId r = d.seekFirst();
    if (r == kNoRow)
        return;
    for (int i = 1; i < recNo; ++i) {
        const RowId n = d.seekNext(r);
        if (n == kNoRow)
            break;
        r = n;
    }
    d.bofFlag = d.eofFlag = false;
    d.setCurrent(r);
}

Bookmark Table::bookmark() const {
    if (!d_->store || d_->state == TableState::Insert)
        return noBookmark;
    d_->sync();
    return d_->store->isLive(d_->cur)
               ? Bookmark(((d_->store->generation & 0x7FFFFFFF) << 32) | std::uint64_t(d_->cur))
               : noBookmark;
}

bool Table::gotoBookmark(Bookmark bookmark) {
    d_->prepareMove();
    if (bookmark < 0 || std::uint64_t(bookmark) >> 32 != (d_->store->generation & 0x7FFFFFFF))
        return false;
    const RowId id = RowId(bookmark & 0xFFFFFFFF);
    if (!d_->visible(id))
        return false;
    d_->bofFlag = d_->eofFlag = false;
    d_->setCurrent(id);
    return true;
}

void Table::append() {
    d_->startNew(true);
}
void Table::insert() {
    d_->startNew(false);
}

void Table::edit() {
    d_->requireOpen("edit");
    if (d_->editing())
        return;
    d_->sync();
    if (d_->cur == kNoRow) {
        if (d_->seekFirst() != kNoRow)
            d_->fail("cannot edit: no current row");
        d_->startNew(false);
        return;
    }
    if (!d_->store->isLive(d_->cur))
        d_->fail("cannot edit: the current row was deleted");
    const Value* row = d_->store->row(d_->cur);
    d_->editBuf.assign(row, row + d_->store->width);
    d_->editGeneration = d_->store->generation;
    d_->editRow = d_->cur;
    d_->state = TableState::Edit;
}

void Table::post() {
    d_->post();
}
void Table::cancel() {
    d_->cancel();
}
void Table::remove() {
    d_->remove();
}

void Table::emptyTable() {
    d_->requireOpen("empty");
    if (d_->editing()) {
        d_->state = TableState::Browse;
        d_->editBuf.clear();
    }
    d_->store->clear();
    d_->generation = d_->store->generation;
    d_->cur = kNoRow;
    d_->refreshFirst();
}

void Table::setIndexName(std::string_view name) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    if (name.empty()) {
        d.indexName.clear();
        d.indexFields.clear();
        d.active = nullptr;
    } else if (d.store) {
        Index* ix = d.store->ready(d.store->findIndex(name));
        if (!ix)
            d.fail("index '" + std::string(name) + "' not found");
        d.active = ix;
        d.indexName = ix->spec.name;
        d.indexFields.clear();
    } else {
        if (!d.schema.empty() && !d.declaredIndex(name))
            d.fail("index '" + std::string(name) + "' not found");
        d.indexName = std::string(name);
        d.indexFields.clear();
    }
    if (d.store)
        d.rulesChanged();
}

const std::string& Table::indexName() const {
    return d_->indexName;
}

void Table::setIndexFieldNames(std::string_view fields) {
    Impl& d = *d_;
    if (fields.empty()) {
        setIndexName({});
        return;
    }
    if (d.store) {
        d.checkBrowse();
        Index* ix = d.store->ready(d.store->findAdhocIndex(fields));
        if (!ix)
            ix = d.store->addIndex(IndexDef{"", std::string(fields)}, true);
        d.active = ix;
        d.rulesChanged();
    }
    d.indexFields = std::string(fields);
    d.indexName.clear();
}

void Table::addIndex(IndexDef index) {
    Impl& d = *d_;
    if (index.name.empty())
        d.fail("an index needs a name");
    if (d.declaredIndex(index.name) || (d.store && d.store->findIndex(index.name)))
        d.fail("index '" + index.name + "' already exists");
    if (d.store)
        d.store->addIndex(index);
    d.def.indexes.push_back(std::move(index));
}

std::vector<std::string> Table::indexNames() const {
    std::vector<std::string> out;
    if (d_->store) {
        for (const auto& ix : d_->store->indexes) {
            if (!ix->spec.name.empty())
                out.push_back(ix->spec.name);
        }
        return out;
    }
    for (const auto& ix : d_->def.indexes)
        out.push_back(ix.name);
    return out;
}

void Table::setFilter(std::string text) {
    Impl& d = *d_;
    if (d.store && d.filtered) {
        if (text == d.filterText && d.compiled)
            return;
        d.checkBrowse();
        auto c = d.compile(text, d.filterOpts);
        d.compiled = std::move(c);
        d.filterText = std::move(text);
        d.refreshFirst();
        return;
    }
    d.filterText = std::move(text);
    d.compiled.reset();
}

const std::string& Table::filter() const {
    return d_->filterText;
}

void Table::setFiltered(bool on) {
    Impl& d = *d_;
    if (on == d.filtered)
        return;
    if (!d.store) {
        d.filtered = on;
        return;
    }
    d.checkBrowse();
    if (on && !d.compiled)
        d.compiled = d.compile(d.filterText, d.filterOpts);
    d.filtered = on;
    d.refreshFirst();
}

bool Table::isFiltered() const {
    return d_->filtered;
}

void Table::setFilterOptions(FilterOptions options) {
    Impl& d = *d_;
    if (options.caseInsensitive == d.filterOpts.caseInsensitive)
        return;
    if (d.store && d.filtered) {
        d.checkBrowse();
        auto c = d.compile(d.filterText, options);
        d.compiled = std::move(c);
        d.filterOpts = options;
        d.refreshFirst();
        return;
    }
    d.filterOpts = options;
    d.compiled.reset();
}

FilterOptions Table::filterOptions() const {
    return d_->filterOpts;
}

void Table::setMasterSource(DataSource* source) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    d.masterSource = source;
    d.linkDirty = true;
}

DataSource* Table::masterSource() const {
    return d_->masterSource;
}

void Table::setMasterFields(std::string fields) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    std::string old = std::exchange(d.masterFields, std::move(fields));
    if (d.store) {
        try {
            d.resolveLink();
        } catch (...) {
            d.masterFields = std::move(old);
            d.resolveLink();
            throw;
        }
    }
    d.linkDirty = true;
}

void Table::setDetailFields(std::string fields) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    std::string old = std::exchange(d.detailFields, std::move(fields));
    if (d.store) {
        try {
            d.resolveLink();
        } catch (...) {
            d.detailFields = std::move(old);
            d.resolveLink();
            throw;
        }
    }
    d.linkDirty = true;
}

bool Table::locate(std::string_view fields, const std::vector<Value>& values,
                   LocateOptions options) {
    return d_->locate(fields, values.data(), values.size(), options);
}

bool Table::locate(std::string_view field, const Value& value, LocateOptions options) {
    return d_->locate(field, &value, 1, options);
}

void Table::cloneCursor(Table& source) {
    if (&source == this)
        d_->fail("cannot clone a table onto itself");
    if (!source.d_->store)
        d_->fail("cannot clone closed table " + source.name());
    std::shared_ptr<Store> st = source.d_->store;
    d_->closeNoSave();
    d_->indexName.clear();
    d_->indexFields.clear();
    d_->filterText.clear();
    d_->filtered = false;
    d_->masterSource = nullptr;
    d_->masterFields.clear();
    d_->detailFields.clear();
    d_->activate(std::move(st));
}

} // namespace zd::ds
