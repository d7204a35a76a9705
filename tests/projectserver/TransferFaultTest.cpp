// zonedeck-project get and put when the local disk fails them: the project files and the
// version file stay whole, no temporary file stays, the tool says what failed and exits 1,
// and the next transfer repairs what the failed one left.

#include "TestSupport.h"
#include "platform/ini/IniFile.h"
#include "projectserver/tool/ProjectTool.h"
#include "tests/support/FileFaults.h"

#include <gmock/gmock.h>
#include <map>
#include <sstream>
#include <tuple>

namespace zd::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Op = FaultInjectingFileSystem::Op;

// Exit code and captured standard output and error of one projecttool::run call.
struct ToolResult {
    int code;
    std::string out;
    std::string err;
};

// Every file below `root` with its content.
std::map<std::string, std::string> tree(const fs::path& root) {
    // Keys are paths relative to root with forward slashes, so snapshots taken before and after
    // compare equal on any platform; the error_code overload makes a missing root give an empty
    // map instead of throwing.
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), root).generic_string()] = readFile(e.path());
        }
    }
    return files;
}

// Hidden files below `root`: temporary files a writer left.
std::vector<std::string> leftoversBelow(const fs::path& root) {
    // Any entry whose name starts with a dot counts, whether file or folder, at any depth; a
    // missing root gives an empty list.
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
        if (e.path().filename().string().starts_with(".")) {
            out.push_back(fs::relative(e.path(), root).generic_string());
        }
    }
    return out;
}

// A project folder downloaded once (version 1 of each file), and a server that now holds
// version 2 of the project files and a mobile sub-project.
class DownloadedProject : public ::testing::Test {
protected:
    // After this the project folder holds version 1 of each file plus its version.ini, captured in
    // before, while the server already offers version 2, a 100000-byte Members.xml and a
    // Mobiel/Kitchen sub-project at version 5 in the mobiel section.
    void SetUp() override {
        server = std::make_unique<fake::FakeProjectServer>(
            fake::FakeProjectServer::Options{dir.path() / "server"});
        fs::create_directories(home / "LocalDir");
        writeFile(home / "mrv.ini", "[DataSnap]\nTCPHost=127.0.0.1\nTCPPort=" +
                                        std::to_string(server->tcpPort()) + "\n");
        auto& store = server->store();
        store.putFile("P1", "ProjSett.ini", "[Project]\nName=old\n");
        store.putFile("P1", "Members.xml", "<members>old</members>");
        store.setVersion("P1", "version", "ProjSett.ini", 1);
        store.setVersion("P1", "version", "Members.xml", 1);
        const ToolResult first = tool({"get", "P1"});
        // If the first download fails, the test stops here, since every later check compares
        // against its result.
        ASSERT_EQ(first.code, 0) << first.err;
        before = tree(project);

        store.putFile("P1", "ProjSett.ini", "[Project]\nName=new\n");
        store.putFile("P1", "Members.xml", std::string(100000, 'm'));
        store.setVersion("P1", "version", "ProjSett.ini", 2);
        store.setVersion("P1", "version", "Members.xml", 2);
        store.putFile("P1", "Mobiel/Kitchen/CLK.xml", "<clock/>");
        store.setVersion("P1", "mobiel", "Kitchen", 5);
    }

    // args is taken by value, so prepending --home changes only this copy; the tool writes into
    // string streams whose text is returned with the code.
    ToolResult tool(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.string()});
        std::ostringstream out;
        std::ostringstream err;
        const int code = projecttool::run(args, out, err, "/nonexistent");
        return {code, out.str(), err.str()};
    }

    TempDir dir;
    // dir is declared before these members, so it already exists when their initializers use it.
    fs::path home = dir / "home";
    fs::path project = home / "LocalDir" / "P1";
    std::unique_ptr<fake::FakeProjectServer> server;
    std::map<std::string, std::string> before;
};

// Each parameter pairs a write fault with the name of the project file it is aimed at.
class DownloadFault
    : public DownloadedProject,
      public ::testing::WithParamInterface<std::tuple<WriteFault, const char* /* file */>> {
protected:
    const WriteFault& fault() const { return std::get<0>(GetParam()); }
    std::string file() const { return std::get<1>(GetParam()); }
};

TEST_P(DownloadFault, AFailedDownloadLeavesWholeFilesAndSaysWhy) {
    FaultInjectingFileSystem faults;
    // The fault is tied to one file inside the project folder, so writes anywhere else go through
    // unharmed.
    faults.add({fault().op, fault().error, project, file()});
    ToolResult r;
    {
        // The fault file system is in force only inside this block; the checks and the repairing
        // download below run on the real disk.
        const ScopedFileSystem scope(faults);
        r = tool({"get", "P1"});
    }
    // Exactly one injected failure fired, so the tool stopped at the first error instead of
    // retrying.
    EXPECT_EQ(faults.failures(), 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("zonedeck-project: download failed: "));
    EXPECT_THAT(r.err, HasSubstr((project / file()).string()));
    EXPECT_THAT(r.err, HasSubstr(reasonOf(fault().error)));
    EXPECT_THAT(r.out, Not(HasSubstr("Project P1 downloaded")));
    EXPECT_THAT(leftoversBelow(project), IsEmpty());

    const auto after = tree(project);
    EXPECT_EQ(after.at(file()), before.at(file())) << "the file whose write failed is the old one";
    EXPECT_EQ(after.at("version.ini"), before.at("version.ini"));
    // After a failed rename, files renamed earlier may already hold version 2, so the whole tree
    // is compared only for the other operations.
    if (fault().op != Op::Rename) {
        // Nothing was put in place before the failure, and the folders made are gone.
        EXPECT_EQ(after, before);
        EXPECT_FALSE(fs::exists(project / "Mobiel"));
    }

    // A fault-free download must bring every file and the mobile sub-project to the server's
    // versions, whatever the failed one left.
    const ToolResult again = tool({"get", "P1"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(readFile(project / "Members.xml"), std::string(100000, 'm'));
    EXPECT_EQ(readFile(project / "Mobiel/Kitchen/CLK.xml"), "<clock/>");
    const IniFile versions(project / "version.ini");
    EXPECT_EQ(versions.readInteger("version", "ProjSett.ini", -1), 2);
    EXPECT_EQ(versions.readInteger("version", "Members.xml", -1), 2);
    EXPECT_EQ(versions.readInteger("mobiel", "Kitchen", -1), 5);
}

// Every fault from kWriteFaults is run against both Members.xml and version.ini.
INSTANTIATE_TEST_SUITE_P(EachFaultOnEachFile, DownloadFault,
                         ::testing::Combine(::testing::ValuesIn(kWriteFaults),
                                            ::testing::Values("Members.xml", "version.ini")),
                         [](const auto& p) {
                             std::string file = std::get<1>(p.param);
                             // The dot is removed so the name is a valid gtest name, for example
                             // Members.xml becomes Membersxml; both file values contain a dot,
                             // which this erase needs.
                             file.erase(file.find('.'), 1);
                             return std::string(std::get<0>(p.param).name) + "_" + file;
                         });

// An upload writes only the version file: when that fails the tool says so, and the next
// upload records the versions.
class UploadFault : public DownloadedProject, public ::testing::WithParamInterface<WriteFault> {
protected:
    const WriteFault& fault() const { return GetParam(); }
};

TEST_P(UploadFault, AFailedUploadKeepsTheVersionFileWhole) {
    // A local edit to a project file, made before the fault is installed, so the upload below has
    // project content to send.
    writeFile(project / "Members.xml", "<members>local</members>");
    FaultInjectingFileSystem faults;
    // Only the version file is targeted, the one file an upload writes.
    faults.add({fault().op, fault().error, project, "version.ini"});
    ToolResult r;
    {
        const ScopedFileSystem scope(faults);
        r = tool({"put", "P1"});
    }
    EXPECT_EQ(faults.failures(), 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("zonedeck-project: upload failed: "));
    EXPECT_THAT(r.err, HasSubstr((project / "version.ini").string()));
    EXPECT_THAT(r.err, HasSubstr(reasonOf(fault().error)));
    // The version file still holds, byte for byte, what the first download wrote.
    EXPECT_EQ(readFile(project / "version.ini"), before.at("version.ini"));
    EXPECT_THAT(leftoversBelow(project), IsEmpty());

    // A fault-free upload records new versions, so the version file no longer matches the
    // downloaded one.
    const ToolResult again = tool({"put", "P1"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(readFile(project / "version.ini"), before.at("version.ini"));
}

INSTANTIATE_TEST_SUITE_P(EachFault, UploadFault, ::testing::ValuesIn(kWriteFaults), faultName);

} // namespace
} // namespace zd::test
