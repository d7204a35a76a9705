/*
 * Builds the definitions of the action tables, one function per table, each returning its field
 * list, indexes, active index, filter options and handlers. Most current module tables come from
 * commonLayout: thirteen shared fields that differ only in key field, action-number spelling,
 * DataName width and index name. relayLayout adds AActionNr and turns automatic calculation off.
 * memberDetail makes a table a detail of dsMembers on MemberID with case-insensitive filtering
 * and, unless told otherwise, looks its handlers up by the table name. The older module kinds and
 * cdsPSH, cdsCLK and cdsEXTMSG list their fields in full, and cdsEXTMSG alone has no member link.
 */
#include "project/ProjectTables.h"
#include "project/TDataModuleMRV.h"

#include <string>

namespace zd::project::tables {
namespace {

using ds::boolean;
using ds::integer;
using ds::memo;
using ds::text;

// Shared by every table here, member details and cdsEXTMSG alike, so filters ignore letter case.
constexpr ds::FilterOptions kAnyCase{.caseInsensitive = true};

// What sets one table of the current module kinds apart from the common layout.
struct CommonLayout {
    // The table name, which is also the prefix of the handler names memberDetail looks up.
    std::string table;
    // An integer in the relay tables and a 20-character text in every other table built from the
    // common layout.
    ds::FieldDef keyField; // the module key: an integer or a text of the key's digits
    // Field name of the action number; some module tables spell it ActionNR.
    std::string actionNr = "ActionNr";
    int dataNameWidth = 20;
    // Named per table, but in the common layout always on MemberID;ActionNr and made the active
    // index.
    std::string index; // the active index, on MemberID;ActionNr
    // Off for tables that keep the member link and filtering but take no handlers.
    bool handlers = true;
};

// A detail of dsMembers on MemberID whose handlers, unless `handlers` is off, are the
// table's own AfterInsert, BeforePost and CalcFields.
ds::TableDef memberDetail(TDataModuleMRV& dm, ds::TableDef def, bool handlers = true) {
    def.filterOptions = kAnyCase;
    // The master link ties the table's rows to the current dsMembers record through MemberID.
    def.masterSource = &dm.dsMembers;
    def.masterFields = "MemberID";
    // Without handlers the table still keeps its master link and filter options.
    if (!handlers) {
        return def;
    }
    // Handler names are the table name plus the event; for example, cdsPIR gets cdsPIRAfterInsert,
    // cdsPIRBeforePost and cdsPIRCalcFields.
    def.afterInsert = dm.handler(def.name + "AfterInsert");
    def.beforePost = dm.handler(def.name + "BeforePost");
    def.onCalcFields = dm.handler(def.name + "CalcFields");
    return def;
}

// The thirteen fields shared by the current module kinds, in order.
ds::TableDef commonLayout(TDataModuleMRV& dm, CommonLayout l) {
    // Aad, Agr, Afct and AName are marked calculated, for the table's CalcFields handler to fill;
    // the key field always comes first.
    return memberDetail(
        dm,
        {
            .name = l.table,
            .fields = {l.keyField, text("MemberID", 20), text("ActionID", 20), integer("Function"),
                       boolean("On_Off"), integer(l.actionNr), integer("Aad").calculated(),
                       integer("Agr").calculated(), text("Afct", 20).calculated(),
                       text("AName", 40).calculated(), integer("DataAd"), integer("DataGr"),
                       text("DataName", l.dataNameWidth)},
            .indexes = {{.name = l.index, .fields = "MemberID;ActionNr"}},
            .indexName = l.index,
        },
        l.handlers);
}

// The relay layout: the common one with DataName 50 and AActionNr, described on read only.
ds::TableDef relayLayout(TDataModuleMRV& dm, std::string table, bool handlers) {
    // Both relay tables share the cdsSWCIndexAction index name and a 50-wide DataName.
    ds::TableDef def = commonLayout(dm, {.table = std::move(table),
                                         .keyField = integer("SWCModuleID"),
                                         .dataNameWidth = 50,
                                         .index = "cdsSWCIndexAction",
                                         .handlers = handlers});
    // AActionNr comes after the thirteen common fields and holds the shifted action number that
    // describeLogic writes.
    def.fields.push_back(integer("AActionNr").calculated());
    def.autoCalcFields = false;
    return def;
}

// cdsInOld and cdsOldRC5 share their layout but for the key field.
std::vector<ds::FieldDef> oldInputFields(std::string keyField) {
    // Besides the common fields these carry Switch, Register, In_Out, Flank and a calculated
    // Aflank, with ActionNr last.
    return {integer(std::move(keyField)),
            text("MemberID", 20),
            integer("Switch"),
            integer("Register"),
            text("ActionID", 20),
            integer("In_Out"),
            integer("Function"),
            integer("Flank"),
            boolean("On_Off"),
            integer("Aad").calculated(),
            integer("Agr").calculated(),
            text("Afct", 20).calculated(),
            text("AName", 40).calculated(),
            integer("DataAd"),
            integer("DataGr"),
            text("DataName", 50),
            text("Aflank", 25).calculated(),
            integer("ActionNr")};
}

} // namespace

ds::TableDef cdsSWC(TDataModuleMRV& dm) {
    // Its CalcFields handler by name is cdsSWCCalcFields, which describes rows with action base 42
    // and relay timer codes.
    return relayLayout(dm, "cdsSWC", true);
}

ds::TableDef cdsSWCLookupLoop(TDataModuleMRV& dm) {
    // no handlers: nothing filled in, description fields stay empty
    return relayLayout(dm, "cdsSWCLookupLoop", false);
}

ds::TableDef cdsFdr1(TDataModuleMRV& dm) {
    // A text key, a 50-wide DataName and ActionNr spelled in full; cdsPIR, cdsCHM8, cdsCLS, cdsFLG
    // and cdsPAD are built the same way.
    return commonLayout(dm, {.table = "cdsFdr1",
                             .keyField = text("Fdr1ModuleID", 20),
                             .dataNameWidth = 50,
                             .index = "cdsFdr1Index1"});
}

ds::TableDef cdsPSH(TDataModuleMRV& dm) {
    // Its own layout: Switch, Register, Flank and a PshMemo field, AName 100 wide, and a second
    // index by switch and register besides the active one by action number.
    return memberDetail(
        dm, {
                .name = "cdsPSH",
                .fields = {integer("PshModuleID"), text("MemberID", 20), integer("Switch"),
                           integer("Register"), integer("Function"), integer("Flank"),
                           text("ActionID", 20), boolean("On_Off"), integer("DataAd"),
                           integer("DataGr"), text("DataName", 50), integer("ActionNr"),
                           memo("PshMemo"), integer("Aad").calculated(),
                           integer("AGr").calculated(), text("Afct", 20).calculated(),
                           text("AName", 100).calculated(), text("AFlank", 20).calculated()},
                .indexes = {{.name = "cdsPSHIndex1", .fields = "MemberID;ActionNr"},
                            {.name = "cdsPSHSwitchRegister", .fields = "MemberID;Switch;Register"}},
                .indexName = "cdsPSHIndex1",
            });
}

ds::TableDef cdsPIR(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsPIR",
                             .keyField = text("PIRModuleID", 20),
                             .dataNameWidth = 50,
                             .index = "cdsPIRIndex1"});
}

ds::TableDef cdsCHM8(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsCHM8",
                             .keyField = text("CHM8ModuleID", 20),
                             .dataNameWidth = 50,
                             .index = "cdsCHM8Index1"});
}

ds::TableDef cdsVSN(TDataModuleMRV& dm) {
    // As in cdsANM, the action number field is spelled ActionNR and DataName stays 20 wide.
    return commonLayout(dm, {.table = "cdsVSN",
                             .keyField = text("VSNModuleID", 20),
                             .actionNr = "ActionNR",
                             .dataNameWidth = 20,
                             .index = "cdsVSNIndex1"});
}

ds::TableDef cdsPHO(TDataModuleMRV& dm) {
    // The ActionNR spelling with a 40-wide DataName.
    return commonLayout(dm, {.table = "cdsPHO",
                             .keyField = text("PHOModuleID", 20),
                             .actionNr = "ActionNR",
                             .dataNameWidth = 40,
                             .index = "cdsPHOIndex1"});
}

ds::TableDef cdsCLS(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsCLS",
                             .keyField = text("CLSModuleID", 20),
                             .dataNameWidth = 50,
                             .index = "cdsCLSIndex1"});
}

ds::TableDef cdsHTD(TDataModuleMRV& dm) {
    // cdsHTD, cdsSNG and cdsHUE take a 40-wide DataName.
    return commonLayout(dm, {.table = "cdsHTD",
                             .keyField = text("HTDModuleID", 20),
                             .dataNameWidth = 40,
                             .index = "cdsHTDIndex1"});
}

ds::TableDef cdsSNG(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsSNG",
                             .keyField = text("SNGModuleID", 20),
                             .dataNameWidth = 40,
                             .index = "cdsSNGIndex1"});
}

ds::TableDef cdsCLK(TDataModuleMRV& dm) {
    // Common fields plus the clock's Min, Hrs, Dow, Day, Mon, ActionInfo, ADow and Flank; rows are
    // ordered by switch and register, and cdsCLKCalcFields is its CalcFields handler by name.
    return memberDetail(dm, {
                                .name = "cdsCLK",
                                .fields = {integer("CLKModuleID"),
                                           text("MemberID", 20),
                                           integer("Switch"),
                                           integer("Register"),
                                           text("ActionID", 20),
                                           integer("Function"),
                                           boolean("On_Off"),
                                           integer("Aad").calculated(),
                                           integer("Agr").calculated(),
                                           text("Afct", 20).calculated(),
                                           text("AName", 40).calculated(),
                                           integer("DataAd"),
                                           integer("DataGr"),
                                           text("DataName", 50),
                                           integer("ActionNr"),
                                           integer("Min"),
                                           integer("Hrs"),
                                           integer("Dow"),
                                           integer("Day"),
                                           integer("Mon"),
                                           text("ActionInfo", 20),
                                           text("ADow", 20),
                                           integer("Flank")},
                                .indexes = {{.name = "cdsCLKModuleSwitchRegister",
                                             .fields = "MemberID;Switch;Register"}},
                                .indexName = "cdsCLKModuleSwitchRegister",
                            });
}

ds::TableDef cdsFLG(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsFLG",
                             .keyField = text("FLGModuleID", 20),
                             .dataNameWidth = 50,
                             .index = "cdsFLGIndex1"});
}

ds::TableDef cdsHUE(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsHUE",
                             .keyField = text("HUEModuleID", 20),
                             .dataNameWidth = 40,
                             .index = "cdsHUEIndex1"});
}

ds::TableDef cdsPAD(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsPAD",
                             .keyField = text("PADModuleID", 20),
                             .dataNameWidth = 50,
                             .index = "cdsPADIndex1"});
}

ds::TableDef cdsANM(TDataModuleMRV& dm) {
    return commonLayout(dm, {.table = "cdsANM",
                             .keyField = text("ANMModuleID", 20),
                             .actionNr = "ActionNR",
                             .dataNameWidth = 20,
                             .index = "cdsANMIndex"});
}

ds::TableDef cdsEXTMSG(TDataModuleMRV& dm) {
    // Indexed by SelectionID and Register rather than MemberID; besides the action fields it holds
    // the message account, host, user name, password, recipients, subject, body and TheString.
    return {
        .name = "cdsEXTMSG",
        .fields = {text("ActionID", 20),
                   integer("Function"),
                   integer("Flank"),
                   boolean("On_Off"),
                   integer("Aad").calculated(),
                   integer("Agr").calculated(),
                   text("AFct", 20).calculated(),
                   text("AName", 50).calculated(),
                   text("AFlank", 40).calculated(), // no rule fills it
                   integer("DataAd"),
                   integer("DataGr"),
                   text("DataName", 20),
                   text("MAccount", 100),
                   text("MHost", 30),
                   text("MUserName", 50),
                   text("MPassWord", 40),
                   text("MRecipients", 200),
                   text("MSubject", 50),
                   text("MBody", 200),
                   text("SelectionID", 20),
                   text("InOut", 20),
                   integer("Register"),
                   text("TheString", 200),
                   integer("Indexer")},
        .indexes = {{.name = "cdsEXTMSGIndex1", .fields = "SelectionID;Register"}},
        .indexName = "cdsEXTMSGIndex1",
        .filterOptions = kAnyCase,
        // no member link, no insert or post handler
        .onCalcFields = dm.handler("cdsEXTMSGCalcFields"),
    };
}

ds::TableDef cdsInOld(TDataModuleMRV& dm) {
    // Keyed on PSHModuleID and ordered by switch and register; its handlers by name are
    // cdsInOldAfterInsert, cdsInOldBeforePost and cdsInOldCalcFields.
    return memberDetail(dm, {
                                .name = "cdsInOld",
                                .fields = oldInputFields("PSHModuleID"),
                                .indexes = {{.name = "cdsInOldIndexSwitchRegister",
                                             .fields = "MemberID;Switch;Register"}},
                                .indexName = "cdsInOldIndexSwitchRegister",
                            });
}

ds::TableDef cdsOldLogic(TDataModuleMRV& dm) {
    // The one index here marked unique and primary, so each MemberID and ActionNr pair appears at
    // most once; cdsOldLogicCalcFields fills AActionNr with base 65.
    return memberDetail(
        dm, {
                .name = "cdsOldLogic",
                .fields = {integer("OldLogicModuleID"), text("MemberID", 20), text("ActionID", 20),
                           integer("Function"), boolean("On_Off"), integer("ActionNr"),
                           integer("Aad").calculated(), integer("Agr").calculated(),
                           text("Afct", 20).calculated(), text("AName", 40).calculated(),
                           integer("DataAd"), integer("DataGr"), text("DataName", 50),
                           integer("AActionNr").calculated()},
                .indexes = {{.name = "cdsOldLogicIndexAction",
                             .fields = "MemberID;ActionNr",
                             .unique = true,
                             .primary = true}},
                .indexName = "cdsOldLogicIndexAction",
            });
}

ds::TableDef cdsOldRC5(TDataModuleMRV& dm) {
    // The same fields as cdsInOld under another key; its two indexes order by switch then action
    // number or the reverse, and the first is active.
    return memberDetail(
        dm,
        {
            .name = "cdsOldRC5",
            .fields = oldInputFields("OldRC5ModuleID"),
            .indexes = {{.name = "cdsOldRC5IndexSwitch", .fields = "MemberID;Switch;ActionNr"},
                        {.name = "cdsOldRC5IndexActionNr", .fields = "MemberID;ActionNr;Switch"}},
            .indexName = "cdsOldRC5IndexSwitch",
        });
}

// A file that still carries the old integer Flank column keeps it through load and save; a
// table created empty has no such column.
ds::TableDef cdsOldDim(TDataModuleMRV& dm) {
    // The common thirteen fields, with ActionNr last and DataName 50 wide.
    return memberDetail(
        dm, {
                .name = "cdsOldDim",
                .fields = {integer("OldDimModuleID"), text("MemberID", 20), text("ActionID", 20),
                           integer("Function"), boolean("On_Off"), integer("Aad").calculated(),
                           integer("Agr").calculated(), text("Afct", 20).calculated(),
                           text("AName", 40).calculated(), integer("DataAd"), integer("DataGr"),
                           text("DataName", 50), integer("ActionNr")},
                .indexes = {{.name = "cdsOldDimIndex1", .fields = "MemberID;ActionNr"}},
                .indexName = "cdsOldDimIndex1",
            });
}

} // namespace zd::project::tables
