/*
 * Implements every public method of Table and Field by handing work to the Impl object behind
 * `d_`, which owns a Store shared through a shared_ptr, a view holding the cursor, index, filter
 * and master-detail link, and the pending edit buffer. Field getters read the current value
 * through fieldRef and report conversion errors through fail with the field name prefixed. Moves
 * call prepareMove before seeking, and read-only queries call sync before reading the view's
 * flags. Tables bound to a file load it whole on open and write it back through
 * writeFileAtomically on close or destruction. Bookmarks combine the store's generation with a
 * RowId, so emptying the store makes older bookmarks stale.
 */
#include "platform/dataset/Table.h"

#include "platform/dataset/TableImpl.h"
#include "platform/dataset/ValueOps.h"
#include "platform/dataset/XmlPacket.h"
#include "platform/fs/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

// The façade: every public method of Table and Field, in terms of the parts in TableImpl.h.
namespace zd::ds {

using detail::Index;
using detail::kNoRow;
using detail::RowId;
using detail::Store;

namespace {

// Reads a whole file in one piece (table files can be large). False with errno set on failure.
bool readFile(const std::filesystem::path& path, std::string& out) {
    // Binary mode makes the byte count from ftell match what fread delivers.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // The size comes from seeking to the end; ftell gives -1 on failure, which the `size >= 0`
    // test rejects before resizing.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(std::size_t(size));
        // A short read (the file shrank or failed) leaves ok false, and the loop below then reads
        // nothing more.
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
        // A file that grew meanwhile: take the rest too.
        char extra[4096];
        std::size_t n;
        while (ok && (n = std::fread(extra, 1, sizeof extra, f)) > 0)
            out.append(extra, n);
        ok = ok && !std::ferror(f);
    }
    // fclose may change errno, so the value from the failing call is saved and restored;
    // loadFromFile formats its message from errno.
    const int err = errno;
    std::fclose(f);
    errno = err;
    return ok;
}

} // namespace

// ==================================================================== Field

bool Field::isNull() const {
    // The scratch Value lives until the call ends, so a reference that fieldRef may bind to it
    // stays valid while it is read.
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
    // Text is copied as its own characters; any other kind goes through its toString rendering.
    return v.kind() == Value::Kind::Text ? std::string(v.text()) : v.toString();
}

int Field::asInteger() const {
    Value scratch;
    try {
        // A conversion Error is turned into a table failure whose message names the field, e.g.
        // "field 'Qty': " followed by the original text.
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
    // A null value gives a default Date rather than a failure.
    if (v.isNull())
        return {};
    const Value d = value_ops::convert(v, FieldType::Date, 0);
    // A conversion that yields some other kind is reported as not holding a date.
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
    // A conversion Error is swallowed so that t stays an empty Value and the kind check below
    // reports one uniform message.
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
    // declare runs as part of construction, before any other method can be called.
    d_->declare();
}

Table::~Table() {
    // Like an explicit close: a table bound to a file writes it. Errors cannot be reported
    // from here; the file then keeps its previous content.
    try {
        // Saving happens only when the table is open and bound to a file; the catch-all keeps the
        // destructor from throwing.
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
    // Creation needs a closed table and a declared schema; the store is built from that schema,
    // gets the declared indexes, and only then becomes active.
    if (d_->store)
        d_->fail("cannot create an open table");
    if (d_->fieldSet.schema.empty())
        d_->fail("cannot create a table without declared columns or fields");
    auto st = d_->newStore(d_->fieldSet.schema);
    d_->addDeclaredIndexes(*st, false);
    d_->activate(std::move(st));
}

void Table::open() {
    if (d_->store)
        return;
    // A bound file name makes open load that file; otherwise an empty table is created from the
    // declared schema.
    if (!d_->fileName.empty()) {
        loadFromFile(d_->fileName);
        return;
    }
    createDataSet();
}

void Table::close() {
    if (!d_->store)
        return;
    // An edit or insert in progress is dropped, not posted, before the file is written.
    if (d_->editing()) {
        d_->state = TableState::Browse;
        d_->pending.editBuf.clear();
    }
    if (!d_->fileName.empty())
        saveToFile(d_->fileName);
    d_->closeNoSave();
}

bool Table::isOpen() const {
    return d_->store != nullptr;
}

TableState Table::state() const {
    // While calculated fields are being computed, CalcFields is reported whatever the stored state
    // is.
    return d_->calculating ? TableState::CalcFields : d_->state;
}

void Table::setFileName(std::filesystem::path path) {
    d_->fileName = std::move(path);
}
const std::filesystem::path& Table::fileName() const {
    return d_->fileName;
}

void Table::loadFromFile(const std::filesystem::path& path) {
    // The current store is closed without saving before reading, so a failed read leaves the table
    // closed.
    d_->closeNoSave();
    std::string buffer;
    if (!readFile(path, buffer))
        throw FileError(d_->def.name + ": cannot read table file '" + path.string() +
                        "': " + std::generic_category().message(errno));
    d_->loadPacket(buffer, path.string());
}

void Table::saveToFile(const std::filesystem::path& path) const {
    d_->requireOpen("save");
    // An empty path falls back to the bound file name; both empty is a failure.
    const std::filesystem::path& target = path.empty() ? d_->fileName : path;
    if (target.empty())
        d_->fail("cannot save: no file name");
    const std::string xml = detail::writePacket(*d_->store);
    try {
        // Any exception from the write is rethrown as FileError naming the table and the target
        // path.
        writeFileAtomically(target, xml);
    } catch (const std::exception& e) {
        throw FileError(d_->def.name + ": cannot write table file '" + target.string() +
                        "': " + e.what());
    }
}

void Table::loadFromXml(std::string_view xml) {
    // loadPacket takes a mutable string, so the view is copied into a buffer first.
    std::string buffer(xml);
    d_->loadPacket(buffer, "<memory>");
}

std::string Table::saveToXml() const {
    d_->requireOpen("save");
    return detail::writePacket(*d_->store);
}

int Table::fieldCount() const {
    return int(d_->fieldSet.fields.size());
}

Field& Table::field(int index) {
    if (index < 0 || index >= fieldCount())
        d_->fail("field number " + std::to_string(index) + " out of range");
    return *d_->fieldSet.fields[std::size_t(index)];
}

const Field& Table::field(int index) const {
    // The const overload reuses the non-const lookup, which changes nothing.
    return const_cast<Table*>(this)->field(index);
}

Field* Table::findField(std::string_view name) {
    return d_->fieldSet.findField(name);
}
const Field* Table::findField(std::string_view name) const {
    return d_->fieldSet.findField(name);
}

Field& Table::fieldByName(std::string_view name) {
    Field* f = d_->fieldSet.findField(name);
    if (!f)
        d_->fail("field '" + std::string(name) + "' not found");
    return *f;
}

const Field& Table::fieldByName(std::string_view name) const {
    return const_cast<Table*>(this)->fieldByName(name);
}

std::vector<FieldDef> Table::columns() const {
    // Open tables report the store's columns; closed ones report the declared schema.
    return d_->store ? d_->store->columns : d_->fieldSet.schema;
}

void Table::first() {
    d_->prepareMove();
    d_->goFirst();
}

void Table::last() {
    d_->prepareMove();
    // last stands on the final visible row and sets eof; bof is set as well only when the view is
    // empty.
    d_->setCurrent(d_->view.seekLast());
    d_->view.eofFlag = true;
    d_->view.bofFlag = d_->view.cur == kNoRow;
}

void Table::next() {
    Impl& d = *d_;
    d.prepareMove();
    // With no current row, next lands on the first visible row if one has appeared, and leaves the
    // flags alone otherwise.
    if (d.view.cur == kNoRow) {
        // Nothing was current (an empty view); rows may have come through another cursor.
        const RowId r = d.view.seekFirst();
        if (r != kNoRow) {
            d.view.bofFlag = d.view.eofFlag = false;
            d.setCurrent(r);
        }
        return;
    }
    // At eof, next is a no-op; past the last row it keeps that row current and sets eof.
    if (d.view.eofFlag)
        return;
    d.view.bofFlag = false;
    const RowId r = d.view.seekNext(d.view.cur);
    if (r == kNoRow)
        d.view.eofFlag = true;
    else
        d.setCurrent(r);
}

void Table::prior() {
    Impl& d = *d_;
    d.prepareMove();
    if (d.view.cur == kNoRow) {
        const RowId r = d.view.seekLast();
        if (r != kNoRow) {
            d.view.bofFlag = d.view.eofFlag = false;
            d.setCurrent(r);
        }
        return;
    }
    // Mirror of next: at bof nothing moves, and running off the front sets bof but keeps the
    // current row.
    if (d.view.bofFlag)
        return;
    d.view.eofFlag = false;
    const RowId r = d.view.seekPrev(d.view.cur);
    if (r == kNoRow)
        d.view.bofFlag = true;
    else
        d.setCurrent(r);
}

bool Table::bof() const {
    if (!d_->store)
        return true;
    d_->sync();
    return d_->view.bofFlag;
}

bool Table::eof() const {
    if (!d_->store)
        return true;
    d_->sync();
    return d_->view.eofFlag;
}

bool Table::isEmpty() const {
    if (!d_->store)
        return true;
    // A row being inserted counts as content even when no stored row is visible.
    if (d_->state == TableState::Insert)
        return false;
    d_->sync();
    return d_->view.seekFirst() == kNoRow;
}

int Table::recordCount() const {
    d_->requireOpen("count the rows of");
    d_->sync();
    // Without a link or a filter every live row is visible, so the store's count is used instead
    // of a scan.
    if (!d_->view.linkActive && !d_->view.filterActive())
        return int(d_->store->liveCount);
    return d_->view.countVisible();
}

int Table::recNo() const {
    // Closed tables and rows being inserted have no position, reported as 0.
    if (!d_->store || d_->state == TableState::Insert)
        return 0;
    d_->sync();
    return d_->view.position();
}

void Table::setRecNo(int recNo) {
    Impl& d = *d_;
    d.prepareMove();
    RowId r = d.view.seekFirst();
    if (r == kNoRow)
        return;
    // Positions are 1-based: recNo 3 takes two seekNext steps from the first row; values of 1 or
    // less give the first row, and values past the end stop at the last row.
    for (int i = 1; i < recNo; ++i) {
        const RowId n = d.view.seekNext(r);
        if (n == kNoRow)
            break;
        r = n;
    }
    d.view.bofFlag = d.view.eofFlag = false;
    d.setCurrent(r);
}

Bookmark Table::bookmark() const {
    if (!d_->store || d_->state == TableState::Insert)
        return noBookmark;
    d_->sync();
    // Only live rows get a bookmark: the generation's low 31 bits go into the high half and the
    // RowId into the low half, e.g. generation 5 and row 7 give 5·2³² + 7 = 21474836487. Bit 63
    // stays clear, so real bookmarks are never negative.
    return d_->store->isLive(d_->view.cur) ? Bookmark(((d_->store->generation & 0x7FFFFFFF) << 32) |
                                                      std::uint64_t(d_->view.cur))
                                           : noBookmark;
}

bool Table::gotoBookmark(Bookmark bookmark) {
    d_->prepareMove();
    // Negative values and bookmarks from an earlier generation are refused, since RowIds may be
    // reused after the store is emptied.
    if (bookmark < 0 || std::uint64_t(bookmark) >> 32 != (d_->store->generation & 0x7FFFFFFF))
        return false;
    const RowId id = RowId(bookmark & 0xFFFFFFFF);
    // The row must also be visible under the current index, filter and link.
    if (!d_->view.visible(id))
        return false;
    d_->view.bofFlag = d_->view.eofFlag = false;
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
    // With no current row, edit fails if the view has rows; on an empty view it starts an insert
    // instead.
    if (d_->view.cur == kNoRow) {
        if (d_->view.seekFirst() != kNoRow)
            d_->fail("cannot edit: no current row");
        d_->startNew(false);
        return;
    }
    if (!d_->store->isLive(d_->view.cur))
        d_->fail("cannot edit: the current row was deleted");
    const Value* row = d_->store->row(d_->view.cur);
    // The row is copied into the edit buffer, and its generation and id are recorded so the edit
    // stays tied to this row of this store.
    d_->pending.editBuf.assign(row, row + d_->store->width);
    d_->pending.editGeneration = d_->store->generation;
    d_->pending.editRow = d_->view.cur;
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
        d_->pending.editBuf.clear();
    }
    // Emptying the store changes its generation; the view adopts the new one and drops its current
    // row before moving to the first row.
    d_->store->clear();
    d_->view.generation = d_->store->generation;
    d_->view.cur = kNoRow;
    d_->refreshFirst();
}

void Table::setIndexName(std::string_view name) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    // An empty name clears both the index name and ad-hoc fields, returning to creation order.
    if (name.empty()) {
        d.view.indexName.clear();
        d.view.indexFields.clear();
        d.view.active = nullptr;
    } else if (d.store) {
        // A deferred index is built here, on its first selection.
        Index* ix = d.store->ready(d.store->findIndex(name));
        if (!ix)
            d.fail("index '" + std::string(name) + "' not found");
        d.view.active = ix;
        d.view.indexName = ix->spec.name;
        d.view.indexFields.clear();
    } else {
        // On a closed table the name is only recorded, checked against declared indexes when a
        // schema exists.
        if (!d.fieldSet.schema.empty() && !d.declaredIndex(name))
            d.fail("index '" + std::string(name) + "' not found");
        d.view.indexName = std::string(name);
        d.view.indexFields.clear();
    }
    if (d.store)
        d.view.rulesChanged();
}

const std::string& Table::indexName() const {
    return d_->view.indexName;
}

void Table::setIndexFieldNames(std::string_view fields) {
    Impl& d = *d_;
    if (fields.empty()) {
        setIndexName({});
        return;
    }
    if (d.store) {
        d.checkBrowse();
        // An ad-hoc index on the same field list is reused; otherwise one is built now with an
        // empty name.
        Index* ix = d.store->ready(d.store->findAdhocIndex(fields));
        if (!ix)
            ix = d.store->addIndex(IndexDef{"", std::string(fields)}, true);
        d.view.active = ix;
        d.view.rulesChanged();
    }
    // On a closed table the field list is only recorded, for use once the table is open.
    d.view.indexFields = std::string(fields);
    d.view.indexName.clear();
}

void Table::addIndex(IndexDef index) {
    Impl& d = *d_;
    if (index.name.empty())
        d.fail("an index needs a name");
    // Duplicate names are checked against both declared and stored indexes; the definition is
    // always kept so the index exists again after reopening.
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
            // Ad-hoc indexes have empty names and are left out.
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
    // While open and filtered, the text is compiled before anything changes, so a bad expression
    // throws with the old filter intact; the same text with a compiled filter is a no-op.
    if (d.store && d.view.filtered) {
        if (text == d.view.filterText && d.view.compiled)
            return;
        d.checkBrowse();
        auto c = d.compile(text, d.view.filterOpts);
        d.view.compiled = std::move(c);
        d.view.filterText = std::move(text);
        d.refreshFirst();
        return;
    }
    // Otherwise the text is only stored and any compiled form dropped, to be compiled when
    // filtering is switched on.
    d.view.filterText = std::move(text);
    d.view.compiled.reset();
}

const std::string& Table::filter() const {
    return d_->view.filterText;
}

void Table::setFiltered(bool on) {
    Impl& d = *d_;
    if (on == d.view.filtered)
        return;
    if (!d.store) {
        d.view.filtered = on;
        return;
    }
    d.checkBrowse();
    // Compilation happens lazily here when the filter was set while it was off.
    if (on && !d.view.compiled)
        d.view.compiled = d.compile(d.view.filterText, d.view.filterOpts);
    d.view.filtered = on;
    d.refreshFirst();
}

bool Table::isFiltered() const {
    return d_->view.filtered;
}

void Table::setFilterOptions(FilterOptions options) {
    Impl& d = *d_;
    // Only the caseInsensitive option is compared, so a change confined to other options is
    // ignored.
    if (options.caseInsensitive == d.view.filterOpts.caseInsensitive)
        return;
    if (d.store && d.view.filtered) {
        d.checkBrowse();
        auto c = d.compile(d.view.filterText, options);
        d.view.compiled = std::move(c);
        d.view.filterOpts = options;
        d.refreshFirst();
        return;
    }
    d.view.filterOpts = options;
    d.view.compiled.reset();
}

FilterOptions Table::filterOptions() const {
    return d_->view.filterOpts;
}

void Table::setMasterSource(DataSource* source) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    d.view.masterSource = source;
    d.view.linkDirty = true;
}

DataSource* Table::masterSource() const {
    return d_->view.masterSource;
}

void Table::setMasterFields(std::string fields) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    // The old fields are kept so that a failed resolveLink can restore them, re-resolve the old
    // link and rethrow.
    std::string old = std::exchange(d.view.masterFields, std::move(fields));
    if (d.store) {
        try {
            d.resolveLink();
        } catch (...) {
            d.view.masterFields = std::move(old);
            d.resolveLink();
            throw;
        }
    }
    d.view.linkDirty = true;
}

void Table::setDetailFields(std::string fields) {
    Impl& d = *d_;
    if (d.store)
        d.checkBrowse();
    // Same rollback as setMasterFields, applied to the detail side of the link.
    std::string old = std::exchange(d.view.detailFields, std::move(fields));
    if (d.store) {
        try {
            d.resolveLink();
        } catch (...) {
            d.view.detailFields = std::move(old);
            d.resolveLink();
            throw;
        }
    }
    d.view.linkDirty = true;
}

bool Table::locate(std::string_view fields, const std::vector<Value>& values,
                   LocateOptions options) {
    // The values are passed as pointer and count, shared with the single-value overload.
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
    // The clone shares the source's Store; its own view settings are reset so it starts unindexed,
    // unfiltered and unlinked.
    std::shared_ptr<Store> st = source.d_->store;
    d_->closeNoSave();
    d_->view.indexName.clear();
    d_->view.indexFields.clear();
    d_->view.filterText.clear();
    d_->view.filtered = false;
    d_->view.masterSource = nullptr;
    d_->view.masterFields.clear();
    d_->view.detailFields.clear();
    d_->activate(std::move(st));
}

} // namespace zd::ds
