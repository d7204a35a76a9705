#pragma once

#include "platform/dataset/Table.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zd::ds::detail {

struct Store;

// The field objects of a table: the declared stored schema, the field list and its lookup by
// name, the binding of data fields to columns, the values of calculated fields for the
// current row, and which columns number themselves on insert.
class FieldSet {
public:
    FieldSet(Table* owner, const std::string& tableName) : owner_(owner), tableName_(tableName) {}

    // Checks the declared columns and fields and makes the field objects. Throws ds::Error for
    // a name used twice, a calculated column or a text width below 1.
    void declare(const TableDef& def);

    Field* addField(const FieldDef& f);
    void rebuildFieldIndex();
    // nullptr when there is no field of that name (ASCII case ignored).
    Field* findField(std::string_view n) const;
    // Binds the field objects to the columns of `st`. Without declared fields the field list
    // follows the columns, keeping the objects of columns that stay. Throws ds::Error for a
    // data field without a column.
    void bindFields(const Store& st);
    // The next number continues after the largest one the rows hold.
    void noteAutoIncRows(Store& st) const;
    void noteAutoIncValues(Store& st, const Value* values) const;
    void clearCalculated() { calcBuf.assign(std::size_t(calcCount), Value()); }

    std::vector<FieldDef> schema; // declared stored schema; empty when nothing is declared
    bool declaredFields = false;
    std::vector<std::unique_ptr<Field>> fields;
    std::unordered_map<std::string, int> fieldIndex; // folded name -> position in `fields`
    int calcCount = 0;
    std::vector<Value> calcBuf; // the calculated fields of the current row
    std::vector<bool> autoCols; // per column: numbered on insert when null

private:
    [[noreturn]] void fail(const std::string& what) const;

    Table* owner_;
    const std::string& tableName_;
    mutable std::string lastLookup;
    mutable Field* lastLookupField = nullptr;
};

} // namespace zd::ds::detail
