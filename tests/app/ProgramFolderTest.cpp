/*
 * Checks how resolveProgramFolder picks the program's data folder from a ProgramFolderInputs,
 * which holds the executable's folder, an optional --home value, XDG_DATA_HOME and the user's
 * home. It also checks how ensureWritableFolder reports whether a folder can be made and written.
 * The expected order is: the --home value when given, else the executable's folder, and, when the
 * chosen one cannot be written, $XDG_DATA_HOME/zonedeck if that is absolute, else
 * ~/.local/share/zonedeck. Every case also requires the chosen folder to exist and be empty
 * afterwards, so any write probe must remove what it wrote.
 */
#include "platform/fs/ProgramFolder.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace fs = std::filesystem;

namespace {

// A folder that can never be made: its parent is a regular file (also for root).
fs::path unmakeable(const TempDir& dir) {
    dir.write("plain-file", "x");
    // Creating a folder beneath a regular file fails whatever the permissions, so this path stays
    // unmakeable even for a process that ignores permissions.
    return dir.path() / "plain-file" / "sub";
}

// Both parts matter: the folder must really have been made, not just accepted, and nothing may be
// left inside it.
bool isEmptyDir(const fs::path& p) {
    return fs::is_directory(p) && fs::is_empty(p);
}

TEST(ProgramFolder, ExecutableFolderWhenWritable) {
    TempDir exe;
    // The executable's folder is writable here, so the XDG and user-home values, which do not
    // exist, must not be reached.
    zd::ProgramFolderInputs in{exe.path(), std::nullopt, "/nonexistent-xdg", "/nonexistent-home"};
    EXPECT_EQ(zd::resolveProgramFolder(in), exe.path());
    EXPECT_TRUE(isEmptyDir(exe.path())); // the write probe leaves nothing behind
}

TEST(ProgramFolder, HomeOptionWinsAndIsCreatedWhenMissing) {
    TempDir exe;
    TempDir base;
    // One existing folder and one two levels deep that does not exist yet, so creation has to make
    // the missing parents too.
    for (const fs::path& home : {base.path(), base.path() / "new" / "deeper"}) {
        zd::ProgramFolderInputs in{exe.path(), home, "", ""};
        EXPECT_EQ(zd::resolveProgramFolder(in), home);
        EXPECT_TRUE(isEmptyDir(home));
    }
}

TEST(ProgramFolder, RelativeHomeBecomesAbsolute) {
    TempDir base;
    const fs::path old = fs::current_path();
    // "rel" must be resolved against the current directory at call time, so the directory is
    // switched to base for the call and restored right after it.
    fs::current_path(base.path());
    zd::ProgramFolderInputs in{"/nonexistent", fs::path("rel"), "", ""};
    const fs::path got = zd::resolveProgramFolder(in);
    fs::current_path(old);
    EXPECT_EQ(got, base.path() / "rel");
}

struct FallbackCase {
    const char* name;
    bool homeGiven;  // the unwritable folder comes from --home (else the executable's folder)
    const char* xdg; // XDG_DATA_HOME: "abs" (a temp folder), "rel", or "" (unset)
    bool underXdg;   // expect $XDG_DATA_HOME/zonedeck (else ~/.local/share/zonedeck)
};

void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramFolderFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(ProgramFolderFallback, PerUserFolderWhenNotWritable) {
    const FallbackCase& c = GetParam();
    TempDir scratch;
    TempDir xdg;
    TempDir userHome;
    const fs::path bad = unmakeable(scratch);
    zd::ProgramFolderInputs in;
    // When --home is given, the executable's folder is writable, yet the per-user folder is still
    // expected: an unwritable --home must not fall back to the executable's folder.
    in.exeDir = c.homeGiven ? scratch.path() : bad;
    if (c.homeGiven) {
        in.home = bad;
    }
    const std::string x = c.xdg;
    // "rel" stands for a relative XDG_DATA_HOME, which the XdgRelativeIsIgnored case expects to be
    // passed over for ~/.local/share.
    in.xdgDataHome = x == "abs" ? xdg.path() : x == "rel" ? fs::path("relative/data") : fs::path();
    in.userHome = userHome.path();

    const fs::path expected =
        c.underXdg ? xdg.path() / "zonedeck" : userHome.path() / ".local" / "share" / "zonedeck";
    EXPECT_EQ(zd::resolveProgramFolder(in), expected);
    EXPECT_TRUE(isEmptyDir(expected));
}

INSTANTIATE_TEST_SUITE_P(
    ProgramFolder, ProgramFolderFallback,
    ::testing::Values(FallbackCase{"ExeDirUnwritableXdgSet", false, "abs", true},
                      FallbackCase{"HomeUnwritableXdgSet", true, "abs", true},
                      FallbackCase{"XdgUnset", false, "", false},
                      FallbackCase{"XdgRelativeIsIgnored", true, "rel", false}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(ProgramFolder, WritableCheck) {
    TempDir dir;
    EXPECT_TRUE(zd::ensureWritableFolder(dir.path()));
    EXPECT_TRUE(zd::ensureWritableFolder(dir.path() / "a" / "b"));
    EXPECT_FALSE(zd::ensureWritableFolder(unmakeable(dir)));
    // An empty path counts as not writable rather than as the current directory.
    EXPECT_FALSE(zd::ensureWritableFolder(fs::path()));
}

} // namespace
