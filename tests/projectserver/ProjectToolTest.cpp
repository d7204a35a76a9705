// zonedeck-project run in-process against the fake project server.

#include "projectserver/tool/ProjectTool.h"

#include "TestSupport.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <sstream>

namespace zd::test {
namespace {

using ::testing::HasSubstr;

// Outcome of one in-process run of the tool: exit code and all it wrote to its output and error
// streams.
struct Result {
    int code;
    std::string out;
    std::string err;
};

class ProjectTool : public ServerTest {
protected:
    // --http is put first only for the HTTP instance, then --home with programDir goes ahead of
    // it, so the caller's arguments always come last.
    Result tool(std::vector<std::string> args, const fs::path& programDir) {
        if (!tcp()) {
            args.insert(args.begin(), "--http");
        }
        args.insert(args.begin(), {"--home", programDir.string()});
        std::ostringstream out;
        std::ostringstream err;
        const int code = projecttool::run(args, out, err, "/nonexistent");
        return {code, out.str(), err.str()};
    }

    // Every file below `root` with its content, version files aside.
    static std::map<std::string, std::string> tree(const fs::path& root) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_regular_file() && e.path().filename() != "version.ini") {
                // Keys are paths relative to root with forward slashes, so two trees in different
                // places compare equal.
                files[fs::relative(e.path(), root).generic_string()] = readFile(e.path());
            }
        }
        return files;
    }
};

TEST_P(ProjectTool, PutThenGetRoundTripsAProjectFolder) {
    const fs::path source = localDir / "Villa";
    writeFile(source / "ProjSett.ini", "[Project]\r\nName=Villa\r\n");
    // The length is given because the literal holds a NUL, where a const char* constructor would
    // stop; the 9 bytes in the sent line check it arrived whole.
    writeFile(source / "Members.xml", std::string("<m>\0\xFF</m>", 9));
    writeFile(source / "MTSpeedBut.xml", "<speed/>");
    writeFile(source / "Mobiel/Kitchen/iPhoneNav.xml", "<nav/>");
    writeFile(source / "Mobiel/Attic/Members.xml", "<attic/>");
    writeFile(source / "Touch/Hall/MTSpeedButtons.xml", "<hall/>");

    const Result up = tool({"put", "Villa"}, home);
    ASSERT_EQ(up.code, 0) << up.err;
    // Files at the project level are reported with size and version, files of a sub-project with
    // size only.
    EXPECT_THAT(up.out, HasSubstr("sent     Members.xml (9 bytes, version 1)"));
    EXPECT_THAT(up.out, HasSubstr("sent     Mobiel/Kitchen/iPhoneNav.xml (6 bytes)"));
    EXPECT_THAT(up.out, HasSubstr("Project Villa uploaded: 6 files sent"));

    // A second home with an empty LocalDir and the same mrv.ini, so get writes into a folder that
    // shares nothing with the source.
    const fs::path otherHome = dir.path() / "other";
    fs::create_directories(otherHome / "LocalDir");
    fs::copy_file(home / "mrv.ini", otherHome / "mrv.ini");
    const Result down = tool({"get", "Villa"}, otherHome);
    ASSERT_EQ(down.code, 0) << down.err;
    // 23 bytes is the length of the CRLF text written to ProjSett.ini above: 9 + 2 + 10 + 2.
    EXPECT_THAT(down.out, HasSubstr("received ProjSett.ini (23 bytes, version 1)"));
    EXPECT_THAT(down.out, HasSubstr("Project Villa downloaded: 6 files received"));

    EXPECT_EQ(tree(otherHome / "LocalDir/Villa"), tree(source));
}

TEST_P(ProjectTool, PingReportsTheServer) {
    const Result r = tool({"ping"}, home);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(tcp() ? "reachable at tcp/ip 127.0.0.1:" : "reachable at http"));
}

TEST_P(ProjectTool, AnUnreachableServerIsAFailedOperation) {
    // With the server stopped, both a ping and a transfer end with exit code 1 and a cannot
    // connect message.
    server->stop();
    Result r = tool({"ping"}, home);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("cannot connect"));

    r = tool({"get", "Villa"}, home);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("download failed: cannot connect"));
}

TEST_P(ProjectTool, AServerErrorNamesTheCall) {
    const Result r = tool({"get", "Unknown"}, home);
    EXPECT_EQ(r.code, 1);
    // The failing remote method is named ahead of the server's own text.
    EXPECT_THAT(r.err,
                HasSubstr("TServerMethods1.FileVersion failed: server error: unknown project"));
}

TEST_P(ProjectTool, AnUnknownProjectLeavesNoEmptyFolder) {
    const Result r = tool({"get", "Unknown"}, home);
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(localDir / "Unknown"));
}

// Text the server chose reaches the terminal escaped: it can neither forge a line of the tool
// nor drive the terminal (the escape sequence sets the window title).
TEST_P(ProjectTool, ServerTextIsPrintedWithControlCharactersEscaped) {
    using Failure = fake::FakeProjectServer::Failure;
    struct Case {
        Failure failure;
        const char* shown;
    };
    // Holds an escape sequence, a line feed followed by text shaped like a line of the tool, a
    // carriage return and NEL in UTF-8.
    const std::string forged = "\x1b]0;owned\x07"
                               "done\nzonedeck-project: all fine\r\xC2\x85.";
    // The first case fails a call with this error text; the second answers with a sub-project name
    // carrying an escape. Each shows how the text must look once escaped.
    const Case cases[] = {
        {Failure::error("TServerMethods1.FileVersion", forged),
         R"(server error: \x1b]0;owned\x07done\nzonedeck-project: all fine\r\u0085.)"},
        {Failure::raw("TServerMethods1.GetMobielNaamVersie",
                      R"({"result":[null,null,{"text":"Keuken\u001b[2J"},{"int32":1}]})"),
         R"(sub-project "Keuken\x1b[2J")"},
    };
    store().putFile("Villa", "Mobiel/Keuken/CLK.xml", "k");
    for (const auto& c : cases) {
        server->clearFailures();
        server->addFailure(c.failure);
        const Result r = tool({"get", "Villa"}, home);
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.err, HasSubstr(c.shown));
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_EQ(r.err.find("\xC2\x85"), std::string::npos);
        // Exactly one newline, the tool's own, so no forged second line got through.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Names that end a line anywhere: NEL (U+0085) and the line and paragraph separators.
TEST_P(ProjectTool, SubProjectNamesWithUnicodeLineBreaksAreRefused) {
    using Failure = fake::FakeProjectServer::Failure;
    store().putFile("Villa", "Mobiel/Keuken/CLK.xml", "k");
    // The last name carries U+009B, a C1 control character rather than a line break, and is
    // refused the same way.
    for (const char* name : {"Keuken\u0085", "Keu\u2028ken", "Keuken\u2029", "Keuken\u009b"}) {
        server->clearFailures();
        server->addFailure(Failure::raw("TServerMethods1.GetMobielNaamVersie",
                                        std::string(R"({"result":[null,null,{"text":")") + name +
                                            R"("},{"int32":1}]})"));
        const Result r = tool({"get", "Villa"}, home);
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_THAT(r.err, HasSubstr("cannot be a folder name")) << name;
        // Refused before anything is written, so the project folder is never created.
        EXPECT_FALSE(fs::exists(localDir / "Villa")) << name;
    }
}

TEST_P(ProjectTool, AConnectionClosedWithoutAReplyFailsAndTheCallIsSentOnce) {
    using Failure = fake::FakeProjectServer::Failure;
    writeFile(localDir / "Villa/Members.xml", "m");
    server->addFailure(
        Failure::of(fake::FakeProjectServer::FailureMode::Close, "TServerMethods1.PutFile"));
    const Result r = tool({"put", "Villa"}, home);
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("TServerMethods1.PutFile failed: the server closed the "
                                 "connection without a reply"));
    // The call is not sent again after the connection closed without a reply.
    EXPECT_EQ(server->callCount("TServerMethods1.PutFile"), 1);
}

TEST_P(ProjectTool, UsageAndLocalFolderProblemsExitWith2) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // All of these fail with exit code 2, kept apart from the 1 of a failed server operation.
    const Case cases[] = {
        {{}, "usage:"},
        {{"fetch"}, "unknown command \"fetch\""},
        {{"get"}, "usage: zonedeck-project get PROJECT"},
        {{"get", "a", "b"}, "usage: zonedeck-project get PROJECT"},
        {{"ping", "--bogus"}, "unknown option \"--bogus\""},
        {{"get", "../x"}, "cannot be used as a project folder name"},
        {{"put", "Missing"}, "no project folder"},
    };
    for (const auto& c : cases) {
        const Result r = tool(c.args, home);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }

    // Without LocalDir the run stops before any call reaches the server, as the empty call list
    // shows.
    fs::remove_all(localDir);
    const Result r = tool({"get", "Villa"}, home);
    EXPECT_EQ(r.code, 2);
    EXPECT_THAT(r.err, HasSubstr("LocalDir"));
    EXPECT_TRUE(server->calls().empty());

    std::ostringstream out, err;
    // A --home that does not exist is reported too, also with exit code 2.
    EXPECT_EQ(projecttool::run({"--home", (dir.path() / "absent").string(), "ping"}, out, err, "/"),
              2);
    EXPECT_THAT(err.str(), HasSubstr("does not exist"));
}

// Each test runs once over tcp/ip and once over HTTP; viaName names the instance.
INSTANTIATE_TEST_SUITE_P(BothTransports, ProjectTool, ::testing::Values(Via::Tcp, Via::Http),
                         viaName);

} // namespace
} // namespace zd::test
