/*
 * Builds and keeps a table's field objects. declare() checks the definition and makes the first
 * fields. bindFields() points each data field at a store column, or rebuilds the list from the
 * columns when no fields were declared. The auto-increment helpers raise the store's next number
 * from the rows. rebuildFieldIndex() must follow any change to `fields`: it renumbers them,
 * rebuilds the name map, drops the cached lookup and resizes calcBuf.
 */
#include "platform/dataset/FieldSet.h"

#include "platform/dataset/Store.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <cstdint>

namespace zd::ds::detail {

namespace {

bool sameType(const FieldDef& a, const FieldDef& b) {
    // Types must be equal, and text fields must also agree on width, so a Text(8) field over a
    // Text(20) column converts on read.
    if (a.type != b.type)
        return false;
    return a.type != FieldType::Text || a.size == b.size;
}

} // namespace

void FieldSet::fail(const std::string& what) const {
    throw Error((tableName_.empty() ? std::string("table") : tableName_) + ": " + what);
}

void FieldSet::declare(const TableDef& def) {
    auto checkName = [&](const FieldDef& f, const std::vector<FieldDef>& seen, const char* what) {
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
    // Columns are the stored layout and may only hold data. Names are compared ignoring ASCII
    // case, so "Name" and "NAME" clash.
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
        // A declared data field with no column of the same name becomes an extra stored column at
        // the end of the schema; calculated fields never add one.
        const bool stored = std::any_of(schema.begin(), schema.end(), [&](const auto& c) {
            return text::equalsIgnoringAsciiCase(c.name, f.name);
        });
        if (!stored)
            schema.push_back(FieldDef{f.name, f.type, f.size, FieldKind::Data});
    }
    declaredFields = !def.fields.empty();
    // With declared fields the field list is exactly those, calculated ones included; otherwise
    // there is one field per schema column.
    const std::vector<FieldDef>& initial = declaredFields ? def.fields : schema;
    for (const auto& f : initial)
        addField(f);
    rebuildFieldIndex();
}

Field* FieldSet::addField(const FieldDef& f) {
    // Calculated fields get consecutive slots 0, 1, ... into calcBuf; data fields get -1 until
    // bindFields gives them a column.
    const int slot = f.kind == FieldKind::Calculated ? calcCount++ : -1;
    fields.push_back(std::unique_ptr<Field>(new Field(owner_, f, int(fields.size()), slot)));
    return fields.back().get();
}

void FieldSet::rebuildFieldIndex() {
    lastLookup.clear();
    lastLookupField = nullptr;
    fieldIndex.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->index_ = int(i);
        fieldIndex.emplace(text::toAsciiLower(fields[i]->name()), int(i));
    }
    calcBuf.assign(std::size_t(calcCount), Value());
}

Field* FieldSet::findField(std::string_view n) const {
    // Loops look the same name up again and again: remember the last one.
    if (!lastLookup.empty() && n == lastLookup && lastLookupField)
        return lastLookupField;
    // The cache matches the exact spelling only, so "name" after "Name" goes through the map.
    // Names over 32 characters are never cached.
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
void FieldSet::bindFields(const Store& st) {
    if (!declaredFields) {
        // Old field objects are moved aside and reused by name, so Field pointers for surviving
        // columns stay valid. Fields of vanished columns die with `old`, and a reused entry is
        // left null there, which the `f &&` test skips.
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
void FieldSet::noteAutoIncRows(Store& st) const {
    if (std::find(autoCols.begin(), autoCols.end(), true) == autoCols.end())
        return;
    for (RowId id = 0; id < st.rowCount(); ++id) {
        if (st.isLive(id))
            noteAutoIncValues(st, st.row(id));
    }
}

void FieldSet::noteAutoIncValues(Store& st, const Value* values) const {
    for (std::size_t c = 0; c < autoCols.size(); ++c) {
        const Value& v = values[c];
        // Only integers at or above the current next number raise it: from 1, rows holding 3, 7, 5
        // leave nextAutoInc at 8. INT32_MAX itself is passed over, so the +1 cannot overflow.
        if (autoCols[c] && v.kind() == Value::Kind::Integer && v.integer() >= st.nextAutoInc &&
            v.integer() < INT32_MAX)
            st.nextAutoInc = v.integer() + 1;
    }
}

} // namespace zd::ds::detail
