// Project download and upload against the fake project server on loopback, over both
// transports.

#include "TestSupport.h"
#include "platform/ini/IniFile.h"
#include "platform/rpc/Base64.h"
#include "platform/rpc/RpcError.h"

#include <gmock/gmock.h>

namespace zd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Failure = fake::FakeProjectServer::Failure;
using Mode = fake::FakeProjectServer::FailureMode;

// Full method names as the server records them, used to count calls and to make them fail.
constexpr const char* kFileVersion = "TServerMethods1.FileVersion";
constexpr const char* kGetFile = "TServerMethods1.GetFile";

class ProjectTransfer : public ServerTest {
protected:
    // The project folder that transfers read from and write to, below localDir.
    fs::path project() const { return localDir / "P1"; }
    // version.ini in the project folder holds the recorded versions, in the sections version,
    // mobiel, touch and serverdata used below.
    IniFile versions() const { return IniFile(project() / "version.ini"); }

    // Both transfers use the shared connection; several tests check it is closed afterward.
    void get() { DataSnapServerProjectGET(connection, localDir, "P1"); }
    void put() { DataSnapServerProjectPUT(connection, localDir, "P1"); }

    // The recorded calls as "Method(param,...)", those that contain `part`.
    std::vector<std::string> callsOf(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& c : server->calls()) {
            // Drops the part up to the dot, so TServerMethods1.GetFile is shown as GetFile(...).
            std::string text = c.method.substr(c.method.find('.') + 1) + "(";
            for (std::size_t i = 0; i < c.params.size(); ++i) {
                text += i == 0 ? "" : ",";
                if (const auto* s = std::get_if<std::string>(&c.params[i])) {
                    text += *s;
                } else if (const auto* n = std::get_if<std::int32_t>(&c.params[i])) {
                    text += std::to_string(*n);
                } else {
                    // Any other parameter kind is shown as stream, e.g. PutFile(P1,1,stream).
                    text += "stream";
                }
            }
            text += ")";
            if (text.find(part) != std::string::npos) {
                out.push_back(text);
            }
        }
        return out;
    }
};

TEST_P(ProjectTransfer, FirstDownloadFetchesEveryFileTheServerHolds) {
    store().putFile("P1", "ProjSett.ini", "[Project]\nName=P1\n");
    store().setVersion("P1", "version", "ProjSett.ini", 3);
    store().putFile("P1", "Members.xml", "<members/>"); // no version recorded: 0
    store().putFile("P1", "NuVoPlayers.xml", "<players/>");
    store().setVersion("P1", "version", "NuVoPlayers.xml", 12);

    get();

    EXPECT_EQ(readFile(project() / "ProjSett.ini"), "[Project]\nName=P1\n");
    EXPECT_EQ(readFile(project() / "Members.xml"), "<members/>");
    EXPECT_EQ(readFile(project() / "NuVoPlayers.xml"), "<players/>");
    // Keys follow the file numbers: ProjSett.ini is 0, Members.xml 1, NuVoPlayers.xml 32.
    EXPECT_EQ(versions().keys("version"),
              (std::vector<std::string>{"ProjSett.ini", "Members.xml", "NuVoPlayers.xml"}));
    EXPECT_EQ(versions().readInteger("version", "ProjSett.ini", -9), 3);
    EXPECT_EQ(versions().readInteger("version", "Members.xml", -9), 0);
    EXPECT_EQ(versions().readInteger("version", "NuVoPlayers.xml", -9), 12);
    // 34 FileVersion calls, one for each number of the project set, 0 to 33, whether or not the
    // server holds that file.
    EXPECT_EQ(server->callCount(kFileVersion), 34);
    // Only the three files the server holds are fetched; the other 31 numbers get their version
    // asked and nothing more.
    EXPECT_THAT(callsOf("GetFile("),
                ElementsAre("GetFile(P1,0)", "GetFile(P1,1)", "GetFile(P1,32)"));
    EXPECT_FALSE(connection.connected()) << "the transfer closes the connection";
}

TEST_P(ProjectTransfer, SecondDownloadAsksVersionsOnlyAndFetchesWhatIsNewer) {
    store().putFile("P1", "ProjSett.ini", "v1");
    store().putFile("P1", "Members.xml", "m1");
    store().setVersion("P1", "version", "Members.xml", 5);
    get();
    // Clearing calls between runs makes the counts below cover the latest download only.
    server->clearCalls();

    get();
    EXPECT_EQ(server->callCount(kFileVersion), 34);
    // Every recorded version equals the server's, so nothing is fetched.
    EXPECT_EQ(server->callCount(kGetFile), 0);

    // Newer on the server: fetched. Older than recorded: left alone.
    store().putFile("P1", "ProjSett.ini", "v2");
    // ProjSett.ini goes from 0 to 1, above what was recorded, so number 0 is fetched; Members.xml
    // drops from 5 to 4, so it keeps its recorded 5.
    store().setVersion("P1", "version", "ProjSett.ini", 1);
    store().setVersion("P1", "version", "Members.xml", 4);
    server->clearCalls();
    get();
    EXPECT_THAT(callsOf("GetFile("), ElementsAre("GetFile(P1,0)"));
    EXPECT_EQ(readFile(project() / "ProjSett.ini"), "v2");
    EXPECT_EQ(versions().readInteger("version", "ProjSett.ini", -9), 1);
    EXPECT_EQ(versions().readInteger("version", "Members.xml", -9), 5);
}

TEST_P(ProjectTransfer, AFileWithoutStreamIsNeitherWrittenNorRecorded) {
    store().putFile("P1", "Members.xml", "m");
    store().setVersion("P1", "version", "SWC.xml", 2); // a version, but no content

    get();

    // 17 is SWC.xml's number in the project set: it is asked for, but a reply without content
    // writes nothing.
    EXPECT_EQ(callsOf("GetFile(P1,17)").size(), 1u);
    EXPECT_FALSE(fs::exists(project() / "SWC.xml"));
    EXPECT_FALSE(versions().valueExists("version", "SWC.xml"));
    EXPECT_TRUE(versions().valueExists("version", "Members.xml"));
}

TEST_P(ProjectTransfer, NoMobileSubProjectsMeansNoMobileFolderAndNoMobileCalls) {
    store().putFile("P1", "Members.xml", "m");
    get();
    // Only the GetMobiel call: with no sub-project there is no GetMobielNaamVersie round and no
    // file call.
    EXPECT_THAT(callsOf("Mobiel"), ElementsAre("GetMobiel(P1)"));
    EXPECT_FALSE(fs::exists(project() / "Mobiel"));
    EXPECT_FALSE(versions().sectionExists("mobiel"));
}

TEST_P(ProjectTransfer, TwoMobileSubProjectsAreFetchedInFull) {
    store().putFile("P1", "Mobiel/Attic/Members.xml", "attic members");
    store().putFile("P1", "Mobiel/Kitchen/CLK.xml", "kitchen clock");
    store().putFile("P1", "Mobiel/Kitchen/iPhoneSettings.xml", "kitchen settings");
    store().setVersion("P1", "mobiel", "Attic", 4);
    store().setVersion("P1", "mobiel", "Kitchen", 9);

    get();

    // Naam and Versie travel from one call to the next.
    EXPECT_THAT(callsOf("Mobiel"),
                ElementsAre("GetMobiel(P1)", "GetMobielNaamVersie(P1,0,,0)",
                            "GetFileMobiel(P1,Attic,0)", "GetFileMobiel(P1,Attic,1)",
                            "GetFileMobiel(P1,Attic,2)", "GetFileMobiel(P1,Attic,3)",
                            "GetFileMobiel(P1,Attic,4)", "GetFileMobiel(P1,Attic,5)",
                            "GetMobielNaamVersie(P1,1,Attic,4)", "GetFileMobiel(P1,Kitchen,0)",
                            "GetFileMobiel(P1,Kitchen,1)", "GetFileMobiel(P1,Kitchen,2)",
                            "GetFileMobiel(P1,Kitchen,3)", "GetFileMobiel(P1,Kitchen,4)",
                            "GetFileMobiel(P1,Kitchen,5)"));
    EXPECT_EQ(readFile(project() / "Mobiel/Attic/Members.xml"), "attic members");
    EXPECT_EQ(readFile(project() / "Mobiel/Kitchen/CLK.xml"), "kitchen clock");
    EXPECT_EQ(readFile(project() / "Mobiel/Kitchen/iPhoneSettings.xml"), "kitchen settings");
    // Kitchen has no Members.xml on the server, so nothing is written for that number.
    EXPECT_FALSE(fs::exists(project() / "Mobiel/Kitchen/Members.xml"));
    EXPECT_EQ(versions().keys("mobiel"), (std::vector<std::string>{"Attic", "Kitchen"}));
    EXPECT_EQ(versions().readInteger("mobiel", "Attic", -9), 4);
    EXPECT_EQ(versions().readInteger("mobiel", "Kitchen", -9), 9);

    // Sub-project files come every time, whatever their version.
    server->clearCalls();
    get();
    // 12 = 2 sub-projects times 6 numbers, though every recorded version is unchanged.
    EXPECT_EQ(server->callCount("TServerMethods1.GetFileMobiel"), 12);
}

TEST_P(ProjectTransfer, TouchSubProjectsAndServerDataAreFetched) {
    store().putFile("P1", "Touch/Hall/MTSpeedButtons.xml", "hall buttons");
    store().setVersion("P1", "touch", "Hall", 6);
    store().putFile("P1", "ServerData/React.xml", "reactions");
    store().setVersion("P1", "serverdata", "0", 2);
    store().setVersion("P1", "serverdata", "1", 8);

    get();

    // 16 = one sub-project times the 16 numbers of the touch set.
    EXPECT_EQ(server->callCount("TServerMethods1.GetFileTouch"), 16);
    EXPECT_EQ(readFile(project() / "Touch/Hall/MTSpeedButtons.xml"), "hall buttons");
    EXPECT_EQ(versions().readInteger("touch", "Hall", -9), 6);
    // The version argument is the one last returned: 6 from Hall's touch round, then 2 from server
    // data entry 0.
    EXPECT_THAT(callsOf("ServerData"),
                ElementsAre("GetServerDataNaamVersie(P1,0,6)", "GetFileServerData(P1,0)",
                            "GetServerDataNaamVersie(P1,1,2)", "GetFileServerData(P1,1)"));
    // WOLAct.xml, number 0, is not held by the server, so it is not written.
    EXPECT_FALSE(fs::exists(project() / "ServerData/WOLAct.xml"));
    EXPECT_EQ(readFile(project() / "ServerData/React.xml"), "reactions");
    // The serverdata section records the last version, 8, under the key ServerData.
    EXPECT_EQ(versions().readInteger("serverdata", "ServerData", -9), 8);
}

TEST_P(ProjectTransfer, WithoutLocalDirTheFirstFileCreationFailsAndNothingIsRecorded) {
    fs::remove_all(localDir);
    store().putFile("P1", "Members.xml", "m");
    try {
        get();
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        // The error names the file that could not be created.
        EXPECT_THAT(e.what(), HasSubstr("Members.xml"));
    }
    EXPECT_FALSE(connection.connected());
    // The transfer does not create localDir again, and the failure stops it after the first
    // GetFile.
    EXPECT_FALSE(fs::exists(localDir));
    EXPECT_EQ(server->callCount(kGetFile), 1);
}

// A transfer puts its files and versions in place only once every reply has proved to be the
// server's: a failed one leaves the folder as it was, and the next download repairs it.
TEST_P(ProjectTransfer, AServerDroppingMidDownloadChangesNothingAndTheNextDownloadRepairs) {
    writeFile(project() / "ProjSett.ini", "old settings");
    writeFile(project() / "Members.xml", "old members");
    writeFile(project() / "version.ini", "[version]\nProjSett.ini=1\nMembers.xml=1\n");
    store().putFile("P1", "ProjSett.ini", "new settings");
    store().putFile("P1", "Members.xml", "new members");
    store().setVersion("P1", "version", "ProjSett.ini", 2);
    store().setVersion("P1", "version", "Members.xml", 2);
    // The server drops the connection on a GetFile call after the download has begun.
    server->addFailure(Failure::of(Mode::Drop, kGetFile, 2));

    try {
        get();
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.call(), kGetFile);
    }
    EXPECT_EQ(readFile(project() / "ProjSett.ini"), "old settings");
    EXPECT_EQ(readFile(project() / "Members.xml"), "old members");
    EXPECT_EQ(readFile(project() / "version.ini"), "[version]\nProjSett.ini=1\nMembers.xml=1\n");
    EXPECT_FALSE(connection.connected());
    for (const auto& entry : fs::directory_iterator(project())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("."))
            << "left behind: " << entry.path();
    }

    server->clearFailures();
    get();
    EXPECT_EQ(readFile(project() / "ProjSett.ini"), "new settings");
    EXPECT_EQ(readFile(project() / "Members.xml"), "new members");
    EXPECT_EQ(versions().readInteger("version", "Members.xml", -9), 2);
}

TEST_P(ProjectTransfer, AServerErrorEndsTheTransferUnchanged) {
    store().putFile("P1", "Members.xml", "m");
    server->addFailure(Failure::error("TServerMethods1.GetTouch", "touch store offline"));
    try {
        get();
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), rpc::RpcError::Kind::Server);
        EXPECT_THAT(e.what(), HasSubstr("touch store offline"));
    }
    EXPECT_FALSE(fs::exists(project())) << "nothing was written, so the folder made is gone";
    EXPECT_FALSE(connection.connected());
}

TEST_P(ProjectTransfer, AnUnknownProjectLeavesNoFolderBehind) {
    fs::create_directories(localDir / "Kept");
    // Nowhere is made by this run and removed on failure; Kept existed before, so the failure
    // leaves it.
    EXPECT_THROW(DataSnapServerProjectGET(connection, localDir, "Nowhere"), rpc::RpcError);
    EXPECT_FALSE(fs::exists(localDir / "Nowhere"));
    EXPECT_THROW(DataSnapServerProjectGET(connection, localDir, "Kept"), rpc::RpcError);
    EXPECT_TRUE(fs::is_directory(localDir / "Kept")) << "a folder this run did not make stays";
}

// A reply nobody asked for, shaped like the answer to GetFile: 50 bytes where the server holds
// 3,000.
TEST_P(ProjectTransfer, AStrayReplyNeverBecomesAFile) {
    const std::string serverBytes(3000, 'S');
    const std::string strayReply =
        R"({"result":[null,null,{"stream":")" + rpc::base64Encode(std::string(50, 'x')) + R"("}]})";
    struct Case {
        const char* name;
        std::chrono::milliseconds delay;
    };
    // The stray arrives either along with a FileVersion reply or 50 ms later; both timings are
    // tried.
    for (const Case c : {Case{"with the reply", std::chrono::milliseconds(0)},
                         Case{"50 ms after it", std::chrono::milliseconds(50)}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: old members at version 1 locally, 3000 bytes at
        // version 2 on the server.
        fs::remove_all(project());
        writeFile(project() / "Members.xml", "old members");
        writeFile(project() / "version.ini", "[version]\nMembers.xml=1\n");
        store().putFile("P1", "Members.xml", serverBytes);
        store().setVersion("P1", "version", "Members.xml", 2);
        server->clearFailures();
        server->addFailure(Failure::stray(kFileVersion, strayReply, c.delay, 2));

        bool failed = false;
        try {
            get();
        } catch (const rpc::RpcError&) {
            failed = true;
        }
        const std::string members = readFile(project() / "Members.xml");
        const int version = versions().readInteger("version", "Members.xml", -9);
        // Whether the transfer fails or not, file and version must both be the old side's or both
        // the server's, never the stray's 50 bytes.
        if (failed) {
            EXPECT_EQ(members, "old members");
            EXPECT_EQ(version, 1);
        } else {
            EXPECT_EQ(members, serverBytes) << "a transfer that succeeds holds the server's bytes";
            EXPECT_EQ(version, 2);
        }
        if (tcp()) {
            EXPECT_TRUE(failed) << "over tcp/ip the stray puts the link out of step";
        }

        server->clearFailures();
        get();
        // A clean download afterward always brings the server's bytes and version.
        EXPECT_EQ(readFile(project() / "Members.xml"), serverBytes);
        EXPECT_EQ(versions().readInteger("version", "Members.xml", -9), 2);
    }
}

TEST_P(ProjectTransfer, AStrayReplyAfterTheLastCallFailsTheTransfer) {
    if (!tcp()) {
        GTEST_SKIP() << "over http each call has its own connection: a late stray is never read";
    }
    store().putFile("P1", "ServerData/React.xml", "reactions");
    // A reply to GetFileServerData with a null stream, sent again 50 ms late, after the transfer's
    // last call.
    const std::string strayReply = R"({"result":[null,null,{"stream":null}]})";
    server->addFailure(Failure::stray("TServerMethods1.GetFileServerData", strayReply,
                                      std::chrono::milliseconds(50), 2));
    EXPECT_THROW(get(), rpc::RpcError);
    // The transfer fails as a whole: neither the file nor version.ini is written.
    EXPECT_FALSE(fs::exists(project() / "ServerData/React.xml"));
    EXPECT_FALSE(fs::exists(project() / "version.ini"));
}

TEST_P(ProjectTransfer, ACallIsSentOnceEvenWhenTheServerHangsUpWithoutAReply) {
    writeFile(project() / "Members.xml", "m");
    server->addFailure(Failure::of(Mode::Close, "TServerMethods1.PutFile"));
    try {
        put();
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.call(), "TServerMethods1.PutFile");
        EXPECT_THAT(e.what(), HasSubstr("closed the connection without a reply"));
    }
    EXPECT_EQ(server->callCount("TServerMethods1.PutFile"), 1);
}

TEST_P(ProjectTransfer, ALargeFileTravelsWhole) {
    // One byte past 5 MiB, so the size is not a multiple of a power-of-two block size; the formula
    // varies the bytes.
    std::string big(5 * 1024 * 1024 + 1, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>((i * 7919) >> 3);
    }
    writeFile(project() / "SWC.xml", big);
    put();
    // The server keeps its files under dir/server, so the upload is checked byte for byte there.
    EXPECT_EQ(readFile(dir.path() / "server/P1/SWC.xml"), big);
    fs::remove_all(project());
    get();
    EXPECT_EQ(readFile(project() / "SWC.xml"), big);
}

TEST_P(ProjectTransfer, ASubProjectNameThatLeavesTheProjectFolderIsRefused) {
    store().putFile("P1", "Mobiel/Kitchen/CLK.xml", "k");
    server->addFailure(
        Failure::raw("TServerMethods1.GetMobielNaamVersie",
                     R"({"result":[null,null,{"text":"../../escaped"},{"int32":1}]})"));
    EXPECT_THROW(get(), rpc::RpcError);
    // Nothing appears outside localDir and no file of the sub-project is asked for: the name is
    // refused before any GetFileMobiel call.
    EXPECT_FALSE(fs::exists(localDir.parent_path() / "escaped"));
    EXPECT_EQ(server->callCount("TServerMethods1.GetFileMobiel"), 0);
}

TEST_P(ProjectTransfer, AProjectIdThatIsNoFolderNameIsRefusedBeforeConnecting) {
    // Empty, a parent reference, a path with a separator and a name with an equals sign: each is
    // refused with invalid_argument by both transfers.
    for (const char* bad : {"", "..", "a/b", "x=y"}) {
        EXPECT_THROW(DataSnapServerProjectGET(connection, localDir, bad), std::invalid_argument);
        EXPECT_THROW(DataSnapServerProjectPUT(connection, localDir, bad), std::invalid_argument);
    }
    EXPECT_TRUE(server->calls().empty());
}

TEST_P(ProjectTransfer, UploadOfOnlyMembersXml) {
    writeFile(project() / "Members.xml", "<members/>");
    put();
    // PutFile for the one file present, then FileVersion for its number; the version the server
    // gives back is what version.ini records.
    EXPECT_THAT(callsOf(""), ElementsAre("PutFile(P1,1,stream)", "FileVersion(P1,1)"));
    EXPECT_EQ(readFile(dir.path() / "server/P1/Members.xml"), "<members/>");
    EXPECT_EQ(versions().readInteger("version", "Members.xml", -9),
              store().version("P1", "version", "Members.xml", -9));
    EXPECT_FALSE(connection.connected());
}

TEST_P(ProjectTransfer, UploadOfAMobileSubProjectWithTwoFiles) {
    writeFile(project() / "Mobiel/Kitchen/Members.xml", "km");
    writeFile(project() / "Mobiel/Kitchen/CLK.xml", "kc");
    put();
    // Only files present are sent, numbered within the mobile set (Members.xml 0, CLK.xml 1),
    // followed by one GetMobielNaamVersie for index 0 with the sub-project's name.
    EXPECT_THAT(callsOf(""), ElementsAre("PutFileMobiel(P1,Kitchen,0,stream)",
                                         "PutFileMobiel(P1,Kitchen,1,stream)",
                                         "GetMobielNaamVersie(P1,0,Kitchen,0)"));
    EXPECT_EQ(readFile(dir.path() / "server/P1/Mobiel/Kitchen/CLK.xml"), "kc");
    EXPECT_EQ(versions().readInteger("mobiel", "Kitchen", -9),
              store().version("P1", "mobiel", "Kitchen", -9));
}

TEST_P(ProjectTransfer, UploadListsSubFoldersInNameOrder) {
    for (const char* name : {"Zolder", "Bijkeuken", "Garage"}) {
        writeFile(project() / "Touch" / name / "CLS.xml", name);
    }
    // A plain file in Touch is no sub-project and is skipped.
    writeFile(project() / "Touch/stray-file.xml", "not a sub-project");
    put();
    // Indexes follow name order, not creation order: Bijkeuken 0, Garage 1, Zolder 2.
    EXPECT_THAT(callsOf("NaamVersie"),
                ElementsAre(HasSubstr("(P1,0,Bijkeuken,"), HasSubstr("(P1,1,Garage,"),
                            HasSubstr("(P1,2,Zolder,")));
    EXPECT_EQ(versions().keys("touch"),
              (std::vector<std::string>{"Bijkeuken", "Garage", "Zolder"}));
}

TEST_P(ProjectTransfer, UploadThenDownloadElsewhereGivesTheSameFiles) {
    writeFile(project() / "ProjSett.ini", "[P]\n");
    writeFile(project() / "NuvoFavorites.xml", "fav");
    writeFile(project() / "Touch/Hall/MTSpeedButtons.xml", "hb");
    put();
    const fs::path elsewhere = dir.path() / "elsewhere";
    fs::create_directories(elsewhere);
    // The upload left the connection closed, and this download opens it again.
    DataSnapServerProjectGET(connection, elsewhere, "P1");
    for (const char* file :
         {"ProjSett.ini", "NuvoFavorites.xml", "Touch/Hall/MTSpeedButtons.xml"}) {
        EXPECT_EQ(readFile(elsewhere / "P1" / file), readFile(project() / file)) << file;
    }
}

TEST_P(ProjectTransfer, AFailedUploadClosesTheConnectionAndKeepsEarlierVersions) {
    writeFile(project() / "ProjSett.ini", "s");
    writeFile(project() / "Members.xml", "m");
    writeFile(project() / "version.ini", "[version]\nProjSett.ini=7\n");
    server->addFailure(Failure::error("TServerMethods1.PutFile", "read-only project", 2));
    EXPECT_THROW(put(), rpc::RpcError);
    EXPECT_EQ(versions().readInteger("version", "ProjSett.ini", -9), 7)
        << "versions are recorded when the whole upload succeeded";
    // Members.xml had no version before, and the failed upload records none.
    EXPECT_FALSE(versions().valueExists("version", "Members.xml"));
    EXPECT_FALSE(connection.connected());
}

TEST_P(ProjectTransfer, ATransferThatCannotConnectRaisesTheConnectError) {
    server->stop();
    try {
        get();
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), rpc::RpcError::Kind::Connect);
        EXPECT_THAT(e.what(), HasSubstr("cannot connect"));
    }
    // A transfer that never connected writes no version.ini.
    EXPECT_FALSE(fs::exists(project() / "version.ini"));
}

INSTANTIATE_TEST_SUITE_P(BothTransports, ProjectTransfer, ::testing::Values(Via::Tcp, Via::Http),
                         viaName);

} // namespace
} // namespace zd::test
