#pragma once

#include "projectserver/tool/ReportWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd::ds {
class Field;
class Table;
} // namespace zd::ds
namespace zd::project {
class TDataModuleMRV;
}

// Which tables the inspect commands show, with which columns, and how their rows are walked.
namespace zd::projecttool {

// The file of a table in the project file set ("SWC.xml" for cdsSWC, "FDR1.xml" for cdsFdr1):
// the table name without "cds", letter case aside; "" when the set has no file for it.
std::string projectFileOf(const ds::Table& table);

struct ShownColumn {
    Column column;
    ds::Field* field;
    bool identifies; // names the row in a finding ("ActionNr=5 ActionID=M2")
};

// An action or screen table with a file in the project file set.
struct ShownTable {
    ds::Table* table;
    std::string file;
    std::vector<ShownColumn> columns; // its key fields, then its description fields
    bool followsMember;               // a detail of the member table
};

// Every action and screen table that has a project file, in the module's order (relay,
// dimmer, input, ... tables, then the screens, buttons and button actions).
std::vector<ShownTable> shownTables(project::TDataModuleMRV& dm);

// The CSV header shared by the rows of every shown table, in column order.
std::vector<std::string> shownColumnIds();

// The shown table a command-line word names: "SWC", "cdsSWC" or "SWC.xml", letter case aside.
const ShownTable* findShown(const std::vector<ShownTable>& tables, std::string_view word);

// "ActionNr=5 ActionID=M2": the identifying fields of `shown`'s current row.
std::string rowLabel(const ShownTable& shown);

// Visits the rows of a shown table as its master link shows them. A master row without rows
// makes no group.
class RowVisitor {
public:
    virtual ~RowVisitor() = default;
    // A run of rows that belong to one master row. `known`: the master row exists and is the
    // current row of the master table while the run's rows are visited.
    virtual void group(GroupInfo info, bool known) = 0;
    // The shown table's current row is the next row.
    virtual void row() = 0;
};

// Walks every row of `shown` (open). A table without a master link: its rows in the order of
// its active index, no groups. A detail table: for each row of its master, in the master's
// order, the rows the link shows (two masters with the same key show the same rows); then
// the rows whose link value no master row has, grouped by that value. With `onlyMaster`, only
// the groups of that key. The master and link are as declared again afterwards.
void walkRows(const ShownTable& shown, const std::optional<std::string>& onlyMaster,
              RowVisitor& visitor);

} // namespace zd::projecttool
