#pragma once

// The inside of a Table, shared by the files that implement it. Three parts with one purpose
// each, and the table's life cycle around them:
// - FieldSet: declarations, field objects, binding to columns, calculated values;
// - View: cursor, active index, filter, master link, navigation cache;
// - PendingRow: the row being edited or inserted.
// The rows themselves are a Store, shared with second cursors.

#include "platform/dataset/FieldSet.h"
#include "platform/dataset/Filter.h"
#include "platform/dataset/PendingRow.h"
#include "platform/dataset/Store.h"
#include "platform/dataset/Table.h"
#include "platform/dataset/View.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zd::ds {

// What a field of no row reads.
inline const Value kNullCell{};

struct Table::Impl {
    using Store = detail::Store;
    using RowId = detail::RowId;

    Table* self;
    TableDef def;
    std::shared_ptr<Store> store; // null while closed
    TableState state = TableState::Inactive;
    bool calculating = false;
    bool autoCalc = true;
    std::filesystem::path fileName;

    detail::FieldSet fieldSet;
    detail::View view;
    detail::PendingRow pending;

    Impl(Table* t, TableDef d) : self(t), def(std::move(d)), fieldSet(t, def.name) {}

    const std::string& name() const { return def.name; }
    [[noreturn]] void fail(const std::string& what) const;
    void requireOpen(const char* op) const;
    bool editing() const { return state == TableState::Edit || state == TableState::Insert; }

    // ---- life cycle (TableImpl.cpp)
    void declare();
    const IndexDef* declaredIndex(std::string_view n) const;
    std::shared_ptr<Store> newStore(std::vector<FieldDef> columns) const;
    void addDeclaredIndexes(Store& st, bool deferred, std::span<std::byte> scratch = {}) const;
    void resolveLink();
    std::unique_ptr<detail::CompiledFilter> compile(const std::string& text, FilterOptions o) const;
    void activate(std::shared_ptr<Store> st);
    void closeNoSave();
    void loadPacket(std::string& buffer, const std::string& label);

    // ---- following the master, moving the cursor (TableImpl.cpp)
    std::vector<Value> masterKey(Table& m) const;
    bool sync();
    void loadRow();
    void runCalc();
    void setCurrent(RowId r);
    void goFirst();
    void refreshFirst();
    void checkBrowse();
    void prepareMove();

    // ---- field values and the pending row (TableEdit.cpp)
    const Value& cell(int col) const;
    const Value& fieldRef(const Field& f, Value& scratch);
    void setField(const Field& f, Value v);
    void startNew(bool append);
    void post();
    void noteAutoInc(const Value* values);
    void cancel();
    void remove();

    // ---- locate (TableLocate.cpp)
    struct LocateKey;
    bool keyMatches(const Value* r, const LocateKey& k, LocateOptions o) const;
    bool locate(std::string_view fieldList, const Value* values, std::size_t count,
                LocateOptions o);
    bool canSeek(const LocateKey& k, LocateOptions o) const;
    RowId seek(const LocateKey& k, LocateOptions o);
    RowId scan(const LocateKey& k, LocateOptions o);
};

// Steps of every move and field read, inline for the hot loops.
inline void Table::Impl::loadRow() {
    ++view.scrollStamp;
    if (fieldSet.calcCount != 0)
        runCalc();
}

inline void Table::Impl::setCurrent(RowId r) {
    view.cur = r;
    loadRow();
}

inline const Value& Table::Impl::cell(int col) const {
    if (editing())
        return pending.editBuf[std::size_t(col)];
    if (view.cur != detail::kNoRow && store->isLive(view.cur))
        return store->row(view.cur)[col];
    return kNullCell;
}

} // namespace zd::ds
