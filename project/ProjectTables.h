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

// Module action tables (ActionTables.cpp).
ds::TableDef cdsSWC(TDataModuleMRV& dm);
ds::TableDef cdsSWCLookupLoop(TDataModuleMRV& dm);
ds::TableDef cdsFdr1(TDataModuleMRV& dm);
ds::TableDef cdsPSH(TDataModuleMRV& dm);
ds::TableDef cdsPIR(TDataModuleMRV& dm);
ds::TableDef cdsCHM8(TDataModuleMRV& dm);
ds::TableDef cdsVSN(TDataModuleMRV& dm);
ds::TableDef cdsPHO(TDataModuleMRV& dm);
ds::TableDef cdsCLS(TDataModuleMRV& dm);
ds::TableDef cdsHTD(TDataModuleMRV& dm);
ds::TableDef cdsSNG(TDataModuleMRV& dm);
ds::TableDef cdsCLK(TDataModuleMRV& dm);
ds::TableDef cdsFLG(TDataModuleMRV& dm);
ds::TableDef cdsHUE(TDataModuleMRV& dm);
ds::TableDef cdsPAD(TDataModuleMRV& dm);
ds::TableDef cdsANM(TDataModuleMRV& dm);
ds::TableDef cdsEXTMSG(TDataModuleMRV& dm);
ds::TableDef cdsInOld(TDataModuleMRV& dm);
ds::TableDef cdsOldLogic(TDataModuleMRV& dm);
ds::TableDef cdsOldRC5(TDataModuleMRV& dm);
ds::TableDef cdsOldDim(TDataModuleMRV& dm);

// Touch/mobile screen tables (ScreenTables.cpp).
ds::TableDef cdsMTNav(TDataModuleMRV& dm);
ds::TableDef cdsMTBut(TDataModuleMRV& dm);
ds::TableDef cdsMTAct(TDataModuleMRV& dm);
ds::TableDef cdsMTReact(TDataModuleMRV& dm);
ds::TableDef cdsMTSettings(TDataModuleMRV& dm);
ds::TableDef cdsMTStatus(TDataModuleMRV& dm);
ds::TableDef cdsMTLookup1(TDataModuleMRV& dm);
ds::TableDef cdsMTAddMembers(TDataModuleMRV& dm);
ds::TableDef cdsMTSpeedBut(TDataModuleMRV& dm);
ds::TableDef cdsMTSpeedAct(TDataModuleMRV& dm);
ds::TableDef cdsMTCommBut(TDataModuleMRV& dm);
ds::TableDef cdsMTCommAct(TDataModuleMRV& dm);
ds::TableDef cdsMTButFont(TDataModuleMRV& dm);
ds::TableDef cdsMTSpeedButFont(TDataModuleMRV& dm);
ds::TableDef cdsMTCommButFont(TDataModuleMRV& dm);

// Player store.
ds::TableDef cdsNuvoPlayers(TDataModuleMRV& dm);
ds::TableDef cdsNuvoFavorites(TDataModuleMRV& dm);

} // namespace tables
} // namespace zd::project
