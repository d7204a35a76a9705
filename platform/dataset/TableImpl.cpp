/*
 * Holds Table::Impl's shared machinery: error reporting, applying declarations, opening and
 * closing a store, loading data packets, following a master, running the calc handler, and cursor
 * helpers. Rows live in a Store held by shared_ptr, while the view keeps the cursor, the active
 * index, the compiled filter and the link state. activate() binds fields, picks the index,
 * resolves the link and compiles the filter before the table counts as open, and it resets the
 * store on any failure. sync() re-evaluates the master link lazily on entry, using the master's
 * scrollStamp to notice moves.
 */
#include "platform/dataset/TableImpl.h"

#include "platform/dataset/ValueOps.h"
#include "platform/dataset/XmlPacket.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace zd::ds {

using detail::CompiledFilter;
using detail::Index;
using detail::kNoRow;
using detail::Probe;
using detail::RowId;
using detail::Store;

using Pos = detail::Index::Pos;

void Table::Impl::fail(const std::string& what) const {
    // Every Error carries the table's name, or "table" when it has none.
    throw Error((def.name.empty() ? std::string("table") : def.name) + ": " + what);
}

void Table::Impl::requireOpen(const char* op) const {
    if (!store)
        fail(std::string("cannot ") + op + " a closed table");
}

void Table::Impl::declare() {
    fieldSet.declare(def);
    for (const auto& ix : def.indexes) {
        if (ix.name.empty())
            fail("an index has no name");
        // The count includes ix itself, so a count above 1 means a case-insensitive duplicate.
        const auto same = std::count_if(def.indexes.begin(), def.indexes.end(), [&](const auto& o) {
            return text::equalsIgnoringAsciiCase(o.name, ix.name);
        });
        if (same > 1)
            fail("index '" + ix.name + "' is declared twice");
    }
    // The default index must be among the declared indexes; indexes that only a loaded file would
    // supply do not count.
    if (!def.indexName.empty() && !declaredIndex(def.indexName))
        fail("the default index '" + def.indexName + "' is not declared");
    // The view starts from the declarations; the setters later change the view, not def.
    view.indexName = def.indexName;
    view.filterText = def.filter;
    view.filtered = def.filtered;
    view.filterOpts = def.filterOptions;
    autoCalc = def.autoCalcFields;
    view.masterSource = def.masterSource;
    view.masterFields = def.masterFields;
    view.detailFields = def.detailFields;
    fileName = def.fileName;
}

const IndexDef* Table::Impl::declaredIndex(std::string_view n) const {
    for (const auto& ix : def.indexes) {
        if (text::equalsIgnoringAsciiCase(ix.name, n))
            return &ix;
    }
    return nullptr;
}

std::shared_ptr<Store> Table::Impl::newStore(std::vector<FieldDef> columns) const {
    auto st = std::make_shared<Store>();
    st->tableName = def.name;
    st->columns = std::move(columns);
    st->width = st->columns.size();
    return st;
}

// After a load, indexes that are neither unique nor active are built on first use.
void Table::Impl::addDeclaredIndexes(Store& st, bool deferred, std::span<std::byte> scratch) const {
    // Deferred building is asked for only on a load, and never for the active named index. While
    // an ad-hoc order is set, no named index is active, so on a load every declared index is
    // deferred.
    for (const auto& ix : def.indexes)
        st.addIndex(ix, false,
                    deferred && !(view.indexFields.empty() &&
                                  text::equalsIgnoringAsciiCase(ix.name, view.indexName)),
                    scratch);
}

void Table::Impl::resolveLink() {
    view.detailCols.clear();
    const auto master = detail::splitNames(view.masterFields);
    // Empty detail fields reuse the master names, so "Group" links Group to Group.
    const auto detailNames =
        view.detailFields.empty() ? master : detail::splitNames(view.detailFields);
    if (master.size() != detailNames.size())
        fail("master fields '" + view.masterFields + "' and detail fields '" + view.detailFields +
             "' differ in number");
    for (const auto& n : detailNames) {
        const int col = store->findColumn(n);
        if (col < 0)
            fail("detail field '" + n + "' not found");
        view.detailCols.push_back(col);
    }
    // The link starts inactive and dirty, so the next sync() computes the key and refreshes the
    // view.
    view.linkActive = false;
    view.linkDirty = true;
    view.linkMaster = nullptr;
}

std::unique_ptr<CompiledFilter> Table::Impl::compile(const std::string& text,
                                                     FilterOptions o) const {
    const detail::FilterResolver resolve =
        [this](std::string_view n, std::string& error) -> std::optional<detail::FilterColumn> {
        const Field* f = fieldSet.findField(n);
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
        // Compile errors are rethrown with the table's name in front.
        throw FilterError(def.name + ": " + e.what());
    }
}

// Makes `st` the table's rows and opens the cursor on the first row. On failure the
// table is left closed.
void Table::Impl::activate(std::shared_ptr<Store> st) {
    try {
        // The store is taken over only after fields bind to it, so a binding failure leaves the
        // table unchanged and closed.
        fieldSet.bindFields(*st);
        fieldSet.noteAutoIncRows(*st);
        store = std::move(st);
        view.store = store.get();
        view.active = nullptr;
        // An ad-hoc order has priority over a named index; an existing ad-hoc index with the same
        // fields is reused, otherwise one is added.
        if (!view.indexFields.empty()) {
            view.active = store->ready(store->findAdhocIndex(view.indexFields));
            if (!view.active)
                view.active = store->addIndex(IndexDef{"", view.indexFields}, true);
        } else if (!view.indexName.empty()) {
            view.active = store->ready(store->findIndex(view.indexName));
            if (!view.active)
                fail("index '" + view.indexName + "' not found");
        }
        resolveLink();
        view.compiled.reset();
        if (view.filtered)
            view.compiled = compile(view.filterText, view.filterOpts);
    } catch (...) {
        // Any failure while binding, choosing the index, linking or compiling leaves no store, so
        // the table stays closed.
        store.reset();
        view.store = nullptr;
        view.active = nullptr;
        throw;
    }
    state = TableState::Browse;
    view.cur = kNoRow;
    // The generation is recorded so sync() notices when the rows are emptied through another
    // cursor.
    view.generation = store->generation;
    pending.editBuf.clear();
    view.rulesChanged();
    // When sync() returns true it has already gone to the first row.
    if (!sync())
        goFirst();
}

void Table::Impl::closeNoSave() {
    store.reset();
    view.store = nullptr;
    state = TableState::Inactive;
    view.cur = kNoRow;
    view.bofFlag = view.eofFlag = true;
    pending.editBuf.clear();
    view.active = nullptr;
    view.compiled.reset();
    view.linkActive = false;
    view.linkDirty = true;
    view.linkMaster = nullptr;
    fieldSet.clearCalculated();
    // Bumping the stamp makes every detail of this table refresh on its next sync().
    ++view.scrollStamp;
}

void Table::Impl::loadPacket(std::string& buffer, const std::string& label) {
    // The table is closed before parsing, so any failure leaves it closed with nothing loaded.
    closeNoSave();
    auto st = newStore({});
    try {
        detail::parsePacket(buffer, fieldSet.schema, *st);
    } catch (const FileError& e) {
        throw FileError(def.name + ": table file '" + label + "': " + e.what());
    }
    try {
        // The file text is parsed: its memory sorts the index.
        addDeclaredIndexes(*st, true, std::as_writable_bytes(std::span(buffer)));
    } catch (const KeyViolation& e) {
        throw FileError(def.name + ": table file '" + label + "': " + e.what());
    }
    activate(std::move(st));
}

std::vector<Value> Table::Impl::masterKey(Table& m) const {
    std::vector<Value> key;
    const auto names = detail::splitNames(view.masterFields);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Master fields are looked up by name among the master's fields, while the values are
        // converted to the detail column types.
        const Field* f = m.d_->fieldSet.findField(names[i]);
        if (!f)
            fail("master field '" + names[i] + "' not found in " + m.name());
        const FieldDef& col = store->columns[view.detailCols[i]];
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
bool Table::Impl::sync() {
    // This runs before the early returns, so even a table without a link drops its cursor after
    // its rows are emptied elsewhere, unless it is editing.
    if (store && view.generation != store->generation && !editing()) {
        // Emptied through another cursor: the old row numbers mean nothing now.
        view.generation = store->generation;
        view.cur = kNoRow;
        view.bofFlag = view.eofFlag = true;
    }
    // syncing guards against re-entry through a chain of masters, and no refresh happens inside
    // the calc handler or during an edit.
    if (!store || calculating || view.syncing || editing())
        return false;
    if (!view.masterSource && !view.linkActive)
        return false;
    Table* m = view.masterSource ? view.masterSource->table() : nullptr;
    // A closed master, a table set as its own master, or a link without detail columns switches
    // the link off, and all rows are shown again.
    const bool wanted = m && m != self && m->isOpen() && !view.detailCols.empty();
    if (!wanted) {
        const bool changed = view.linkActive;
        view.linkActive = false;
        view.linkDirty = false;
        view.linkMaster = nullptr;
        if (changed) {
            view.rulesChanged();
            goFirst();
        }
        return changed;
    }
    view.syncing = true;
    try {
        // The master is brought up to date first, so a chain of details follows from its top.
        m->d_->sync();
    } catch (...) {
        view.syncing = false;
        throw;
    }
    view.syncing = false;
    Impl& md = *m->d_;
    // A refresh is needed when the link is dirty or inactive, when the master has changed, or when
    // the master has scrolled since the last refresh.
    const bool moved = view.linkDirty || !view.linkActive || view.linkMaster != m ||
                       md.view.scrollStamp != view.linkMasterStamp;
    // While the master edits without moving, its pending values may change the key, so the key is
    // rebuilt and compared.
    if (!moved && !md.editing())
        return false;
    std::vector<Value> key = masterKey(*m);
    if (!moved && key == view.linkKey)
        return false;
    view.linkActive = true;
    view.linkDirty = false;
    view.linkKey = std::move(key);
    view.linkMaster = m;
    view.linkMasterStamp = md.view.scrollStamp;
    view.rulesChanged();
    goFirst();
    return true;
}

void Table::Impl::runCalc() {
    if (fieldSet.calcCount == 0)
        return;
    // Calculated values are nulled even when there is no handler or the handler is already
    // running.
    for (auto& v : fieldSet.calcBuf)
        v = Value();
    if (!def.onCalcFields || calculating)
        return;
    // In Browse state without a live current row, the calculated fields stay null.
    if (!editing() && !store->isLive(view.cur))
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

void Table::Impl::goFirst() {
    setCurrent(view.seekFirst());
    view.bofFlag = true;
    // eof is true together with bof only when the view is empty.
    view.eofFlag = view.cur == kNoRow;
}

void Table::Impl::refreshFirst() {
    view.rulesChanged();
    goFirst();
}

void Table::Impl::checkBrowse() {
    // Any pending edit is posted, and a failure from post() propagates.
    if (editing())
        post();
}

void Table::Impl::prepareMove() {
    // Moves post a pending edit and follow the master before the cursor is touched.
    requireOpen("move in");
    checkBrowse();
    sync();
}

} // namespace zd::ds
