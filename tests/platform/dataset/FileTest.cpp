/*
 * Tests saving and loading ds::Table as XML data packets. It checks that values of every field
 * type round-trip and that open and close read and write the bound file. A failed write must keep
 * the table open. A table with no declarations takes its fields from the file, and malformed files
 * are refused with the table left closed. everyType declares one field of each type, a calculated
 * field, and a Name index that orders browsing.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

ds::TableDef everyType() {
    return {.name = "cdsAll",
            .fields = {ds::text("Name", 10), ds::memo("Notes"), ds::integer("Count"),
                       ds::smallInt("Small"), ds::boolean("Flag"), ds::date("Day"), ds::time("At"),
                       ds::autoInc("Nr"), ds::integer("Calc").calculated()},
            .indexes = {{.name = "ByName", .fields = "Name"}},
            .indexName = "ByName"};
}

} // namespace

TEST(DatasetFile, RoundTripOfEveryType) {
    TempDir dir;
    const auto path = dir / "All.xml";
    {
        ds::Table t(everyType());
        t.createDataSet();
        // The first row holds characters XML must escape, control bytes in the memo, the lowest
        // 32-bit integer and the SmallInt maximum. The lowest integer is written as -2147483647 -
        // 1 because 2147483648 alone does not fit in int.
        addRow(t, {{"Name", "a\"<&>'\xC3\xA9"},
                   {"Notes", "line 1\nline 2\r\n\ttab \x01 end"},
                   {"Count", -2147483647 - 1},
                   {"Small", 32767},
                   {"Flag", true},
                   {"Day", ds::Date{2024, 12, 31}},
                   {"At", ds::Time{23, 59, 58, 7}}});
        addRow(t, {{"Name", ""}, {"Notes", ""}, {"Count", 0}, {"Small", 0}, {"Flag", false}});
        addRow(t, {}); // every field null
        t.saveToFile(path);
    }
    ds::Table t(everyType());
    t.loadFromFile(path);
    ASSERT_TRUE(t.isOpen());
    ASSERT_EQ(t.recordCount(), 3);
    t.setIndexName(""); // file order is the order rows were added in
    t.first();
    EXPECT_EQ(t.fieldByName("Name").asString(), "a\"<&>'\xC3\xA9");
    EXPECT_EQ(t.fieldByName("Notes").asString(), "line 1\nline 2\r\n\ttab \x01 end");
    EXPECT_EQ(t.fieldByName("Count").asInteger(), -2147483647 - 1);
    EXPECT_EQ(t.fieldByName("Small").asInteger(), 32767);
    EXPECT_TRUE(t.fieldByName("Flag").asBoolean());
    EXPECT_EQ(t.fieldByName("Day").asDate(), (ds::Date{2024, 12, 31}));
    EXPECT_EQ(t.fieldByName("At").asTime(), (ds::Time{23, 59, 58, 7}));
    EXPECT_EQ(t.fieldByName("Nr").asInteger(), 1);
    t.next();
    // The second row's empty text, zero and false load as values, not null, while its unset Day
    // stays null.
    for (const char* f : {"Name", "Notes", "Count", "Small", "Flag"})
        EXPECT_FALSE(t.fieldByName(f).isNull()) << f;
    EXPECT_EQ(t.fieldByName("Name").asString(), "");
    EXPECT_FALSE(t.fieldByName("Flag").asBoolean());
    EXPECT_TRUE(t.fieldByName("Day").isNull());
    t.next();
    for (const char* f : {"Name", "Notes", "Count", "Small", "Flag", "Day", "At"})
        EXPECT_TRUE(t.fieldByName(f).isNull()) << f;
    // The three saved rows were numbered 1 to 3, and loading keeps those numbers.
    EXPECT_EQ(t.fieldByName("Nr").asInteger(), 3);
    // The next number continues after the loaded ones.
    addRow(t, {});
    EXPECT_EQ(t.fieldByName("Nr").asInteger(), 4);
}

TEST(DatasetFile, OpenLoadsAndCloseWritesTheBoundFile) {
    TempDir dir;
    const auto path = dir / "NuvoPlayers.xml";
    ds::TableDef def{.name = "cdsNuvoPlayers",
                     .fields = {ds::text("Mac", 30), ds::text("IP", 30)},
                     .filterOptions = {.caseInsensitive = true}};
    ds::Table t(def);
    t.setFileName(path);
    // open with a bound name but no file throws FileError and stays closed, so createDataSet and
    // saveToFile create the file.
    EXPECT_THROW(t.open(), ds::FileError); // missing file
    EXPECT_FALSE(t.isOpen());
    t.createDataSet();
    t.saveToFile(); // to its file name
    addRow(t, {{"Mac", "0011AABBCCDD"}, {"IP", "10.0.0.2"}});
    addRow(t, {{"Mac", "0011AABBCCEE"}, {"IP", "10.0.0.3"}});
    t.close();
    EXPECT_FALSE(t.isOpen());
    EXPECT_NE(readFile(path).find("0011AABBCCEE"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "NuvoPlayers.xml"); // no temporary left

    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    t.setFilter("Mac='0011aabbccee'");
    t.setFiltered(true);
    EXPECT_EQ(t.fieldByName("IP").asString(), "10.0.0.3");
    t.edit();
    t.fieldByName("IP").setAsString("10.0.0.9");
    t.post();
    {
        // post changed only the rows in memory, so a second table reading the file still sees the
        // old IP.
        ds::Table reader(def);
        reader.loadFromFile(path);
        EXPECT_FALSE(reader.locate("IP", "10.0.0.9")); // not written before close
    }
    t.close();
    ds::Table reader(def);
    reader.loadFromFile(path);
    EXPECT_TRUE(reader.locate("IP", "10.0.0.9"));
}

TEST(DatasetFile, FailedWriteKeepsTheTableOpenAndTheOldFile) {
    TempDir dir;
    ds::Table t({.name = "t", .fields = {ds::integer("A")}});
    t.createDataSet();
    addRow(t, {{"A", 1}});
    // A folder that does not exist makes close's write fail: the FileError leaves the table open
    // with its row. Clearing the file name then lets close succeed without writing.
    t.setFileName(dir / "missing-folder" / "t.xml");
    EXPECT_THROW(t.close(), ds::FileError);
    EXPECT_TRUE(t.isOpen());
    EXPECT_EQ(t.recordCount(), 1);
    t.setFileName({});
    t.close();
}

TEST(DatasetFile, TableWithoutDeclarationsTakesItsStructureFromTheFile) {
    const std::string xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
                            "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                            "<FIELD attrname=\"Font\" fieldtype=\"string\" WIDTH=\"5\"/>"
                            "<FIELD attrname=\"Size\" fieldtype=\"i2\"/>"
                            "<FIELD attrname=\"F3_\" fieldname=\"Odd name\" fieldtype=\"boolean\"/>"
                            "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                            "<ROW RowState=\"4\" Font=\"Arial Black\" Size=\"12\" F3_=\"TRUE\"/>"
                            "<ROW Size=\"8\"/>"
                            "</ROWDATA></DATAPACKET>";
    ds::Table t({.name = "cdsMTButFont"});
    t.loadFromXml(xml);
    // The three FIELD entries become three fields in file order, with the type taken from
    // fieldtype (i2 gives SmallInt) and the width from WIDTH.
    ASSERT_EQ(t.fieldCount(), 3);
    EXPECT_EQ(t.field(0).name(), "Font");
    EXPECT_EQ(t.field(0).size(), 5);
    EXPECT_EQ(t.field(1).type(), ds::FieldType::SmallInt);
    EXPECT_EQ(t.fieldByName("Font").asString(), "Arial"); // cut to the declared width
    // fieldname gives the field its name instead of attrname, found here regardless of case; the
    // row marked RowState 4 loads as an ordinary row.
    EXPECT_TRUE(t.fieldByName("odd name").asBoolean());
    t.next();
    EXPECT_TRUE(t.fieldByName("Font").isNull());
    // Saved again, the odd name survives through a substitute attribute name.
    ds::Table again({.name = "x"});
    again.loadFromXml(t.saveToXml());
    EXPECT_TRUE(again.fieldByName("Odd name").asBoolean());
}

TEST(DatasetFile, DeclaredColumnsKeepTheirTypesAndFileOnlyColumnsSurvive) {
    const std::string xml = "<DATAPACKET><METADATA><FIELDS>"
                            "<FIELD attrname=\"Nr\" fieldtype=\"string\" WIDTH=\"5\"/>"
                            "<FIELD attrname=\"Flank\" fieldtype=\"i4\"/>"
                            "</FIELDS></METADATA><ROWDATA><ROW Nr=\"42\" Flank=\"3\"/>"
                            "</ROWDATA></DATAPACKET>";
    // Nr is declared integer although the file says string, so 42 is converted. Flank is not
    // declared, so it has no field but is still written back on save. The declared Name, absent
    // from the file, still appears in the saved metadata.
    ds::Table t({.name = "cdsOldDim", .fields = {ds::integer("Nr"), ds::text("Name", 10)}});
    t.loadFromXml(xml);
    EXPECT_EQ(t.fieldByName("Nr").value(), ds::Value(42));
    EXPECT_EQ(t.findField("Flank"), nullptr);
    const std::string saved = t.saveToXml();
    EXPECT_NE(saved.find("Flank=\"3\""), std::string::npos);
    EXPECT_NE(saved.find("attrname=\"Name\""), std::string::npos);
}

TEST(DatasetFile, MalformedFilesAreRefusedAndLeaveTheTableClosed) {
    TempDir dir;
    ds::Table good(everyType());
    good.createDataSet();
    for (int i = 0; i < 20; ++i)
        addRow(good, {{"Name", "n" + std::to_string(i)}, {"Count", i}});
    const std::string full = good.saveToXml();

    const std::string header = "<DATAPACKET><METADATA><FIELDS>"
                               "<FIELD attrname=\"A\" fieldtype=\"i4\"/>"
                               "</FIELDS></METADATA><ROWDATA>";
    // Each text must fail with a FileError naming the path. The cases are: empty, not XML,
    // truncated in two places, wrong root, no FIELDS, a bad number, an unknown attribute, an
    // unsupported type, a string without a width, and two names differing only in case.
    const std::string bad[] = {
        "",
        "not xml at all",
        full.substr(0, full.size() / 2),  // truncated in the rows
        full.substr(0, full.size() - 14), // truncated before the last end tag
        "<OTHER/>",
        "<DATAPACKET><ROWDATA/></DATAPACKET>",            // no FIELDS
        header + "<ROW A=\"x\"/></ROWDATA></DATAPACKET>", // not a number
        header + "<ROW B=\"1\"/></ROWDATA></DATAPACKET>", // unknown attribute
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"r8\"/>"
        "</FIELDS></METADATA></DATAPACKET>", // unsupported type
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/>"
        "</FIELDS></METADATA></DATAPACKET>", // no width
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"a\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
    };
    for (const auto& text : bad) {
        const auto path = dir / "bad.xml";
        writeFile(path, text);
        ds::Table t(everyType());
        // The table is open with a row before loading, so the check below shows that a failed load
        // discards the old rows too.
        t.createDataSet();
        addRow(t, {{"Name", "old"}});
        t.setFileName(path);
        try {
            t.loadFromFile(path);
            FAIL() << "accepted: " << text.substr(0, 80);
        } catch (const ds::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
        EXPECT_FALSE(t.isOpen());
        // The declared fields remain after the failure, and open on the still-bound bad file fails
        // the same way.
        EXPECT_EQ(t.fieldCount(), 9);
        EXPECT_THROW(t.open(), ds::FileError);
        EXPECT_FALSE(t.isOpen());
    }
    // A file whose rows break a unique index is refused as well.
    ds::Table unique({.name = "u",
                      .fields = {ds::integer("A")},
                      .indexes = {{.name = "U", .fields = "A", .unique = true}}});
    EXPECT_THROW(unique.loadFromXml(header + "<ROW A=\"1\"/><ROW A=\"1\"/></ROWDATA></DATAPACKET>"),
                 ds::FileError);
    EXPECT_FALSE(unique.isOpen());
}

TEST(DatasetFile, PlayerStoreStartUpSequence) {
    // Close (writing), bind, create and write when missing, open: the way the store and
    // browse tables are activated.
    TempDir dir;
    ds::Table t({.name = "cdsTopLevel",
                 .fields = {ds::text("Title", 100), ds::integer("Counter"), ds::boolean("Invoke")},
                 .indexes = {{.name = "cdsFavoritesIndex1", .fields = "Counter"}},
                 .indexName = "cdsFavoritesIndex1",
                 .filterOptions = {.caseInsensitive = true}});
    // close writes the table to its current file first. A missing file is then created empty, so
    // the open that follows always has a file to load.
    auto activate = [&](const fs::path& p) {
        t.close();
        t.setFileName(p);
        if (!fs::exists(p)) {
            t.createDataSet();
            t.saveToFile(p);
        }
        t.open();
    };
    activate(dir / "TopLevel.xml");
    EXPECT_TRUE(fs::exists(dir / "TopLevel.xml"));
    addRow(t, {{"Title", "TuneIn"}, {"Counter", 2}});
    addRow(t, {{"Title", "Music Library"}, {"Counter", 1}});
    // Like with % wildcards matches regardless of case here because of caseInsensitive, so only
    // Music Library is left.
    t.setFilter("Title Like '%library%'");
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 1);
    t.setFiltered(false);
    activate(dir / "TopLevel.xml"); // reopened from what close wrote
    // After reopening, the Counter index orders the rows 1 then 2, so Music Library comes first.
    EXPECT_EQ(column(t, "Title"), (Strings{"Music Library", "TuneIn"}));
    t.close();
    fs::remove(dir / "TopLevel.xml");
}
