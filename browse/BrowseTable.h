#pragma once

// Browse rows in and out of the browse tables (cdsTopLevel, cdsNiv1). Qt-free.

#include "browse/BrowseCutter.h"
#include "platform/dataset/Table.h"

#include <string>
#include <vector>

namespace zd {

// Appends `rows` to `table` (open, declared with the nine browse fields), each row posted,
// in the order given. Optional fields without a value (Invoke and HeaderFooter of a top-level
// row) stay null. Throws ds::Error when the table refuses a row.
void appendBrowseRows(ds::Table& table, const std::vector<BrowseRow>& rows);

// What the item list needs of one row of the browse table.
struct ItemRow {
    std::string Title;
    std::string Subtitle;
    std::string Icon;
    bool HeaderFooter = false;
};

// Every row of `table` in its index order, filter switched off first (as the item list is
// rebuilt). The cursor ends on the first row. An unopened table gives no rows.
std::vector<ItemRow> readItemRows(ds::Table& table);

} // namespace zd
