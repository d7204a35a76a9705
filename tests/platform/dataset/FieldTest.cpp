/*
 * Tests ds::Value and the field layer of ds::Table. It checks text storage across copies and
 * moves, null versus zero and empty text, and cutting text to a width in whole characters. It also
 * checks string conversions with range checks, autoInc numbering, case-insensitive field lookup
 * and refusal of writes outside edit states. The remaining tests cover the split between stored
 * columns and declared fields, and calculated fields filled by onCalcFields. typedTable declares
 * one field of each type the conversion test writes to.
 */
#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace dstest;

namespace {

ds::TableDef typedTable() {
    return ds::TableDef({.name = "cdsTyped",
                         .fields = {ds::text("Name", 5), ds::memo("Notes"), ds::integer("Count"),
                                    ds::smallInt("Group"), ds::boolean("On_Off"), ds::date("Day"),
                                    ds::time("At"), ds::autoInc("Nr")}});
}

} // namespace

// Short texts live inside a value, longer ones on the heap: every length on both sides of the
// boundary must survive copies, moves, edits and a trip through a file.
TEST(DatasetValue, TextsOfEveryLengthSurviveCopiesMovesAndFiles) {
    // For n above 2 the text is n-2 'a' bytes followed by a two-byte sequence, so each long text
    // ends in a multibyte character; 0, 1 and 2 stay plain.
    std::vector<std::string> texts;
    for (std::size_t n : {0, 1, 15, 16, 21, 22, 23, 24, 200})
        texts.push_back(std::string(n > 2 ? n - 2 : n, 'a') + (n > 2 ? "\xC3\xA9" : "")); // n bytes
    // The embedded NUL checks that a value's length comes from the string and not from a
    // terminator.
    texts.push_back(std::string("x\0y", 3));

    ds::Table t({.name = "t", .fields = {ds::memo("Notes"), ds::integer("Nr")}});
    t.createDataSet();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const ds::Value original(texts[i]);
        ds::Value copy(original);
        ds::Value moved(std::move(copy));
        // assigned first holds an integer, so the copy-assignment below must switch it to text.
        ds::Value assigned = 7;
        assigned = moved;
        const ds::Value& same = assigned;
        assigned = same; // self-assignment keeps the text
        // target starts with heap text, so the move-assignment must replace that text.
        ds::Value target("old text that is longer than thirty bytes, on the heap");
        target = std::move(moved);
        EXPECT_EQ(original.text(), texts[i]);
        EXPECT_EQ(assigned.text(), texts[i]);
        EXPECT_EQ(target.text(), texts[i]);
        EXPECT_EQ(target, original);
        EXPECT_TRUE(copy.isNull()); // a value moved from is null
        EXPECT_NE(original, ds::Value(texts[i] + "z"));
        addRow(t, {{"Notes", original}, {"Nr", int(i)}});
    }
    // Reading a value as the wrong type throws std::bad_variant_access instead of converting.
    EXPECT_THROW((void)ds::Value(5).text(), std::bad_variant_access);
    EXPECT_THROW((void)ds::Value("5").integer(), std::bad_variant_access);

    ds::Table back({.name = "t", .fields = {ds::memo("Notes"), ds::integer("Nr")}});
    back.loadFromXml(t.saveToXml());
    std::vector<std::string> expected = texts;
    expected.back() = "x\xEF\xBF\xBDy"; // a NUL cannot travel in XML
    EXPECT_EQ(column(back, "Notes"), expected);
}

TEST(DatasetValue, NullIsDistinctFromZeroAndEmptyText) {
    ds::Table t({.name = "t", .fields = {ds::text("Name", 10), ds::integer("Count")}});
    t.createDataSet();
    // addRow with no values leaves every field null, while the second row stores an empty text and
    // a zero.
    addRow(t, {});
    addRow(t, {{"Name", ""}, {"Count", 0}});

    t.first();
    EXPECT_TRUE(t.fieldByName("Name").isNull());
    EXPECT_TRUE(t.fieldByName("Count").isNull());
    // A null field still reads as empty text and 0, so only isNull tells it apart from the second
    // row.
    EXPECT_EQ(t.fieldByName("Name").asString(), "");
    EXPECT_EQ(t.fieldByName("Count").asInteger(), 0);

    t.next();
    EXPECT_FALSE(t.fieldByName("Name").isNull());
    EXPECT_FALSE(t.fieldByName("Count").isNull());
    EXPECT_EQ(t.fieldByName("Count").value(), ds::Value(0));

    // Clearing makes it null again; an empty text written to a number field is null too.
    t.edit();
    t.fieldByName("Count").clear();
    t.fieldByName("Name").setAsString("x");
    t.post();
    EXPECT_TRUE(t.fieldByName("Count").isNull());
    t.edit();
    t.fieldByName("Count").setAsString("");
    t.post();
    EXPECT_TRUE(t.fieldByName("Count").isNull());
}

TEST(DatasetValue, TextIsCutToItsWidthInWholeCharacters) {
    ds::Table t({.name = "t", .fields = {ds::text("Name", 3), ds::memo("Notes")}});
    t.createDataSet();
    struct Case {
        std::string in;
        std::string out;
    };
    // Width counts characters, not bytes: a width of 3 keeps three multibyte characters whatever
    // their byte lengths, and each byte outside a valid sequence counts as one character.
    const Case cases[] = {
        {"abcdef", "abc"},
        {"ab", "ab"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA9", "\xC3\xA4\xC3\xB6\xC3\xBC"},    // äöüé -> äöü
        {"a\xE2\x82\xAC\xF0\x9F\x8E\xB5z", "a\xE2\x82\xAC\xF0\x9F\x8E\xB5"}, // a€🎵z -> a€🎵
        {"\xFF\xFE\xFD\xFC", "\xFF\xFE\xFD"}, // stray bytes count one each
    };
    for (const auto& c : cases) {
        t.append();
        t.fieldByName("Name").setAsString(c.in);
        // A memo has no width, so all 10000 bytes are kept.
        t.fieldByName("Notes").setAsString(std::string(10000, 'm'));
        t.post();
        EXPECT_EQ(t.fieldByName("Name").asString(), c.out) << c.in;
        EXPECT_EQ(t.fieldByName("Notes").asString().size(), 10000u);
    }
}

TEST(DatasetValue, ConversionsAndRangeChecks) {
    ds::Table t(typedTable());
    t.createDataSet();
    t.append();
    // Surrounding spaces are skipped when parsing, and asString gives back the plain 42.
    t.fieldByName("Count").setAsString(" 42 ");
    EXPECT_EQ(t.fieldByName("Count").asInteger(), 42);
    EXPECT_EQ(t.fieldByName("Count").asString(), "42");
    EXPECT_THROW(t.fieldByName("Count").setAsString("4x"), ds::Error);
    EXPECT_EQ(t.fieldByName("Count").asInteger(), 42); // a refused write changes nothing
    // SmallInt holds a 16-bit range: 40000 is refused and -32768 is accepted.
    EXPECT_THROW(t.fieldByName("Group").setAsInteger(40000), ds::Error);
    t.fieldByName("Group").setAsInteger(-32768);
    t.fieldByName("On_Off").setAsString("true");
    EXPECT_TRUE(t.fieldByName("On_Off").asBoolean());
    // Boolean parsing accepts lower case, and formatting writes True with a capital letter.
    EXPECT_EQ(t.fieldByName("On_Off").asString(), "True");
    t.fieldByName("Day").setAsString("2024-02-29");
    EXPECT_EQ(t.fieldByName("Day").asDate(), (ds::Date{2024, 2, 29}));
    // Dates are checked against the calendar: 2024 is a leap year so February 29 passes, while
    // 2023 is not.
    EXPECT_THROW(t.fieldByName("Day").setAsString("2023-02-29"), ds::Error);
    t.fieldByName("At").setAsTime({13, 5, 9, 250});
    // A time formats as hours, minutes and seconds with two digits each, plus three digits of
    // milliseconds.
    EXPECT_EQ(t.fieldByName("At").asString(), "13:05:09.250");
    // The integer is written as the text 123456 and then cut to the field's width of 5.
    t.fieldByName("Name").setAsInteger(123456);
    EXPECT_EQ(t.fieldByName("Name").asString(), "12345");
    t.post();

    // AutoInc numbers new rows that have none.
    EXPECT_EQ(t.fieldByName("Nr").asInteger(), 1);
    addRow(t, {});
    EXPECT_EQ(t.fieldByName("Nr").asInteger(), 2);
    // An explicit Nr of 10 moves the counter, so the next automatic number is 11.
    addRow(t, {{"Nr", 10}});
    addRow(t, {});
    EXPECT_EQ(t.fieldByName("Nr").asInteger(), 11);
}

TEST(DatasetValue, AutoIncrementFieldOverAnIntegerColumn) {
    // The bus monitor declares its column Nr as an integer and numbers it through its field.
    ds::Table t({.name = "cdsBusMonitor",
                 .columns = {ds::integer("Nr"), ds::text("AName", 50)},
                 .fields = {ds::text("AName", 20), ds::autoInc("Nr")}});
    t.createDataSet();
    addRow(t, {{"AName", "a"}});
    addRow(t, {{"AName", "b"}});
    EXPECT_EQ(t.fieldByName("Nr").asInteger(), 2);
    ds::Table again({.name = "cdsBusMonitor",
                     .columns = {ds::integer("Nr"), ds::text("AName", 50)},
                     .fields = {ds::text("AName", 20), ds::autoInc("Nr")}});
    // Nr values in the loaded rows seed the counter, so the row added after 1 and 2 gets 3.
    again.loadFromXml(t.saveToXml());
    addRow(again, {});
    EXPECT_EQ(again.fieldByName("Nr").asInteger(), 3);
}

TEST(DatasetValue, FieldNamesIgnoreCaseAndUnknownNamesFail) {
    ds::Table t({.name = "cdsVSN", .fields = {ds::integer("ActionNR"), ds::integer("AGr")}});
    t.createDataSet();
    // Lookup ignores letter case and returns the very same Field object.
    EXPECT_EQ(&t.fieldByName("ActionNr"), &t.fieldByName("ACTIONNR"));
    EXPECT_EQ(&t.fieldByName("Agr"), &t.fieldByName("AGr"));
    EXPECT_EQ(t.findField("Nope"), nullptr);
    try {
        t.fieldByName("Nope");
        FAIL();
    } catch (const ds::Error& e) {
        // The message names the table and the missing field in this exact form.
        EXPECT_STREQ(e.what(), "cdsVSN: field 'Nope' not found");
    }
}

TEST(DatasetValue, WritesOutsideEditStateAreRefused) {
    ds::Table t({.name = "t", .fields = {ds::integer("A")}});
    EXPECT_THROW(t.fieldByName("A").setAsInteger(1), ds::Error); // closed
    t.createDataSet();
    addRow(t, {{"A", 1}});
    EXPECT_THROW(t.fieldByName("A").setAsInteger(2), ds::Error); // browse
    EXPECT_EQ(t.fieldByName("A").asInteger(), 1);
}

TEST(DatasetSchema, ColumnsAndFieldsMayDiffer) {
    // Column "Hidden" has no field; field "Extra" has no column; calculated "Shadow" hides
    // the stored column of that name; "Ok" binds to column "OK".
    ds::Table t({.name = "cdsReadOut",
                 .columns = {ds::integer("LSB"), ds::text("OK", 20), ds::integer("Shadow"),
                             ds::text("Hidden", 5)},
                 .fields = {ds::integer("LSB"), ds::text("Ok", 20),
                            ds::integer("Shadow").calculated(), ds::text("Extra", 4)},
                 .onCalcFields = [](ds::Table& tt) {
                     tt.fieldByName("Shadow").setAsInteger(tt.fieldByName("LSB").asInteger() * 2);
                 }});
    t.createDataSet();
    Strings names;
    for (const auto& c : t.columns())
        names.push_back(c.name);
    // columns() lists the declared columns first and then a column for each field that has none.
    // The Hidden column gets no field, so findField returns null.
    EXPECT_EQ(names, (Strings{"LSB", "OK", "Shadow", "Hidden", "Extra"}));
    EXPECT_EQ(t.findField("Hidden"), nullptr);
    // The name ok finds field Ok, bound to column OK, and Extra is cut to its width of 4.
    addRow(t, {{"LSB", 21}, {"ok", "yes"}, {"Extra", "abcdef"}});
    EXPECT_EQ(t.fieldByName("Shadow").asInteger(), 42);
    EXPECT_TRUE(t.fieldByName("Shadow").isCalculated());
    EXPECT_EQ(t.fieldByName("OK").asString(), "yes");
    EXPECT_EQ(t.fieldByName("Extra").asString(), "abcd");
    // The shadowed column is stored (null) and the calculated value is not.
    const std::string xml = t.saveToXml();
    EXPECT_NE(xml.find("attrname=\"Shadow\""), std::string::npos);
    EXPECT_EQ(xml.find("Shadow=\""), std::string::npos);
}

TEST(DatasetSchema, DeclarationErrorsAreReported) {
    // A duplicate name differing only in case, a zero width and an unknown indexName fail at
    // construction. An index naming the unknown field B fails only at createDataSet and leaves the
    // table closed. A table with no fields at all cannot be created.
    EXPECT_THROW(ds::Table({.name = "t", .fields = {ds::integer("A"), ds::text("a", 3)}}),
                 ds::Error);
    EXPECT_THROW(ds::Table({.name = "t", .fields = {ds::text("A", 0)}}), ds::Error);
    EXPECT_THROW(ds::Table({.name = "t", .fields = {ds::integer("A")}, .indexName = "X"}),
                 ds::Error);
    ds::Table badIndex(
        {.name = "t", .fields = {ds::integer("A")}, .indexes = {{.name = "I", .fields = "A;B"}}});
    EXPECT_THROW(badIndex.createDataSet(), ds::Error);
    EXPECT_FALSE(badIndex.isOpen());
    ds::Table nothing({.name = "t"});
    EXPECT_THROW(nothing.createDataSet(), ds::Error);
}

TEST(DatasetCalc, ComputedOncePerReadStartingFromNull) {
    int calls = 0;
    bool sawNull = true;
    ds::Table t({.name = "t",
                 .fields = {ds::integer("A"), ds::integer("Twice").calculated(),
                            ds::text("Label", 10).calculated()},
                 .onCalcFields = [&](ds::Table& tt) {
                     ++calls;
                     sawNull = sawNull && tt.fieldByName("Twice").isNull() &&
                               tt.fieldByName("Label").isNull();
                     if (tt.fieldByName("A").asInteger() > 1)
                         tt.fieldByName("Twice").setAsInteger(tt.fieldByName("A").asInteger() * 2);
                 }});
    t.createDataSet();
    addRow(t, {{"A", 5}});
    addRow(t, {{"A", 1}});
    t.first();
    // The count is reset after the rows are added and first runs, so it counts only what the reads
    // and the move below cause.
    calls = 0;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t.fieldByName("Twice").asInteger(), 10);
    EXPECT_EQ(calls, 0); // reading does not recompute
    t.next();
    EXPECT_EQ(calls, 1);                          // a row read into view computes once
    EXPECT_TRUE(t.fieldByName("Twice").isNull()); // nothing carried over from the last row
    EXPECT_TRUE(sawNull);
    // Inside the handler only calculated fields may be written.
    t.setOnCalcFields([](ds::Table& tt) { tt.fieldByName("A").setAsInteger(1); });
    EXPECT_THROW(t.first(), ds::Error);
}

TEST(DatasetCalc, AutoCalcSwitchControlsRecomputationWhileEditing) {
    // With autoCalcFields, each write in Edit state recomputes calculated fields at once, giving
    // 8. Without it B keeps 2 from the stored row until post reads the row again, so both cases
    // end at 8.
    for (bool autoCalc : {true, false}) {
        int calls = 0;
        ds::Table t({.name = "t",
                     .fields = {ds::integer("A"), ds::integer("B").calculated()},
                     .autoCalcFields = autoCalc,
                     .onCalcFields = [&](ds::Table& tt) {
                         ++calls;
                         tt.fieldByName("B").setAsInteger(tt.fieldByName("A").asInteger() + 1);
                     }});
        t.createDataSet();
        addRow(t, {{"A", 1}});
        t.edit();
        calls = 0;
        t.fieldByName("A").setAsInteger(7);
        EXPECT_EQ(t.fieldByName("B").asInteger(), autoCalc ? 8 : 2) << autoCalc;
        EXPECT_EQ(calls, autoCalc ? 1 : 0);
        t.post(); // the stored row is read again
        EXPECT_EQ(t.fieldByName("B").asInteger(), 8);
    }
}
