// The atomic writer through the file-system seam: whatever step fails, the target is whole
// (old or new) and no temporary file stays.

#include "platform/fs/AtomicFile.h"

#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <gmock/gmock.h>
#include <thread>

namespace zd::test {
namespace {

namespace fs = std::filesystem;
using Op = FaultInjectingFileSystem::Op;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs each test once per entry of kWriteFaults, and every test gets a fresh temporary folder and
// a fault-injecting file system that starts with no rules.
class AtomicFileFault : public ::testing::TestWithParam<WriteFault> {
protected:
    // Adds a rule with only the operation and error set; judged by the tests here, such a rule
    // fires on every matching call rather than a limited number of times.
    void failAlways() { faults.add({GetParam().op, GetParam().error}); }

    TempDir dir;
    FaultInjectingFileSystem faults;
};

TEST_P(AtomicFileFault, TheOldFileStaysWholeAndTheErrorSaysWhy) {
    const fs::path target = dir / "settings.ini";
    const std::string old = "[A]\r\nkey=old value\r\n";
    writeFileAtomically(target, old);
    failAlways();

    try {
        // The new content is far longer than the old, so any part of it that reached the target
        // would show in the comparison below.
        writeFileAtomically(target, std::string(100000, 'n'), faults);
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::make_error_code(GetParam().error));
        EXPECT_THAT(e.what(), HasSubstr(target.string()));
        EXPECT_THAT(e.what(), HasSubstr(reasonOf(GetParam().error)));
    }
    // Exactly one injected failure: the writer stops at the first failed step and does not retry
    // it.
    EXPECT_EQ(faults.failures(GetParam().op), 1);
    EXPECT_EQ(readWholeFile(target), old);
    // The temporary file made for the failed write must be gone as well, whatever step failed.
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
}

TEST_P(AtomicFileFault, ANewFileIsNotCreatedHalfWay) {
    failAlways();
    EXPECT_THROW(writeFileAtomically(dir / "new.xml", "<x/>", faults), std::system_error);
    // With no earlier file, a failure must leave the folder empty, with neither a partial target
    // nor a temporary file.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// The fault passes: the next write goes through whole.
TEST_P(AtomicFileFault, AWriteAfterTheFaultSucceeds) {
    const fs::path target = dir / "a.txt";
    // The last two fields skip no matching call and allow one failure (compare the counted rule in
    // FaultsMatchByFolderAndNameAndCountCalls), so only the first write meets the fault.
    faults.add({GetParam().op, GetParam().error, {}, {}, 0, 1});
    EXPECT_THROW(writeFileAtomically(target, "first", faults), std::system_error);
    writeFileAtomically(target, "second", faults);
    EXPECT_EQ(readWholeFile(target), "second");
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
}

// The process-wide seam sees the writes that are handed no file system.
TEST_P(AtomicFileFault, TheScopedFileSystemReachesWritesWithoutOne) {
    const fs::path target = dir / "b.txt";
    writeFileAtomically(target, "old");
    failAlways();
    {
        // While this object lives, writes given no file system go through faults; the write after
        // the block goes through the real file system again.
        const ScopedFileSystem scope(faults);
        EXPECT_THROW(writeFileAtomically(target, "new"), std::system_error);
    }
    EXPECT_EQ(readWholeFile(target), "old");
    writeFileAtomically(target, "new");
    EXPECT_EQ(readWholeFile(target), "new");
}

// faultName names each instance after its fault, so a failure report shows which step was
// injected.
INSTANTIATE_TEST_SUITE_P(EachFault, AtomicFileFault, ::testing::ValuesIn(kWriteFaults), faultName);

// A failed close can mean lost data (network file systems report it only there).
TEST(AtomicFile, AFailedCloseIsAFailedWrite) {
    TempDir dir;
    FaultInjectingFileSystem faults;
    // Only close fails; the earlier steps succeed, yet the old content must survive.
    faults.add({Op::Close, std::errc::io_error});
    writeFileAtomically(dir / "c.txt", "old");
    EXPECT_THROW(writeFileAtomically(dir / "c.txt", "new", faults), std::system_error);
    EXPECT_EQ(readWholeFile(dir / "c.txt"), "old");
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
}

// Many files written first and put in place together: a failure at the third rename leaves
// the first two new, the third and fourth old, and nothing else behind.
TEST(AtomicFile, WritersCommittedInTurnStopAtTheFailedRename) {
    TempDir dir;
    FaultInjectingFileSystem faults;
    std::vector<AtomicFileWriter> writers;
    for (const char* name : {"1", "2", "3", "4"}) {
        writeFileAtomically(dir / name, std::string("old ") + name);
        // Each writer is filled and closed but not committed, so every target still holds its old
        // content when the fault is added.
        writers.emplace_back(dir / name, faults);
        writers.back().append(std::string("new ") + name);
        writers.back().close();
    }
    // Fails only the rename in this folder whose name matches "3", so the first two commits go
    // through.
    faults.add({Op::Rename, std::errc::io_error, dir.path(), "3"});
    writers[0].commit();
    writers[1].commit();
    EXPECT_THROW(writers[2].commit(), std::system_error);
    // Destroying the writers must remove the temporaries of the third, whose rename failed, and of
    // the fourth, never committed; the empty leftovers check below depends on it.
    writers.clear();
    EXPECT_EQ(readWholeFile(dir / "1"), "new 1");
    EXPECT_EQ(readWholeFile(dir / "2"), "new 2");
    EXPECT_EQ(readWholeFile(dir / "3"), "old 3");
    EXPECT_EQ(readWholeFile(dir / "4"), "old 4");
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
}

TEST(AtomicFile, FaultsMatchByFolderAndNameAndCountCalls) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    FaultInjectingFileSystem faults;
    // Matches Create calls in sub whose name matches Members, skips the first match and fails the
    // next two: the "1" write is the skipped one, "2" and "3" fail, and "4" succeeds because the
    // two failures are spent.
    faults.add({Op::Create, std::errc::read_only_file_system, dir / "sub", "Members", 1, 2});
    writeFileAtomically(dir / "Members.xml", "x", faults);         // other folder
    writeFileAtomically(dir / "sub" / "CLK.xml", "x", faults);     // other name
    writeFileAtomically(dir / "sub" / "Members.xml", "1", faults); // skipped once
    EXPECT_THROW(writeFileAtomically(dir / "sub" / "Members.xml", "2", faults), std::system_error);
    EXPECT_THROW(writeFileAtomically(dir / "sub" / "Members.xml", "3", faults), std::system_error);
    writeFileAtomically(dir / "sub" / "Members.xml", "4", faults); // both failures spent
    EXPECT_EQ(faults.failures(), 2);
    EXPECT_EQ(readWholeFile(dir / "sub" / "Members.xml"), "4");
}

TEST(AtomicFile, ScopesNestAndRestoreTheRealFileSystem) {
    FaultInjectingFileSystem outer;
    FaultInjectingFileSystem inner;
    // With no scope active the current file system is the real POSIX one; each scope restores the
    // one it replaced, so nesting unwinds in order.
    EXPECT_EQ(&currentFileSystem(), &posixFileSystem());
    {
        const ScopedFileSystem a(outer);
        EXPECT_EQ(&currentFileSystem(), &outer);
        {
            const ScopedFileSystem b(inner);
            EXPECT_EQ(&currentFileSystem(), &inner);
        }
        EXPECT_EQ(&currentFileSystem(), &outer);
    }
    EXPECT_EQ(&currentFileSystem(), &posixFileSystem());
}

// Writers on other threads (the fake project server's) see the installed file system and
// its faults safely.
TEST(AtomicFile, WritersOnManyThreadsShareTheSeam) {
    TempDir dir;
    FaultInjectingFileSystem faults;
    // Fails the sync of every write whose name matches "odd", in any folder, with no limit.
    faults.add({Op::Sync, std::errc::io_error, {}, "odd"});
    const ScopedFileSystem scope(faults);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    // Four threads of 50 writes each: odd i writes to the odd name, so 4 × 25 = 100 writes fail
    // and the other 100 succeed.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string name = std::to_string(t) + (i % 2 ? "odd" : "even");
                try {
                    writeFileAtomically(dir / name, std::to_string(i));
                } catch (const std::system_error&) {
                    ++failed;
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(failed, 100);
    EXPECT_EQ(faults.failures(), 100);
    // The last even i below 50 is 48, so that is what 0even must finally hold.
    EXPECT_EQ(readWholeFile(dir / "0even"), "48");
    // Every write to 0odd failed, and a failed first write must not create the target.
    EXPECT_FALSE(fs::exists(dir / "0odd"));
    EXPECT_THAT(leftovers(dir.path()), IsEmpty());
}

TEST(AtomicFile, TheWriteProbeTellsAWritableFolderAndLeavesNothing) {
    TempDir dir;
    EXPECT_TRUE(canCreateFilesIn(dir.path()));
    // Any other single fault on its operation must make the probe report the folder as unwritable.
    for (const WriteFault& f : kWriteFaults) {
        if (f.op == Op::Rename || f.op == Op::Sync) {
            continue; // the probe neither renames nor flushes
        }
        FaultInjectingFileSystem faults;
        faults.add({f.op, f.error});
        EXPECT_FALSE(canCreateFilesIn(dir.path(), faults)) << f.name;
    }
    // A folder that does not exist is not writable, and the probe must not create it, since the
    // temporary folder has to end empty.
    EXPECT_FALSE(canCreateFilesIn(dir / "missing"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
} // namespace zd::test
