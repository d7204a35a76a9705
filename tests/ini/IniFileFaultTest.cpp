// Writes of an INI file that fail: the file on disk stays as it was, the caller gets the
// error, and the value kept in memory goes out with the next write that succeeds.

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

namespace zd::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class IniFileFault : public ::testing::TestWithParam<WriteFault> {};

TEST_P(IniFileFault, TheFileStaysWholeAndTheCallerHearsOfIt) {
    TempDir dir;
    const auto path = dir / "version.ini";
    const std::string old = "\xEF\xBB\xBF; kept\r\n[version]\r\nMembers.xml=3\r\n";
    writeFileAtomically(path, old);
    FaultInjectingFileSystem faults;
    faults.add({GetParam().op, GetParam().error, {}, {}, 0, 1});
    IniFile ini(path, faults);

    try {
        ini.writeInteger("version", "CLK.xml", 7);
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::make_error_code(GetParam().error));
        EXPECT_THAT(e.what(), HasSubstr(path.string()));
    }
    EXPECT_EQ(faults.failures(), 1);
    EXPECT_EQ(readWholeFile(path), old);
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
    EXPECT_EQ(ini.readInteger("version", "CLK.xml", -1), 7);

    ini.writeInteger("version", "Members.xml", 4);
    EXPECT_EQ(readWholeFile(path), "\xEF\xBB\xBF; kept\r\n[version]\r\nMembers.xml=4\r\n"
                                   "CLK.xml=7\r\n");
}

// An INI file made without a file system of its own writes through the one current at the
// time of the write.
TEST_P(IniFileFault, WritesFollowTheCurrentFileSystem) {
    TempDir dir;
    const auto path = dir / "ProjSett.ini";
    writeFileAtomically(path, "[Project]\nName=Villa\n");
    IniFile ini(path);
    FaultInjectingFileSystem faults;
    faults.add({GetParam().op, GetParam().error});
    {
        const ScopedFileSystem scope(faults);
        EXPECT_THROW(ini.writeString("Project", "Name", "Hut"), std::system_error);
    }
    EXPECT_EQ(readWholeFile(path), "[Project]\nName=Villa\n");
    ini.writeString("Project", "Name", "Hut");
    EXPECT_EQ(readWholeFile(path), "[Project]\nName=Hut\n");
}

INSTANTIATE_TEST_SUITE_P(EachFault, IniFileFault, ::testing::ValuesIn(kWriteFaults), faultName);

} // namespace
} // namespace zd::test
