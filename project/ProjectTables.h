#pragma once

#include "platform/dataset/Table.h"

#include <vector>

namespace zd::project {

class TDataModuleMRV;

// The declaration of every table of the project data module, one function per table and
// named after it: stored columns, field objects, indexes, default index, filter options,
// master link and handlers. Handlers and master links refer to `dm`, which must outlive the
// table built from the declaration. Read a table's function against the table's description;
// a new table is one more function and one more member of TDataModuleMRV.
namespace tables {

// The 53 stored columns of a member record, in stored order.
std::vector<ds::FieldDef> memberColumns();

// Members, lookups and monitors.
ds::TableDef cdsMembers(TDataModuleMRV& dm);
ds::TableDef cdsLookup(TDataModuleMRV& dm);
ds::TableDef cdsLookup1(TDataModuleMRV& dm);
ds::TableDef cdsFindAction(TDataModuleMRV& dm);
ds::TableDef cdsIncoming(TDataModuleMRV& dm);
ds::TableDef cdsBusMonitor(TDataModuleMRV& dm);
ds::TableDef cdsReadBusMonitor(TDataModuleMRV& dm);
ds::TableDef cdsReadOut(TDataModuleMRV& dm);
ds::TableDef cdsSearch(TDataModuleMRV& dm);

// Module action tables (ActionTables.cpp) and touch/mobile screen tables (ScreenTables.cpp)
// go here, in the same form.

// Player store.
ds::TableDef cdsNuvoPlayers(TDataModuleMRV& dm);
ds::TableDef cdsNuvoFavorites(TDataModuleMRV& dm);

} // namespace tables
} // namespace zd::project
