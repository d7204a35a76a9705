/*
 * Builds the ds::TableDef declarations of the member, lookup, bus monitor, readout, search and
 * Nuvo tables of TDataModuleMRV. columns give the stored schema and fields the field objects,
 * which may reorder, narrow or add calculated entries over those columns. Handlers are bound
 * either by lambdas that capture the module by reference or through dm.handler with a published
 * name, so the module must outlive the tables. memberColumns is the stored member layout that the
 * member and lookup tables start from.
 */
#include "project/ProjectTables.h"
#include "project/TDataModuleMRV.h"

#include <string>

namespace zd::project::tables {
namespace {

using ds::boolean;
using ds::integer;
using ds::smallInt;
using ds::text;

// `prefix`1 .. `prefix``last`, each made by `make` ("Param1".."Param16").
std::vector<ds::FieldDef> numbered(ds::FieldDef (*make)(std::string), const std::string& prefix,
                                   int last) {
    std::vector<ds::FieldDef> out;
    // Names are the prefix plus 1..last with no padding; a last of 0 or less gives an empty list.
    for (int i = 1; i <= last; ++i) {
        out.push_back(make(prefix + std::to_string(i)));
    }
    return out;
}

// Joins runs of definitions into one list, in order.
std::vector<ds::FieldDef> join(std::initializer_list<std::vector<ds::FieldDef>> parts) {
    std::vector<ds::FieldDef> out;
    for (const auto& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Named wrappers with one string parameter, so they fit the function-pointer parameter of
// numbered.
ds::FieldDef boolField(std::string name) {
    return boolean(std::move(name));
}
ds::FieldDef intField(std::string name) {
    return integer(std::move(name));
}

// The first 31 member columns (MemberID .. On_Off) with Group small: the lookup tables'
// stored schema.
std::vector<ds::FieldDef> lookupColumns() {
    // Cutting to 31 relies on memberColumns' order: 9 leading columns, 16 Params and 6 more end at
    // On_Off. This drops ScreenID, Pins and the 20 ModInfo columns.
    auto columns = memberColumns();
    columns.resize(31);
    // Index 2 is Group in memberColumns; here its stored type becomes small integer.
    columns[2] = smallInt("Group");
    return columns;
}

// cdsLookup1 and cdsFindAction share schema, fields and indexes.
ds::TableDef lookupTable(std::string name) {
    // The six field objects are a subset of the 31 columns. cdsLookup1IndexGA and
    // cdsMembersIndexGA both order by Group;Address, and the default index sorts by name without
    // regard to case.
    return {
        .name = std::move(name),
        .columns = lookupColumns(),
        .fields = {text("MemberID", 20), smallInt("Group"), integer("Address"), text("Name", 100),
                   boolean("On_Off"), text("Version", 20)},
        .indexes = {{.name = "cdsLookup1IndexMemberID", .fields = "MemberID"},
                    {.name = "cdsLookup1IndexGA", .fields = "Group;Address"},
                    {.name = "cdsLookup1IndexName", .fields = "Name", .caseInsensitive = true},
                    {.name = "cdsLookup1IndexVersion", .fields = "Version"},
                    {.name = "cdsMembersIndexGA", .fields = "Group;Address"}},
        .indexName = "cdsLookup1IndexName",
    };
}

std::vector<ds::IndexDef> busMonitorIndexes() {
    // Two indexes over Nr, one descending and one ascending; callers select one by name.
    return {{.name = "cdsBusMonitorIndex-ID",
             .fields = "Nr",
             .descending = true,
             .caseInsensitive = true},
            {.name = "cdsBusMonitorIndexID", .fields = "Nr", .caseInsensitive = true}};
}

// Shared by the tables whose filters compare text without regard to case; cdsSearch, cdsIncoming,
// cdsLookup1 and cdsFindAction leave filter options unset.
constexpr ds::FilterOptions kAnyCase{.caseInsensitive = true};

} // namespace

std::vector<ds::FieldDef> memberColumns() {
    // The stored order of a member record: 9 descriptive columns, Param1..Param16, 8 more, then
    // ModInfo1..ModInfo20, 53 in all.
    return join({
        {text("MemberID", 20), text("Name", 100), integer("Group"), integer("Address"),
         text("Version", 20), text("AdditionalInfo", 100), integer("MemberType"),
         text("PowerInfo", 30), text("Picture", 30)},
        numbered(boolField, "Param", 16),
        {text("AndText", 50), text("OrText", 50), text("CyclusText", 50), integer("ScreenAddress"),
         integer("ScreenGroup"), boolean("On_Off"), text("ScreenID", 20), integer("Pins")},
        numbered(intField, "ModInfo", 20),
    });
}

// Field order differs from stored order: ModInfo1..20 and Pins follow Address, and the Params
// follow Picture.
ds::TableDef cdsMembers(TDataModuleMRV& dm) {
    // The lambdas bind the module's own rules: posts with a group outside 0..15 or an address
    // outside 0..255 are refused, and screen fields are filled from cdsLookup1.
    return {
        .name = "cdsMembers",
        .columns = memberColumns(),
        .fields = join({
            {text("MemberID", 20), text("Name", 100), integer("Group"), integer("Address")},
            numbered(intField, "ModInfo", 20),
            {integer("Pins"), text("Version", 20), text("AdditionalInfo", 100),
             integer("MemberType"), text("PowerInfo", 30), text("Picture", 30)},
            numbered(boolField, "Param", 16),
            {text("AndText", 50), text("OrText", 50), text("CyclusText", 50), boolean("On_Off"),
             text("ScreenID", 20),
             // shadow the stored ScreenGroup and ScreenAddress columns
             text("ScreenName", 40).calculated(), integer("ScreenGroup").calculated(),
             integer("ScreenAddress").calculated()},
        }),
        .indexes = {{.name = "cdsMembersIndexGA", .fields = "Group;Address"},
                    {.name = "cdsMembersIndexGADesc",
                     .fields = "Group;Address",
                     .descending = true},
                    {.name = "cdsMembersIndexMemberID", .fields = "MemberID"},
                    {.name = "cdsMembersIndexName", .fields = "Name"},
                    {.name = "cdsMembersIndexVersion", .fields = "Version"}},
        .indexName = "cdsMembersIndexGA",
        .filterOptions = kAnyCase,
        .beforePost = [&dm](ds::Table& t) { dm.cdsMembersBeforePost(t); },
        .onCalcFields = [&dm](ds::Table& t) { dm.cdsMembersCalcFields(t); },
    };
}

ds::TableDef cdsLookup(TDataModuleMRV&) {
    return {
        .name = "cdsLookup",
        .columns = memberColumns(), // no field objects: every column is a field
        .indexes = {{.name = "cdsLookupIndexGA", .fields = "Group;Address;Version"},
                    {.name = "cdsLookupIndexVersion", .fields = "Version"},
                    {.name = "cdsLookupIndexGADesc", .fields = "Group;Address", .descending = true},
                    {.name = "cdsLookupIndexMemberID", .fields = "MemberID"}},
        .indexName = "cdsLookupIndexGA",
        .filterOptions = kAnyCase,
        .masterFields = "MemberID", // named, but without a master source it follows nothing
    };
}

ds::TableDef cdsLookup1(TDataModuleMRV&) {
    return lookupTable("cdsLookup1");
}

ds::TableDef cdsFindAction(TDataModuleMRV&) {
    return lookupTable("cdsFindAction");
}

ds::TableDef cdsIncoming(TDataModuleMRV&) {
    // The five fields are the lookup tables' first five fields, in the same order.
    return {
        .name = "cdsIncoming",
        .fields = {text("MemberID", 20), smallInt("Group"), integer("Address"), text("Name", 100),
                   boolean("On_Off")},
    };
}

ds::TableDef cdsBusMonitor(TDataModuleMRV&) {
    // The stored ts column has no field object, AName's field is narrowed from 50 to 20
    // characters, and Nr is an auto-increment field over an integer column.
    return {
        .name = "cdsBusMonitor",
        .columns = {integer("Nr"), text("Date", 20), text("Time", 20), integer("Aad"),
                    integer("Agr"), text("AName", 50), text("AFct", 20), ds::time("ts")},
        .fields = {text("Date", 20), integer("Aad"), integer("Agr"), text("AName", 20),
                   text("AFct", 20), text("Time", 20), ds::autoInc("Nr")},
        .indexes = busMonitorIndexes(), // no default index
        .filterOptions = kAnyCase,
    };
}

ds::TableDef cdsReadBusMonitor(TDataModuleMRV&) {
    // Uses the same two Nr indexes as cdsBusMonitor, again with no default index.
    return {
        .name = "cdsReadBusMonitor",
        .columns = {integer("Nr"), ds::date("Date"), ds::time("Time"), integer("Aad"),
                    integer("Agr"), text("AName", 50), text("AFct", 20)},
        // Date and Time are read as text over date and time columns
        .fields = {integer("Nr"), text("Date", 20), text("Time", 20), integer("Aad"),
                   integer("Agr"), text("AName", 20), text("AFct", 20)},
        .indexes = busMonitorIndexes(),
        .filterOptions = kAnyCase,
    };
}

ds::TableDef cdsReadOut(TDataModuleMRV& dm) {
    // The calc handler comes from the published table. Function, Group, On_Off, Flank and AFct are
    // calculated, and the calculated Function stands over the stored column of that name.
    return {
        .name = "cdsReadOut",
        .columns = {integer("LSB"), integer("MSB"), integer("LSB1"), integer("LSB2"),
                    text("OK", 20), integer("Function")},
        .fields = {integer("LSB"), integer("MSB"), integer("LSB1"), integer("LSB2"),
                   integer("Function").calculated(), integer("Group").calculated(),
                   boolean("On_Off").calculated(), integer("Flank").calculated(),
                   text("Ok", 20), // the stored OK column
                   text("AFct", 20).calculated()},
        .filterOptions = kAnyCase,
        .onCalcFields = dm.handler("cdsReadOutCalcFields"),
    };
}

ds::TableDef cdsSearch(TDataModuleMRV& dm) {
    // AName, Aad and Agr are calculated over stored columns of the same names, with Aad and Agr
    // widened from 5 to 20 characters.
    return {
        .name = "cdsSearch",
        .columns = {text("DataSet", 20), text("Location", 100), text("Function", 20),
                    integer("ActionNr"), text("MemberID", 20), text("AName", 100), text("Aad", 5),
                    text("Agr", 5), text("ActionID", 20)},
        .fields = {text("DataSet", 20), text("Location", 100), text("Function", 20),
                   integer("ActionNr"), text("AName", 20).calculated(),
                   text("Aad", 20).calculated(), text("Agr", 20).calculated(), text("MemberID", 20),
                   text("ActionID", 20)},
        .onCalcFields = dm.handler("cdsSearchCalcFields"),
    };
}

ds::TableDef cdsNuvoPlayers(TDataModuleMRV& dm) {
    // Bound by lambda rather than by name, although cdsNuvoPlayersCalcFields is published too.
    return {
        .name = "cdsNuvoPlayers",
        // All seven are stored columns; Address, Group and Name are never written, only
        // computed, and the active index orders by the stored Name.
        .columns = {text("Mac", 30), text("IP", 30), text("NuvoName", 100), integer("Address"),
                    integer("Group"), text("Name", 200), text("MemberID", 20)},
        .fields = {text("Mac", 30), text("IP", 30), text("NuvoName", 100),
                   integer("Address").calculated(), integer("Group").calculated(),
                   text("Name", 200).calculated(), text("MemberID", 20)},
        .indexes = {{.name = "cdsNuvoPlayersIndex1", .fields = "Name", .caseInsensitive = true}},
        .indexName = "cdsNuvoPlayersIndex1",
        .filterOptions = kAnyCase,
        .onCalcFields = [&dm](ds::Table& t) { dm.cdsNuvoPlayersCalcFields(t); },
    };
}

ds::TableDef cdsNuvoFavorites(TDataModuleMRV& dm) {
    std::vector<ds::FieldDef> fields{text("Mac", 40)};
    // Mac comes first, then eight slots of six fields each in slot order: 1 + 8 × 6 = 49 fields
    // (Title1, Var1, Counter1, Parent1, URL1, Vol1, then Title2).
    for (int slot = 1; slot <= 8; ++slot) {
        const std::string n = std::to_string(slot);
        fields.insert(fields.end(),
                      {text("Title" + n, 100), text("Var" + n, 4000), integer("Counter" + n),
                       text("Parent" + n, 4000), text("URL" + n, 400), integer("Vol" + n)});
    }
    // Mac is both the master field and the default index's field, so the favorites for one Mac
    // form one range of that index.
    return {
        .name = "cdsNuvoFavorites",
        .fields = std::move(fields),
        .indexes = {{.name = "cdsFavoritesIndex1", .fields = "Mac", .caseInsensitive = true}},
        .indexName = "cdsFavoritesIndex1",
        .filterOptions = kAnyCase,
        .masterSource = &dm.dsNuvoPlayers,
        .masterFields = "Mac",
    };
}

} // namespace zd::project::tables
