/*
 * Tests IniFile reading from parsed text and from files on disk, and writing back to disk. Reads
 * match sections and keys without regard to case and take the first of duplicate keys. Anything
 * missing falls back to the given default, and so does any integer value that is not a whole
 * number fitting an int. Writes change only the affected lines, keep comments, a byte-order mark
 * and the file's line endings, and leave no temporary file behind. A failed write still keeps the
 * value in memory. The local TempDir, writeFile and readFile work on raw bytes, so line endings
 * are compared exactly.
 */
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using zd::IniFile;

namespace {

class TempDir {
public:
    // Names the folder after the process id and a counter, so several TempDirs in one run, or test
    // processes running side by side, never share a folder.
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("zd-ini-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    // Removes the folder and everything written into it.
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    // Shared by all instances and incremented on each construction.
    static inline int counter_ = 0;
    fs::path path_;
};

void writeFile(const fs::path& p, const std::string& text) {
    // Binary mode keeps \r\n and the byte-order mark exactly as given.
    std::ofstream(p, std::ios::binary) << text;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(IniRead, MatchesSectionsAndKeysWithoutRegardToCase) {
    const auto ini = IniFile::fromText("[AutoRefresh]\nTimer=45\n");
    EXPECT_EQ(ini.readString("autorefresh", "TIMER", "300"), "45");
    EXPECT_EQ(ini.readString("AUTOREFRESH", "timer", "300"), "45");
}

// The text holds a byte-order mark before a comment, an empty value, spaces around key and value,
// a quoted value, a line without '=', a duplicate key and a section repeated in other letter case.
TEST(IniRead, DefaultsEmptyValuesAndOddLines) {
    const auto ini = IniFile::fromText("\xEF\xBB\xBF; comment\r\n"
                                       "[FunctionText]\r\n"
                                       "0=On\r\n"
                                       "3=\r\n"
                                       "  4 =  spaced out  \r\n"
                                       "5=\"quoted value\"\r\n"
                                       "no equals sign here\r\n"
                                       "0=second zero loses\r\n"
                                       "[Other]\r\n"
                                       "1=x\r\n"
                                       "[functiontext]\r\n"
                                       "6=in a repeated section\r\n");
    // Expected reads: spaces and quotes are stripped, the first "0" wins over the later duplicate,
    // a key missing from a present section and a missing section both give the default, and "6",
    // under the second functiontext header, reads as the default too.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"FunctionText", "0", "On"},        {"FunctionText", "3", ""},
        {"FunctionText", "4", "spaced out"}, {"FunctionText", "5", "quoted value"},
        {"FunctionText", "1", "default"},    {"Missing", "0", "default"},
        {"Other", "1", "x"},                 {"FunctionText", "6", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.expected)
            << c.section << "/" << c.key;
    }
    // An empty value still exists, unlike a missing key.
    EXPECT_TRUE(ini.valueExists("functiontext", "3"));
    EXPECT_FALSE(ini.valueExists("functiontext", "1"));
    // The repeated section is listed once, under its first spelling; keys come in file order
    // without the duplicate "0" and without "6".
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"FunctionText", "Other"}));
    EXPECT_EQ(ini.keys("FUNCTIONTEXT"), (std::vector<std::string>{"0", "3", "4", "5"}));
}

TEST(IniRead, IntegerOnlyForWholeNumbers) {
    // Only a whole decimal number within int range counts, with at most one leading sign: hex,
    // fractions, trailing letters, a double sign and 2147483648 (one past the int maximum) all
    // give the default 120.
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"300", 300}, {"-7", -7},      {"+12", 12},         {"abc", 120},  {"", 120},
        {"12abc", 120}, {"1.5", 120},  {"2147483647", 2147483647}, {"2147483648", 120},
        {"+-3", 120}, {"0x10", 120},
    };
    for (const auto& c : cases) {
        const auto ini = IniFile::fromText(std::string("[AutoRefresh]\nTimer=") + c.value + "\n");
        EXPECT_EQ(ini.readInteger("AutoRefresh", "Timer", 120), c.expected) << c.value;
    }
    // An empty text has no sections, so the default comes back.
    EXPECT_EQ(IniFile::fromText("").readInteger("AutoRefresh", "Timer", 300), 300);
}

TEST(IniFileOnDisk, MissingFileGivesDefaultsAndCreatesNothing) {
    TempDir dir;
    const IniFile ini(dir.path() / "mrvNuvo.ini");
    EXPECT_EQ(ini.readString("AutoRefresh", "Timer", "300"), "300");
    // Reading a missing file must not create it.
    EXPECT_FALSE(fs::exists(dir.path() / "mrvNuvo.ini"));
}

TEST(IniFileOnDisk, WriteKeepsOtherLinesCommentsAndLineEnds) {
    TempDir dir;
    const auto path = dir.path() / "version.ini";
    writeFile(path, "\xEF\xBB\xBF; keep me\r\n[version]\r\nMembers=3\r\n\r\n[touch]\r\nA=1\r\n");

    IniFile ini(path);
    // The key is found in any case and keeps its spelling in the file ("Members=4"); the new key
    // SWC goes after the section's last key and before the blank line, and the new section is
    // appended after a blank line, all with the file's \r\n endings.
    ini.writeInteger("VERSION", "members", 4);
    ini.writeInteger("version", "SWC", 9);
    ini.writeString("mobiel", "Members", "2");

    EXPECT_EQ(readFile(path), "\xEF\xBB\xBF; keep me\r\n"
                              "[version]\r\n"
                              "Members=4\r\n"
                              "SWC=9\r\n"
                              "\r\n"
                              "[touch]\r\n"
                              "A=1\r\n"
                              "\r\n"
                              "[mobiel]\r\n"
                              "Members=2\r\n");
    const IniFile again(path);
    EXPECT_EQ(again.readInteger("version", "swc", 0), 9);
    EXPECT_EQ(again.readInteger("Mobiel", "members", 0), 2);
}

TEST(IniFileOnDisk, WriteCreatesFileAndLeavesNoTemporaryBehind) {
    TempDir dir;
    const auto path = dir.path() / "new.ini";
    IniFile ini(path);
    ini.writeString("Zonedeck", "REL", "line one\nline two");
    // A new file gets \n endings, and the line break inside the value is written as a space, so
    // the value stays on one line.
    EXPECT_EQ(readFile(path), "[Zonedeck]\nREL=line one line two\n");
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) {
        ++files;
    }
    // Only the INI file itself is in the folder, so no temporary file remains.
    EXPECT_EQ(files, 1);
}

TEST(IniFileOnDisk, UnwritableFolderThrowsAndKeepsValueInMemory) {
    // The folder does not exist under /proc and cannot be made there, so the write throws, yet the
    // value stays readable from memory.
    IniFile ini("/proc/zd-no-such-folder/x.ini");
    EXPECT_THROW(ini.writeString("a", "b", "c"), std::system_error);
    EXPECT_EQ(ini.readString("a", "b", ""), "c");
}

TEST(IniFileOnDisk, DeleteKeyRemovesOnlyThatKeyOfThatSection) {
    TempDir dir;
    const auto path = dir.path() / "mrvNuvo.ini";
    const std::string before = "; players by hand\r\n[Players]\r\nPlayer1=10.0.0.5\r\n"
                               "; the kitchen\r\nplayer2=keuken.local\r\nPLAYER2=twice\r\n\r\n"
                               "[Other]\r\nPlayer2=stays\r\n";
    writeFile(path, before);

    IniFile ini(path);
    // A missing key or a missing section returns false and leaves the file untouched.
    EXPECT_FALSE(ini.deleteKey("Players", "Player3"));
    EXPECT_FALSE(ini.deleteKey("Nowhere", "Player2"));
    EXPECT_EQ(readFile(path), before); // nothing to delete: not written

    // Both case variants of Player2 in Players are removed, while the comment above them and
    // Player2 in Other stay.
    EXPECT_TRUE(ini.deleteKey("players", "Player2"));
    EXPECT_EQ(readFile(path), "; players by hand\r\n[Players]\r\nPlayer1=10.0.0.5\r\n"
                              "; the kitchen\r\n\r\n[Other]\r\nPlayer2=stays\r\n");
    EXPECT_FALSE(ini.valueExists("Players", "Player2"));
    EXPECT_EQ(ini.readString("Other", "Player2", ""), "stays");

    EXPECT_TRUE(ini.deleteKey("Players", "Player1"));
    // Deleting the last key leaves an empty section, not no section.
    EXPECT_TRUE(ini.sectionExists("Players"));
    EXPECT_TRUE(ini.keys("Players").empty());
}
