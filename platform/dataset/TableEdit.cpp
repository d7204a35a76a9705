/*
 * Implements field reads and writes and the edit cycle: starting a new row, posting, cancelling
 * and deleting. Data-field writes go into pending.editBuf, one Value per stored column, and
 * calculated-field writes go into fieldSet.calcBuf. post() moves editBuf into the shared store
 * through insertRow or updateRow. Most entry points call sync() first so a detail follows its
 * master before the current row is used, and startNew, post and cancel end with loadRow() so the
 * resulting row becomes current.
 */
#include "platform/dataset/TableImpl.h"
#include "platform/dataset/ValueOps.h"

namespace zd::ds {

using detail::CompiledFilter;
using detail::Index;
using detail::kNoRow;
using detail::Probe;
using detail::RowId;
using detail::Store;

using Pos = detail::Index::Pos;

// The field's current value; `scratch` holds it when a conversion was needed.
const Value& Table::Impl::fieldRef(const Field& f, Value& scratch) {
    sync();
    // Calculated fields are read from calcBuf even on a closed table, with slot_ as the calc slot.
    if (f.isCalculated())
        return fieldSet.calcBuf[std::size_t(f.slot_)];
    if (!store)
        return kNullCell;
    const Value& v = cell(f.slot_);
    // Nulls, and columns whose type and width match the field, are returned as stored without a
    // copy.
    if (!f.convertOnRead_ || v.isNull())
        return v;
    try {
        // Only Text fields pass a width, so only text is cut; other types pass 0.
        scratch = value_ops::convert(v, f.type(), f.type() == FieldType::Text ? f.size() : 0);
    } catch (const Error& e) {
        fail("field '" + f.name() + "': " + e.what());
    }
    return scratch;
}

void Table::Impl::setField(const Field& f, Value v) {
    sync();
    Value fv;
    // A text whose byte length is within the width cannot exceed it in characters, so it is stored
    // as given.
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
        // Calculated fields may be set inside the calc handler or while editing.
        if (!calculating && !editing())
            fail("cannot set field '" + f.name() + "': not in edit or insert mode");
        fieldSet.calcBuf[std::size_t(f.slot_)] = std::move(fv);
        return;
    }
    if (calculating)
        fail("cannot set data field '" + f.name() + "' while calculating fields");
    if (!editing())
        fail("cannot set field '" + f.name() + "': not in edit or insert mode");
    const FieldDef& col = store->columns[std::size_t(f.slot_)];
    // When the column differs from the field, the value is converted twice: first to the field's
    // type and width, then to the column's, so a Text(10) field over a Text(30) column stores at
    // most 10 characters.
    if (f.convertOnRead_) {
        try {
            fv = value_ops::convert(fv, col.type, col.type == FieldType::Text ? col.size : 0);
        } catch (const Error& e) {
            fail("field '" + f.name() + "': " + e.what());
        }
    }
    pending.editBuf[std::size_t(f.slot_)] = std::move(fv);
    // runCalc nulls every calculated value before the handler runs, so a value written directly to
    // a calculated field is replaced on the next data write.
    if (autoCalc)
        runCalc();
}

void Table::Impl::startNew(bool append) {
    requireOpen("insert into");
    // A pending edit is posted first; if that throws, no new row is started.
    checkBrowse();
    sync();
    // The cursor and its flags are saved so cancel() can return to them.
    pending.savedCur = view.cur;
    pending.savedBof = view.bofFlag;
    pending.savedEof = view.eofFlag;
    // Only insert() with a current row records a place; otherwise kNoRow means the row goes last.
    pending.insertBefore = (!append && view.cur != kNoRow) ? view.cur : kNoRow;
    pending.editBuf.assign(store->columns.size(), Value());
    if (view.linkActive) {
        for (std::size_t i = 0; i < view.detailCols.size(); ++i) {
            const FieldDef& col = store->columns[std::size_t(view.detailCols[i])];
            pending.editBuf[std::size_t(view.detailCols[i])] = value_ops::convert(
                view.linkKey[i], col.type, col.type == FieldType::Text ? col.size : 0);
        }
    }
    pending.editRow = kNoRow;
    state = TableState::Insert;
    view.bofFlag = view.eofFlag = false;
    loadRow();
    if (def.afterInsert)
        def.afterInsert(*self);
}

void Table::Impl::post() {
    requireOpen("post to");
    if (!editing())
        return;
    if (def.beforePost)
        def.beforePost(*self);
    // beforePost may itself post or cancel, so the state is checked again.
    if (!editing())
        return;
    if (state == TableState::Insert) {
        std::vector<int> filled;
        const std::int32_t autoIncBefore = store->nextAutoInc;
        for (std::size_t c = 0; c < store->columns.size(); ++c) {
            // Only null AutoInc columns are numbered: with nextAutoInc at 5 and two such columns,
            // they get 5 and 6 and the counter ends at 7.
            if (fieldSet.autoCols[c] && pending.editBuf[c].isNull()) {
                pending.editBuf[c] = Value(int(store->nextAutoInc++));
                filled.push_back(int(c));
            }
        }
        RowId id;
        try {
            id = store->insertRow(pending.editBuf, pending.insertBefore);
        } catch (...) {
            // On failure, such as a KeyViolation, the numbers and the counter are undone, so the
            // pending row is as before and a retry draws the same numbers.
            for (int c : filled)
                pending.editBuf[std::size_t(c)] = Value();
            store->nextAutoInc = autoIncBefore;
            throw;
        }
        noteAutoInc(store->row(id));
        view.cur = id;
    } else {
        // A row deleted through another cursor, or a store whose generation has changed, refuses
        // the post and leaves the table in Edit.
        if (!store->isLive(pending.editRow) || pending.editGeneration != store->generation)
            fail("the row being edited no longer exists");
        store->updateRow(pending.editRow, pending.editBuf);
        noteAutoInc(store->row(pending.editRow));
        view.cur = pending.editRow;
    }
    state = TableState::Browse;
    pending.editBuf.clear();
    pending.editRow = kNoRow;
    view.bofFlag = view.eofFlag = false;
    loadRow();
}

void Table::Impl::noteAutoInc(const Value* values) {
    fieldSet.noteAutoIncValues(*store, values);
}

void Table::Impl::cancel() {
    if (!editing())
        return;
    // Only an insert moves the cursor back; a cancelled edit stays on its row.
    if (state == TableState::Insert) {
        view.cur = pending.savedCur;
        view.bofFlag = pending.savedBof;
        view.eofFlag = pending.savedEof;
    }
    state = TableState::Browse;
    pending.editBuf.clear();
    pending.editRow = kNoRow;
    loadRow();
}

void Table::Impl::remove() {
    requireOpen("delete from");
    if (state == TableState::Insert) {
        cancel();
        return;
    }
    // Pending changes of an edit are dropped, not posted, before the row is deleted.
    if (state == TableState::Edit) {
        state = TableState::Browse;
        pending.editBuf.clear();
        pending.editRow = kNoRow;
    }
    sync();
    if (view.cur == kNoRow || !store->isLive(view.cur))
        fail("cannot delete: no current row");
    // The neighbour is found while the deleted row is still in the view: the next row, or the
    // previous one when it was last.
    RowId next = view.seekNext(view.cur);
    const bool wasLast = next == kNoRow;
    if (wasLast)
        next = view.seekPrev(view.cur);
    store->removeRow(view.cur);
    setCurrent(next);
    if (view.cur == kNoRow) {
        view.bofFlag = view.eofFlag = true;
    } else {
        view.bofFlag = false;
        // eof is true only when the deleted row was last, leaving the cursor on the new last row.
        view.eofFlag = wasLast;
    }
}

} // namespace zd::ds
