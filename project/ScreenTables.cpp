/*
 * Declares the touch/mobile screen tables: a navigation table of screens, three button tables with
 * their action detail tables, a reaction table, settings, a member lookup and a few tables
 * declared by name only. Button and button-action layouts come from buttonFields and
 * buttonActions. Each table function then adds its own index, master link and handlers, looked up
 * by name on dm. The calculated fields declared here are the ones filled by buttonCalcFields and
 * describeScreenAction from cdsMTLookup1 or cdsLookup1.
 */
#include "project/ProjectTables.h"
#include "project/TDataModuleMRV.h"

#include <string>

namespace zd::project::tables {
namespace {

using ds::boolean;
using ds::integer;
using ds::text;

// Shared by cdsMTAddMembers, cdsMTSpeedAct and cdsMTCommAct, whose filters ignore letter case; the
// other tables here keep the default filter options.
constexpr ds::FilterOptions kAnyCase{.caseInsensitive = true};

// `prefix`1 .. `prefix``last`, each made by `make`.
template <typename Make>
std::vector<ds::FieldDef> numbered(Make make, const std::string& prefix, int last) {
    std::vector<ds::FieldDef> out;
    // Numbering starts at 1 and includes `last`: numbered(integer, "ModInfo", 20) gives
    // ModInfo1..ModInfo20, and a `last` below 1 gives no fields.
    for (int i = 1; i <= last; ++i) {
        out.push_back(make(prefix + std::to_string(i)));
    }
    return out;
}

// Concatenates the parts in the order given, so the field order follows the order of the braces in
// the call.
std::vector<ds::FieldDef> join(std::initializer_list<std::vector<ds::FieldDef>> parts) {
    std::vector<ds::FieldDef> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The layout of the three button tables.
std::vector<ds::FieldDef> buttonFields() {
    // ActionCapt, Active, IndAd and IndGr are the four fields buttonCalcFields copies from the
    // mobile lookup. It leaves them untouched when ActionID is empty, "EmptyButton" or not found
    // there.
    return {text("Name", 20),
            text("Screen", 20),
            text("Caption", 50),
            text("ActionCapt", 50).calculated(),
            text("ButCap", 50),
            boolean("Active").calculated(),
            text("ActionID", 20),
            integer("Indexer"),
            text("StartIt", 100),
            text("BtnName", 50),
            integer("Group"),
            integer("Address"),
            integer("Dim"),
            integer("Left"),
            integer("Top"),
            integer("Width"),
            integer("Height"),
            text("GlyphOn", 100),
            text("GlyphOff", 100),
            integer("IndAd").calculated(),
            integer("IndGr").calculated()};
}

// A button action table: a detail of `buttons`, its Button equal to the button's Name,
// ordered by Button;Register.
ds::TableDef buttonActions(std::string name, ds::DataSource& buttons) {
    // Computed before `name` is moved into the result, so "cdsMTAct" yields the index
    // "cdsMTActIndex1".
    const std::string index = name + "Index1";
    // Aad, Agr, AFct, AName and AFlank are calculated. lsb and msb are stored columns, which
    // cdsMTActBeforePost writes from Aad, Agr and Function.
    return {
        .name = std::move(name),
        .fields = {text("Name", 20), text("Button", 20), text("Screen", 20), integer("Register"),
                   text("ActionID", 20), integer("Function"), integer("Flank"), boolean("On_Off"),
                   integer("Aad").calculated(), integer("Agr").calculated(),
                   text("AFct", 20).calculated(), text("AName", 50).calculated(),
                   text("AFlank", 40).calculated(), integer("DataAd"), integer("DataGr"),
                   text("DataName", 20), integer("lsb"), integer("msb")},
        .indexes = {{.name = index, .fields = "Button;Register"}},
        .indexName = index,
        .masterSource = &buttons,
        .masterFields = "Name",
        .detailFields = "Button",
    };
}

} // namespace

ds::TableDef cdsMTNav(TDataModuleMRV&) {
    return {
        .name = "cdsMTNav",
        .fields = {text("Name", 20), text("Screen", 20), text("Caption", 40), boolean("Button"),
                   integer("Indexer"), integer("Top"), integer("Left"), integer("Width"),
                   integer("Height"), text("Image", 150)},
        .indexes = {{.name = "cdsMTNavIndexer", .fields = "Indexer"}},
        .indexName = "cdsMTNavIndexer",
    };
}

// Follows dm.dsMTNav through Screen and orders buttons by Screen, then Indexer.
// cdsMTButAfterInsert copies the current Screen of cdsMTNav into each new button.
ds::TableDef cdsMTBut(TDataModuleMRV& dm) {
    return {
        .name = "cdsMTBut",
        .fields = buttonFields(),
        .indexes = {{.name = "cdsMTButIndex1", .fields = "Screen;Indexer"}},
        .indexName = "cdsMTButIndex1",
        .masterSource = &dm.dsMTNav,
        .masterFields = "Screen",
        .afterInsert = dm.handler("cdsMTButAfterInsert"),
        .onCalcFields = dm.handler("cdsMTButCalcFields"),
    };
}

ds::TableDef cdsMTAct(TDataModuleMRV& dm) {
    // Only this action table gets a beforePost handler: cdsMTActBeforePost sets lsb to Aad and msb
    // from Agr + Function, and skips both when Aad is 0. Its after-insert handler also names the
    // new row by its Screen text followed by its Button text.
    ds::TableDef def = buttonActions("cdsMTAct", dm.dsMTBut);
    def.afterInsert = dm.handler("cdsMTActAfterInsert");
    def.beforePost = dm.handler("cdsMTActBeforePost");
    def.onCalcFields = dm.handler("cdsMTActCalcFields");
    return def;
}

ds::TableDef cdsMTReact(TDataModuleMRV& dm) {
    // Declares no master link and no Name, Button or Screen column, so this declaration does not
    // tie reaction rows to a button.
    return {
        .name = "cdsMTReact",
        .fields = {text("ActionID", 20), integer("Function"), integer("Flank"), boolean("On_Off"),
                   integer("Aad").calculated(), integer("Agr").calculated(),
                   text("AFct", 20).calculated(), text("AName", 50).calculated(),
                   text("AFlank", 40).calculated(), integer("DataAd"), integer("DataGr"),
                   text("DataName", 50), text("PCFunct", 20), text("StartIt1", 100),
                   text("StartIt2", 100), text("StartIt3", 100), text("StartIt4", 100)},
        // declared but not active: rows keep their stored order
        .indexes = {{.name = "cdsMTReactIndex1", .fields = "ActionID"}},
        .onCalcFields = dm.handler("cdsMTReactCalcFields"),
    };
}

ds::TableDef cdsMTSettings(TDataModuleMRV&) {
    return {
        .name = "cdsMTSettings",
        // the stored ProjectName allows 200 characters; its field shows 20
        .columns = {text("ProjectName", 200), text("Comfort1", 20), text("Comfort2", 20),
                    text("Comfort3", 20), text("Comfort4", 20)},
        .fields = {text("ProjectName", 20), text("Comfort1", 20), text("Comfort2", 20),
                   text("Comfort3", 20), text("Comfort4", 20)},
    };
}

// Structure comes from the data loaded into it.
ds::TableDef cdsMTStatus(TDataModuleMRV&) {
    return {.name = "cdsMTStatus"};
}

ds::TableDef cdsMTLookup1(TDataModuleMRV&) {
    // The index name, with its capital U, must match kMobileLookupIndex exactly, because
    // findMember switches to it by name before the partial-key locate on MemberID.
    return {
        .name = "cdsMTLookup1",
        .fields = {text("MemberID", 20), integer("Group"), integer("Address"), text("Name", 100),
                   boolean("On_Off")},
        .indexes = {{.name = "cdsMTLookUp1Index1", .fields = "MemberID"}},
        .indexName = "cdsMTLookUp1Index1",
    };
}

// No calculation handler: ScreenAddress, ScreenGroup and ScreenName always stay empty.
ds::TableDef cdsMTAddMembers(TDataModuleMRV&) {
    // 54 fields in stored order: four identifying fields, ModInfo1..ModInfo20, six module details,
    // Param1..Param16, then eight more, three of them calculated.
    return {
        .name = "cdsMTAddMembers",
        .fields = join({
            {text("MemberID", 20), text("Name", 100), integer("Group"), integer("Address")},
            numbered(integer, "ModInfo", 20),
            {integer("Pins"), text("Version", 20), text("AdditionalInfo", 100),
             integer("MemberType"), text("PowerInfo", 30), text("Picture", 30)},
            numbered(boolean, "Param", 16),
            {text("AndText", 50), text("OrText", 50), text("CyclusText", 50),
             integer("ScreenAddress").calculated(), integer("ScreenGroup").calculated(),
             boolean("On_Off"), text("ScreenID", 20), text("ScreenName", 20).calculated()},
        }),
        .indexes = {{.name = "cdsMembersIndexGA", .fields = "Group;Address"},
                    {.name = "cdsMembersIndexGADesc",
                     .fields = "Group;Address",
                     .descending = true},
                    {.name = "cdsMembersIndexMemberID", .fields = "MemberID"}},
        .indexName = "cdsMembersIndexGA",
        .filterOptions = kAnyCase,
    };
}

ds::TableDef cdsMTSpeedBut(TDataModuleMRV& dm) {
    // Unlike cdsMTBut, this button table has no master link and no after-insert handler, and is
    // ordered by Indexer alone; cdsMTCommBut is declared the same way.
    return {
        .name = "cdsMTSpeedBut",
        .fields = buttonFields(),
        .indexes = {{.name = "cdsMTSpeedButIndex1", .fields = "Indexer"}},
        .indexName = "cdsMTSpeedButIndex1",
        .onCalcFields = dm.handler("cdsMTSpeedButCalcFields"),
    };
}

ds::TableDef cdsMTSpeedAct(TDataModuleMRV& dm) {
    // A detail of dm.dsMTSpeedBut. Its after-insert handler sets only Button, from the current
    // speed button's Name, and no beforePost handler writes lsb and msb.
    ds::TableDef def = buttonActions("cdsMTSpeedAct", dm.dsMTSpeedBut);
    def.filterOptions = kAnyCase;
    def.afterInsert = dm.handler("cdsMTSpeedActAfterInsert");
    def.onCalcFields = dm.handler("cdsMTSpeedActCalcFields");
    return def;
}

ds::TableDef cdsMTCommBut(TDataModuleMRV& dm) {
    return {
        .name = "cdsMTCommBut",
        .fields = buttonFields(),
        .indexes = {{.name = "cdsMTCommButIndex1", .fields = "Indexer"}},
        .indexName = "cdsMTCommButIndex1",
        .onCalcFields = dm.handler("cdsMTCommButCalcFields"),
    };
}

ds::TableDef cdsMTCommAct(TDataModuleMRV& dm) {
    // Same shape as cdsMTSpeedAct, as a detail of dm.dsMTCommBut.
    ds::TableDef def = buttonActions("cdsMTCommAct", dm.dsMTCommBut);
    def.filterOptions = kAnyCase;
    def.afterInsert = dm.handler("cdsMTCommActAfterInsert");
    def.onCalcFields = dm.handler("cdsMTCommActCalcFields");
    return def;
}

// Like cdsMTStatus, declares only a name.
ds::TableDef cdsMTButFont(TDataModuleMRV&) {
    return {.name = "cdsMTButFont"};
}

ds::TableDef cdsMTSpeedButFont(TDataModuleMRV&) {
    return {.name = "cdsMTSpeedButFont"};
}

ds::TableDef cdsMTCommButFont(TDataModuleMRV&) {
    return {.name = "cdsMTCommButFont"};
}

} // namespace zd::project::tables
