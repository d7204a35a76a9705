// Table files whose save fails: the file on disk stays as it was, the caller gets an error
// naming the table and the file, and a table that could not be saved on closing stays open
// with its rows.

#include "TestUtil.h"
#include "platform/fs/AtomicFile.h"
#include "tests/support/FileFaults.h"

#include <gmock/gmock.h>

using namespace dstest;

namespace zd::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

ds::TableDef players() {
    return {.name = "cdsNuvoPlayers", .fields = {ds::text("Mac", 12), ds::text("NuvoName", 40)}};
}

class TableSaveFault : public ::testing::TestWithParam<WriteFault> {
protected:
    void SetUp() override {
        ds::Table t(players());
        t.createDataSet();
        addRow(t, {{"Mac", "0022A1B2C3D4"}, {"NuvoName", "Keuken"}});
        t.saveToFile(path);
        old = readFile(path);
        table.loadFromFile(path);
        addRow(table, {{"Mac", "0022A1B2C3D5"}, {"NuvoName", "Zolder"}});
        faults.add({GetParam().op, GetParam().error, {}, {}, 0, 1});
    }

    TempDir dir;
    fs::path path = dir / "NuvoPlayers.xml";
    std::string old;
    ds::Table table{players()};
    FaultInjectingFileSystem faults;
};

TEST_P(TableSaveFault, SaveKeepsTheOldFileAndNamesTableFileAndReason) {
    {
        const ScopedFileSystem scope(faults);
        try {
            table.saveToFile(path);
            FAIL() << "no error";
        } catch (const ds::FileError& e) {
            EXPECT_THAT(e.what(), HasSubstr("cdsNuvoPlayers"));
            EXPECT_THAT(e.what(), HasSubstr(path.string()));
            EXPECT_THAT(e.what(), HasSubstr(reasonOf(GetParam().error)));
        }
    }
    EXPECT_EQ(faults.failures(), 1);
    EXPECT_EQ(readFile(path), old);
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
}

// Closing writes the table to its file; when that fails the rows must not be thrown away.
TEST_P(TableSaveFault, CloseThatCannotSaveKeepsTheTableOpen) {
    table.setFileName(path);
    {
        const ScopedFileSystem scope(faults);
        EXPECT_THROW(table.close(), ds::FileError);
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
    ASSERT_TRUE(table.isOpen());
    EXPECT_EQ(table.recordCount(), 2);

    table.close();
    ds::Table again(players());
    again.loadFromFile(path);
    EXPECT_EQ(again.recordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(EachFault, TableSaveFault, ::testing::ValuesIn(kWriteFaults), faultName);

} // namespace
} // namespace zd::test
