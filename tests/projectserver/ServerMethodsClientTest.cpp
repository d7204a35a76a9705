// The connection settings, ConnectToDataSnap and the proxy's calls against the fake project
// server on loopback, over both transports.

#include "TestSupport.h"
#include "platform/rpc/RpcError.h"
#include "projectserver/TServerMethods1Client.h"

#include <gmock/gmock.h>

namespace zd::test {
namespace {

using ::testing::HasSubstr;
using Kind = rpc::RpcError::Kind;
using Failure = fake::FakeProjectServer::Failure;
using Mode = fake::FakeProjectServer::FailureMode;

// The endpoint values are read from the connection's parameters so they can be compared as one
// value in test expectations.
struct Endpoint {
    std::string protocol, host, port;
};

// value() looks a parameter up by name; the ConnectionSettings test shows that case does not
// matter.
Endpoint endpointOf(const rpc::Connection& c) {
    return {c.params().value("CommunicationProtocol"), c.params().value("HostName"),
            c.params().value("Port")};
}

bool operator==(const Endpoint& a, const Endpoint& b) {
    return a.protocol == b.protocol && a.host == b.host && a.port == b.port;
}

// gtest finds PrintTo by argument-dependent lookup, so failed comparisons print an Endpoint as
// "protocol host:port".
void PrintTo(const Endpoint& e, std::ostream* os) {
    *os << e.protocol << " " << e.host << ":" << e.port;
}

TEST(ConnectionSettings, DeclaredAsTheProjectServerConnection) {
    const rpc::Connection c;
    EXPECT_EQ(c.settings().driverName, "DataSnap");
    EXPECT_FALSE(c.settings().loginPrompt);
    EXPECT_FALSE(c.connected());
    const std::vector<std::pair<std::string, std::string>> declared = {
        {"HostName", "localhost"},        {"Port", "10016"}, {"CommunicationProtocol", "tcp/ip"},
        {"DatasnapContext", "datasnap/"}, {"Filters", "{}"}, {"BufferKBSize", "1000"}};
    // items() is compared as an ordered vector, so the parameters must keep this declaration
    // order.
    EXPECT_EQ(c.params().items(), declared);
    EXPECT_EQ(c.params().value("hostname"), "localhost") << "names match without regard to case";
}

TEST(ConnectToDataSnap, WithoutMrvIniTakesTheDefaultsAndStaysClosed) {
    TempDir dir;
    rpc::Connection c;
    // The directory holds no mrv.ini; the third argument picks tcp/ip (true) or http (false), and
    // the fourth, false, asks not to open, so the result is false.
    EXPECT_FALSE(ConnectToDataSnap(c, dir.path(), true, false));
    EXPECT_EQ(endpointOf(c), (Endpoint{"tcp/ip", "localhost", "10016"}));
    EXPECT_FALSE(ConnectToDataSnap(c, dir.path(), false, false));
    EXPECT_EQ(endpointOf(c), (Endpoint{"http", "localhost", "10017"}));
    // Switching protocol rewrites only the three endpoint parameters.
    EXPECT_EQ(c.params().value("DatasnapContext"), "datasnap/") << "other parameters stay";
    EXPECT_EQ(c.params().value("BufferKBSize"), "1000");
}

TEST(ConnectToDataSnap, ReadsTheKeysOfTheChosenProtocolOnly) {
    TempDir dir;
    // The ini has TCPPort but no TCPHost, so tcp/ip keeps host localhost, and the HTTP keys are
    // used only when http is chosen.
    writeFile(dir.path() / "mrv.ini",
              "[DataSnap]\nTCPPort=211\nHTTPHost=web.example\nHTTPPort=8080\n");
    rpc::Connection c;
    EXPECT_FALSE(ConnectToDataSnap(c, dir.path(), true, false));
    EXPECT_EQ(endpointOf(c), (Endpoint{"tcp/ip", "localhost", "211"}));
    EXPECT_FALSE(ConnectToDataSnap(c, dir.path(), false, false));
    EXPECT_EQ(endpointOf(c), (Endpoint{"http", "web.example", "8080"}));
}

TEST(ConnectToDataSnap, PassesValuesOnUncheckedAndFailsOnlyThroughItsResult) {
    TempDir dir;
    writeFile(dir.path() / "mrv.ini", "[DataSnap]\nTCPHost=127.0.0.1\nTCPPort=ten\n");
    rpc::Connection c;
    // "ten" is not checked as a port number; it is copied into Port as written, and the failed
    // open appears only as a false result.
    EXPECT_FALSE(ConnectToDataSnap(c, dir.path(), true, true));
    EXPECT_EQ(c.params().value("Port"), "ten");
}

TEST(ConnectToDataSnap, WithoutAServerListeningReturnsFalseAndRaisesNothing) {
    TempDir dir;
    // unusedPort() supplies a port with nothing listening, so the open requested by the fourth
    // argument fails on both transports.
    const auto port = std::to_string(unusedPort());
    writeFile(dir.path() / "mrv.ini", "[DataSnap]\nTCPHost=127.0.0.1\nTCPPort=" + port +
                                          "\nHTTPHost=127.0.0.1\nHTTPPort=" + port + "\n");
    rpc::Connection c;
    for (const bool tcpip : {true, false}) {
        // result starts as true, so EXPECT_FALSE passes only if the call really returned false.
        bool result = true;
        EXPECT_NO_THROW(result = ConnectToDataSnap(c, dir.path(), tcpip, true));
        EXPECT_FALSE(result);
        EXPECT_FALSE(c.connected());
    }
}

TEST(ClientProxy, NeedsAConnection) {
    // A null connection is refused whatever the ownership flag; ownership defaults to true, as the
    // next checks show.
    EXPECT_THROW(TServerMethods1Client(nullptr), std::invalid_argument);
    EXPECT_THROW(TServerMethods1Client(nullptr, false), std::invalid_argument);
    rpc::Connection c;
    EXPECT_TRUE(TServerMethods1Client(&c).instanceOwner());
    EXPECT_FALSE(TServerMethods1Client(&c, false).instanceOwner());
}

class ServerMethods : public ServerTest {
protected:
    // Every ServerMethods test starts with project P1 holding Members.xml, whose stored version is
    // 4; the suite runs once per transport.
    void SetUp() override {
        ServerTest::SetUp();
        store().putFile("P1", "Members.xml", "<members/>");
        store().setVersion("P1", "version", "Members.xml", 4);
    }
};

TEST_P(ServerMethods, ConnectToDataSnapOpensWhenAServerListens) {
    EXPECT_TRUE(ConnectToDataSnap(connection, home, tcp(), true));
    EXPECT_TRUE(connection.connected());
    // Called with false on an open connection, ConnectToDataSnap closes it and returns false.
    EXPECT_FALSE(ConnectToDataSnap(connection, home, tcp(), false)) << "closed when not opened";
    EXPECT_FALSE(connection.connected());
}

TEST_P(ServerMethods, PreparesOneCommandPerMethodAcrossCalls) {
    connection.open();
    TServerMethods1Client proxy(&connection);
    // No command exists before the first call; the same pointer after two calls and prepareCount()
    // of 1 show the command is prepared once and reused, while the server still sees both calls.
    EXPECT_EQ(proxy.preparedCommand("TServerMethods1.FileVersion"), nullptr);
    EXPECT_EQ(proxy.FileVersion("P1", 1), 4);
    const rpc::Command* first = proxy.preparedCommand("TServerMethods1.FileVersion");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(proxy.FileVersion("P1", 0), -1);
    EXPECT_EQ(proxy.preparedCommand("TServerMethods1.FileVersion"), first);
    EXPECT_EQ(first->prepareCount(), 1);
    EXPECT_EQ(first->commandType(), "DataSnap.ServerMethod");
    EXPECT_EQ(server->callCount("TServerMethods1.FileVersion"), 2);
    EXPECT_EQ(proxy.preparedCommand("TServerMethods1.GetFile"), nullptr);
}

TEST_P(ServerMethods, SendsInOutParametersAndReplacesThem) {
    store().putFile("P1", "Mobiel/Attic/CLK.xml", "a");
    store().putFile("P1", "Mobiel/Kitchen/CLK.xml", "k");
    store().setVersion("P1", "mobiel", "Kitchen", 7);
    connection.open();
    TServerMethods1Client proxy(&connection);
    // Naam and Versie are in-out parameters: their current values travel as params 3 and 4 (the
    // sent vector confirms this) and are then replaced by the reply.
    std::string Naam = "previous";
    std::int32_t Versie = 42;
    proxy.GetMobielNaamVersie("P1", 1, Naam, Versie);
    EXPECT_EQ(Naam, "Kitchen");
    EXPECT_EQ(Versie, 7);
    const auto calls = server->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "TServerMethods1.GetMobielNaamVersie");
    const std::vector<rpc::Value> sent = {std::string("P1"), std::int32_t{1},
                                          std::string("previous"), std::int32_t{42}};
    EXPECT_EQ(calls[0].params, sent);
    // The fake records which transport carried each call, so http is true only in the Http
    // instance.
    EXPECT_EQ(calls[0].http, !tcp());

    // The single in-out parameter is sent as 3 and overwritten by the reply with 0.
    Versie = 3;
    proxy.GetServerDataNaamVersie("P1", 0, Versie);
    EXPECT_EQ(server->calls().back().params.back(), rpc::Value{std::int32_t{3}});
    EXPECT_EQ(Versie, 0);
}

// A stream that reports its destruction.
class WatchedStream : public rpc::MemoryStream {
public:
    // destroyed_ refers to a caller's flag, so that flag must outlive the stream.
    WatchedStream(std::string bytes, bool& destroyed)
        : rpc::MemoryStream(std::move(bytes)), destroyed_(destroyed) {}
    ~WatchedStream() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

TEST_P(ServerMethods, MovesStreamsBothWaysByteForByte) {
    std::string bytes;
    // 300000 bytes of a (i * 31) & 0xFF pattern check that nothing is lost or reordered in a large
    // transfer.
    for (int i = 0; i < 300000; ++i) {
        bytes += static_cast<char>((i * 31) & 0xFF);
    }
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    bool destroyed = false;
    // An owned handle passes the stream to the call, which destroys it; a borrowed handle leaves
    // kept with the caller.
    proxy.PutFile("P1", 2,
                  rpc::StreamHandle::owned(std::make_unique<WatchedStream>(bytes, destroyed)));
    EXPECT_TRUE(destroyed) << "a stream handed over is freed by the call";

    rpc::MemoryStream kept(bytes);
    proxy.PutFile("P1", 3, rpc::StreamHandle::borrowed(kept));

    rpc::StreamHandle back = proxy.GetFile("P1", 2);
    ASSERT_TRUE(back);
    // With instance owner false, the returned handle owns its stream and frees it when the handle
    // goes.
    EXPECT_TRUE(back.owns()) << "instance owner false: the caller frees the stream";
    EXPECT_EQ(static_cast<rpc::MemoryStream&>(*back).data(), bytes);
    EXPECT_EQ(proxy.FileVersion("P1", 3), 1);
}

TEST_P(ServerMethods, StreamsStayWithTheProxyWhenItIsTheInstanceOwner) {
    connection.open();
    TServerMethods1Client proxy(&connection);
    rpc::StreamHandle stream = proxy.GetFile("P1", 1);
    ASSERT_TRUE(stream);
    // With the proxy as instance owner, the handle does not own the stream; the proxy keeps it.
    EXPECT_FALSE(stream.owns());
    EXPECT_EQ(static_cast<rpc::MemoryStream&>(*stream).data(), "<members/>");
}

TEST_P(ServerMethods, NoStreamComesBackAsAnEmptyHandle) {
    connection.open();
    TServerMethods1Client proxy(&connection, false);
    // A missing stream comes back as a handle that tests false, not as an empty stream.
    EXPECT_FALSE(proxy.GetFile("P1", 0));
    EXPECT_FALSE(proxy.GetFileServerData("P1", 1));
}

TEST_P(ServerMethods, AServerErrorNamesTheCallAndKeepsTheServersText) {
    // The injected failure makes the fake answer GetMobiel with this error text.
    server->addFailure(Failure::error("TServerMethods1.GetMobiel", "disk full"));
    connection.open();
    TServerMethods1Client proxy(&connection);
    try {
        proxy.GetMobiel("P1");
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), Kind::Server);
        EXPECT_EQ(e.call(), "TServerMethods1.GetMobiel");
        EXPECT_THAT(e.what(), HasSubstr("TServerMethods1.GetMobiel failed"));
        EXPECT_THAT(e.what(), HasSubstr("disk full"));
    }
    // A server error leaves the link usable, and the next GetMobiel gets the fake's value of 0.
    EXPECT_EQ(proxy.GetMobiel("P1"), 0) << "the connection still serves the next call";
}

TEST_P(ServerMethods, AMethodTheServerDoesNotHaveFails) {
    connection.open();
    // The Command is driven directly, without the proxy, so the server gets a method name it does
    // not know.
    rpc::Command command(connection);
    command.setCommandType("DataSnap.ServerMethod");
    command.setText("TServerMethods1.Reformat");
    command.prepare({});
    try {
        command.execute();
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        // An unknown method is reported as a Server error, not a Protocol one.
        EXPECT_EQ(e.kind(), Kind::Server);
        EXPECT_THAT(e.what(), HasSubstr("TServerMethods1.Reformat"));
    }
}

// FileVersion's int32 result is expected at position 2, after null slots for its two inputs; each
// raw reply breaks that shape in one way and must fail as a Protocol error with the reason in its
// text.
TEST_P(ServerMethods, RepliesThatDoNotFitTheCallAreRefused) {
    struct Case {
        const char* reply;
        const char* why;
    };
    const Case cases[] = {
        {R"({"result":[null,null]})", "no value at position 2"},
        {R"({"result":[null,null,{"text":"4"}]})", "text at position 2 where int32"},
        {R"({"result":[null,null,{"stream":null}]})", "stream at position 2 where int32"},
        {"garbage", "invalid reply"},
    };
    connection.open();
    TServerMethods1Client proxy(&connection);
    for (const auto& c : cases) {
        // Clearing first leaves just one raw reply queued for each case.
        server->clearFailures();
        server->addFailure(Failure::raw("TServerMethods1.FileVersion", c.reply));
        try {
            proxy.FileVersion("P1", 1);
            ADD_FAILURE() << "accepted " << c.reply;
        } catch (const rpc::RpcError& e) {
            EXPECT_EQ(e.kind(), Kind::Protocol) << c.reply;
            EXPECT_THAT(e.what(), HasSubstr(c.why));
        }
    }
}

TEST_P(ServerMethods, ACallWithoutAReplyEndsAtTheTimeLimit) {
    // The time limit is set before open, and the message quotes it: "300 ms".
    connection.settings().callTimeout = std::chrono::milliseconds(300);
    server->addFailure(Failure::of(Mode::Hang, "TServerMethods1.GetTouch"));
    connection.open();
    TServerMethods1Client proxy(&connection);
    try {
        proxy.GetTouch("P1");
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), Kind::Timeout);
        EXPECT_THAT(e.what(),
                    HasSubstr("TServerMethods1.GetTouch failed: no whole reply within 300 ms"));
    }
}

TEST_P(ServerMethods, AReplyCutOffMidwayFails) {
    // Drop makes the fake cut the reply off partway.
    server->addFailure(Failure::of(Mode::Drop, "TServerMethods1.GetFile"));
    connection.open();
    TServerMethods1Client proxy(&connection);
    try {
        proxy.GetFile("P1", 1);
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), Kind::Transport);
        EXPECT_THAT(e.what(), HasSubstr("TServerMethods1.GetFile failed"));
    }
    // On tcp/ip the stream position after a cut-off reply is unknown, so the link is closed and
    // later calls fail; http is not checked here.
    if (tcp()) {
        EXPECT_FALSE(connection.connected()) << "a tcp/ip link out of step is closed";
        EXPECT_THROW(proxy.FileVersion("P1", 1), rpc::RpcError);
    }
}

// The connection is never opened, so the call fails before anything is sent, and the fake records
// no call.
TEST_P(ServerMethods, AClosedConnectionCarriesNoCall) {
    TServerMethods1Client proxy(&connection);
    try {
        proxy.GetProjects();
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), Kind::NotConnected);
        EXPECT_EQ(e.call(), "TServerMethods1.GetProjects");
    }
    EXPECT_TRUE(server->calls().empty());
}

TEST_P(ServerMethods, AServerThatHangsUpAtOnceFailsTheCall) {
    server->setRefuseConnections(true);
    // The system accepts the link before the server gets to hang up, so opening succeeds.
    connection.open();
    TServerMethods1Client proxy(&connection);
    try {
        proxy.GetProjects();
        FAIL() << "no error";
    } catch (const rpc::RpcError& e) {
        EXPECT_EQ(e.kind(), Kind::Transport);
    }
}

// Each TEST_P runs once per transport, and viaName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(BothTransports, ServerMethods, ::testing::Values(Via::Tcp, Via::Http),
                         viaName);

} // namespace
} // namespace zd::test
