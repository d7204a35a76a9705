/*
 * Tests the error log kept by the data module and the free functions behind it: the daily file's
 * name and folder, continuing a file from the same day, stamping each line with the clock's time,
 * skipping failed writes without an error, removing old text files when the log opens, wildcard
 * matching and the e-mail check. Each module test uses a temporary folder and an injected clock,
 * so file names and time stamps are fixed. ProjDir is set before SetErrorListFileName, and no file
 * is written until a log has been opened that way.
 */
#include "TestSupport.h"
#include "project/LogFiles.h"
#include "project/TDataModuleMRV.h"

#include <gtest/gtest.h>

using namespace zd::project;
using namespace zd::project::test;

namespace {

// Seconds in a day, used to age the files below.
constexpr std::int64_t kDay = 86400;

} // namespace

// ---- the log file: name, folder, continuation ----

TEST(ErrorListFile, IsNamedAfterTheNameAndTodayInTheLogListFolder) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    fs::create_directory(dir.path() / "P");
    dm.ProjDir = dir.path() / "P" / ""; // as the main window sets it: with a separator
    dm.SetErrorListFileName("Test");
    // The name joins Loglist, the given name and the clock's day as year-month-day inside LogList
    // under ProjDir; the trailing separator in ProjDir adds no extra level.
    EXPECT_EQ(dm.ErrorListName, dir.path() / "P" / "LogList" / "LoglistTest2016-03-02.txt");
    EXPECT_TRUE(fs::is_directory(dir.path() / "P" / "LogList"));
    EXPECT_TRUE(dm.ErrorList.empty());
    EXPECT_FALSE(fs::exists(dm.ErrorListName)); // written by the first line only
}

TEST(ErrorListFile, DatePartIsZeroPadded) {
    struct Case {
        LocalDateTime today;
        const char* name;
        const char* file;
    };
    // Year, month and day are padded to four, two and two digits, so year 987 is written as 0987;
    // an empty name leaves only Loglist followed by the date.
    const Case cases[] = {
        {{2016, 3, 2, 0, 0, 0}, "Test", "LoglistTest2016-03-02.txt"},
        {{2024, 12, 31, 23, 59, 59}, "", "Loglist2024-12-31.txt"},
        {{987, 1, 9, 1, 2, 3}, "Mrv", "LoglistMrv0987-01-09.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorListFileName(c.name, c.today), c.file);
    }
}

TEST(ErrorListFile, SameDayContinuesTheFile) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    dm.ProjDir = dir.path();
    fs::create_directory(dir.path() / "LogList");
    const fs::path file = dir.path() / "LogList" / "LoglistTest2016-03-02.txt";
    // The lines end in CR LF, but reading them into the list strips the endings, and the rewrite
    // uses LF only.
    writeFile(file, "first @ 08:00:00\r\nsecond @ 09:30:00\r\n");

    // Opening the log replaces this leftover list with the existing file's lines instead of adding
    // to it.
    dm.ErrorList = {"left over"};
    dm.SetErrorListFileName("Test");
    EXPECT_EQ(dm.ErrorList, (StringList{"first @ 08:00:00", "second @ 09:30:00"}));

    dm.AddErrorList("third");
    EXPECT_EQ(readFile(file), "first @ 08:00:00\nsecond @ 09:30:00\nthird @ 14:05:09\n");

    // another day starts its own file
    TDataModuleMRV nextDay(dir.path(), fixedClock({2016, 3, 3, 7, 0, 1}));
    nextDay.ProjDir = dir.path();
    nextDay.SetErrorListFileName("Test");
    EXPECT_TRUE(nextDay.ErrorList.empty());
    nextDay.AddErrorList("fresh");
    EXPECT_EQ(readFile(dir.path() / "LogList" / "LoglistTest2016-03-03.txt"), "fresh @ 07:00:01\n");
}

TEST(ErrorListFile, LinesGetTheTimeOfDayAndTheWholeListIsRewritten) {
    TempDir dir;
    LocalDateTime now = kToday;
    // The clock lambda captures now by reference, so changing now between calls changes the next
    // stamp.
    TDataModuleMRV dm(dir.path(), [&now] { return now; });
    dm.ProjDir = dir.path();
    dm.SetErrorListFileName("A");
    dm.AddErrorList("Group not in 0..15");
    now = {2016, 3, 2, 9, 5, 7}; // the clock is read per line
    // An empty message still gets the separator and the time, so its line starts with a blank.
    dm.AddErrorList("");
    EXPECT_EQ(dm.ErrorList, (StringList{"Group not in 0..15 @ 14:05:09", " @ 09:05:07"}));
    // The file holds every line of the list, each ended by LF, not only the newest one.
    EXPECT_EQ(readFile(dm.ErrorListName), "Group not in 0..15 @ 14:05:09\n @ 09:05:07\n");
}

TEST(ErrorListFile, FailedWritesAreIgnoredAndCaughtUpLater) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());

    // before any log is opened: nothing raised, nothing written
    EXPECT_NO_THROW(dm.AddErrorList("early"));
    // The line is kept in memory although no file exists yet.
    EXPECT_EQ(dm.ErrorList, StringList{"early @ 14:05:09"});
    EXPECT_TRUE(allEntries(dir.path()).empty());

    dm.ProjDir = dir.path();
    dm.SetErrorListFileName("W");
    fs::remove_all(dir.path() / "LogList"); // the folder vanishes: writes fail
    EXPECT_NO_THROW(dm.AddErrorList("lost for now"));
    EXPECT_FALSE(fs::exists(dm.ErrorListName));

    fs::create_directory(dir.path() / "LogList");
    dm.AddErrorList("back");
    // The next successful write rewrites the whole list, so the line that failed reaches the file
    // with the new one; the early line is absent because opening the log started an empty list.
    EXPECT_EQ(readFile(dm.ErrorListName), "lost for now @ 14:05:09\nback @ 14:05:09\n");
}

TEST(ErrorListFile, MissingProjectFolderIsNotCreatedNorReported) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    // Two levels below a folder that does not exist: only the single LogList level is created, so
    // that step fails and nothing is made.
    dm.ProjDir = dir.path() / "missing" / "deeper";
    EXPECT_NO_THROW(dm.SetErrorListFileName("X")); // one level only: LogList fails silently
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_NO_THROW(dm.AddErrorList("nowhere"));
    // The line is still kept in memory.
    EXPECT_EQ(dm.ErrorList.size(), 1u);
}

// ---- removal of old files ----

TEST(DeleteOldFiles, OpeningTheLogRemovesTxtFilesOlderThanSixtyDays) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    dm.ProjDir = dir.path();
    const fs::path logs = dir.path() / "LogList";
    fs::create_directory(logs);

    struct Case {
        const char* name;
        std::int64_t ageSeconds;
        bool folder;
        bool kept;
    };
    // Ages count back from the clock's time: exactly sixty days stays and one second more goes;
    // names ending in .txt in any case go, hidden ones included, while other extensions and a
    // folder named like a text file stay.
    const Case cases[] = {
        {"LoglistA2016-01-03.txt", 59 * kDay, false, true},
        {"exactly60.txt", 60 * kDay, false, true},
        {"sixtyAndASecond.txt", 60 * kDay + 1, false, false},
        {"LoglistA2016-01-01.txt", 61 * kDay, false, false},
        {".hidden.txt", 61 * kDay, false, false},
        {"UPPER.TXT", 61 * kDay, false, false},
        {"old.log", 400 * kDay, false, true},
        {"old.txt.bak", 400 * kDay, false, true},
        {"folder.txt", 400 * kDay, true, true},
    };
    for (const Case& c : cases) {
        const fs::path p = logs / c.name;
        if (c.folder) {
            fs::create_directory(p);
            writeFile(p / "inside.txt", "x");
            fs::last_write_time(p / "inside.txt",
                                fileTimeAtLocal(addLocalSeconds(kToday, -c.ageSeconds)));
        } else {
            writeFile(p, "x");
        }
        // The folder's time is set only after the file inside it is written, since writing into a
        // folder usually updates its modification time.
        fs::last_write_time(p, fileTimeAtLocal(addLocalSeconds(kToday, -c.ageSeconds)));
    }
    // Opening the log runs the removal over LogList before anything is written.
    dm.SetErrorListFileName("A");

    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(logs / c.name), c.kept) << c.name;
    }
    EXPECT_TRUE(fs::exists(logs / "folder.txt" / "inside.txt")); // sub-folders are not entered
}

TEST(DeleteOldFiles, PatternAndAgeAreTheCallersAndFailuresAreSilent) {
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    for (const char* name : {"a.xml", "b.xml", "c.txt"}) {
        writeFile(dir.path() / name, "x");
        fs::last_write_time(dir.path() / name, fileTimeAtLocal(addLocalSeconds(kToday, -3 * kDay)));
    }
    // Matches one-character names ending in .xml that are older than two days; c.txt is just as
    // old but does not fit the pattern.
    dm.DeleteOldFiles(dir.path() / "", "?.xml", 2);
    EXPECT_FALSE(fs::exists(dir.path() / "a.xml"));
    EXPECT_FALSE(fs::exists(dir.path() / "b.xml"));
    EXPECT_TRUE(fs::exists(dir.path() / "c.txt"));

    // A missing folder, or a file given in place of a folder, is skipped without throwing.
    EXPECT_NO_THROW(dm.DeleteOldFiles(dir.path() / "missing", "*.txt", 0));
    EXPECT_NO_THROW(dm.DeleteOldFiles(dir.path() / "c.txt", "*", 0)); // not a folder
    EXPECT_TRUE(fs::exists(dir.path() / "c.txt"));
}

TEST(MatchesWildcard, StarsQuestionMarksAndLetterCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // A match covers the whole name and ignores letter case; * may match nothing, ? matches
    // exactly one character, and the empty pattern fails against x.
    const Case cases[] = {
        {"a.txt", "*.txt", true}, {"A.TXT", "*.txt", true},
        {".txt", "*.txt", true},  {"a.txtx", "*.txt", false},
        {"a.tx", "*.txt", false}, {"ab.xml", "?.xml", false},
        {"a.xml", "?.xml", true}, {"abc", "a*b*c", true},
        {"abcbc", "a*bc", true},  {"abd", "a*c", false},
        {"", "*", true},          {"", "?", false},
        {"x", "", false},         {"log.txt", "log.txt", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    }
}

// ---- e-mail syntax ----

TEST(IsEmailValid, Cases) {
    struct Case {
        const char* address;
        bool valid;
    };
    const Case cases[] = {
        {"a@bc.de", true},    // one-letter name, five-character domain, dot third
        {"a@b.de", false},    // four-character domain
        {"a@abcd.e", false},  // only dot second-to-last
        {"a@abc.de", true},   // dot at length minus 2
        {"a@.abcd", true},    // domain starting with its dot
        {"a@abcde", false},   // no dot
        {"@bc.de", false},    // empty name
        {"a b@bc.de", false}, // blank in the name
        {"a@bc.de ", false},  // blank in the domain
        {"a@b@c.de", false},  // second "@"
        {"", false},          // empty text
        {"abc", false},       // no "@"
        {"first.last_x-y@mail-1.example.com", true},
        {"a+b@bc.de", false},         // '+' is not accepted
        {"jos\xC3\xA9@bc.de", false}, // nor letters outside A-Z
        {"a@b..de", true},            // only the first dot is checked
    };
    // The free function holds the rules; the module's IsEmailValid is checked below with one valid
    // and one empty case.
    for (const Case& c : cases) {
        EXPECT_EQ(isEmailValid(c.address), c.valid) << '"' << c.address << '"';
    }
    TempDir dir;
    TDataModuleMRV dm(dir.path(), fixedClock());
    EXPECT_TRUE(dm.IsEmailValid("a@bc.de"));
    EXPECT_FALSE(dm.IsEmailValid(""));
}
