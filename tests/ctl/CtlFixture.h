#pragma once

// Simulated players on loopback addresses of the test's own, sharing one control port and one
// status page port as the profile requires, each with a unicast SSDP responder; and
// zonedeck-ctl commands run in-process against them.

#include "control/RequestCatalogue.h"
#include "ctl/CtlArguments.h"
#include "ctl/CtlRunner.h"
#include "tools/player-sim/Player.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zd::ctl::test {

struct SimPlayer {
    std::string address;
    std::string name;
    std::string mac;
};

class CtlTest : public ::testing::Test {
protected:
    // Starts `players` (the first picks free ports, the others share them).
    void startPlayers(const std::vector<SimPlayer>& players) {
        setup_.profile.ssdpTargets.clear();
        for (const SimPlayer& p : players) {
            sim::PlayerConfig c;
            c.address = p.address;
            c.name = p.name;
            c.mac = p.mac;
            c.ssdpAddress = p.address;
            c.ssdpPort = 0;
            c.controlPort = players_.empty() ? 0 : players_.front()->controlPort();
            c.httpPort = players_.empty() ? 0 : players_.front()->httpPort();
            auto player = std::make_unique<sim::Player>(c);
            ASSERT_TRUE(player->start()) << player->errorString().toStdString();
            setup_.profile.ssdpTargets.push_back({p.address, player->ssdpPort()});
            players_.push_back(std::move(player));
        }
        setup_.profile.controlPort = players_.front()->controlPort();
        setup_.profile.statusPagePort = players_.front()->httpPort();
        setup_.profile.vendorIconHost = "127.0.0.1:9"; // never fetched
    }

    void SetUp() override {
        setup_.limits.answerMs = 2000;
        setup_.limits.connectMs = 2000;
    }

    sim::Player& player(int i) { return *players_.at(static_cast<std::size_t>(i)); }

    // Runs the command line `words` (without program name); --wait defaults to 0.5 s here.
    RunResult run(std::vector<std::string> words) {
        words.insert(words.begin(), {"--wait", "0.5"});
        const ParseResult parsed = parseArguments(words);
        EXPECT_TRUE(parsed.arguments) << parsed.error;
        if (!parsed.arguments) {
            return {2, {}, {}};
        }
        return runCommand(*parsed.arguments, setup_);
    }

    static QJsonObject json(const RunResult& r) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
        EXPECT_TRUE(r.out.endsWith(QLatin1Char('\n')) && r.out.count(QLatin1Char('\n')) == 1)
            << "one JSON object on one line: " << r.out.toStdString();
        return doc.object();
    }

    // The request lines `i` received, as text, each checked to have ended with CR LF.
    std::vector<std::string> lines(int i) {
        std::vector<std::string> out;
        for (const sim::RecordedRequest& r : player(i).requests()) {
            EXPECT_TRUE(r.crlf) << r.line.toStdString();
            out.push_back(r.line.toStdString());
        }
        return out;
    }
    // The control connection each request of player `i` came on.
    std::vector<int> connections(int i) {
        std::vector<int> out;
        for (const sim::RecordedRequest& r : player(i).requests()) {
            out.push_back(r.connection);
        }
        return out;
    }

    RunSetup setup_;
    std::vector<std::unique_ptr<sim::Player>> players_;
};

} // namespace zd::ctl::test
