// Players set by hand in [Players] of "mrvNuvo.ini": the form of an address, and the section
// read and changed without disturbing the rest of the file.

#include "discovery/ManualPlayers.h"

#include "platform/fs/AtomicFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using zd::ManualPlayers;

namespace {

std::vector<std::string> addresses(const ManualPlayers& players) {
    return players.addresses();
}

} // namespace

// Accepted inputs come back with surrounding whitespace removed. A refusal is checked by finding
// the expected text anywhere in the message, so only that part has to match.
TEST(ManualPlayers, TheFormOfAnAddressIsCheckedWithAClearMessage) {
    struct Case {
        const char* input;
        const char* address; // nullptr: refused
        const char* message; // part of the message when refused
    };
    // A 64-character label in front of ".local" must be refused as a name.
    const std::string longLabel(64, 'a');
    const std::string longLabelName = longLabel + ".local";
    const std::vector<Case> cases = {
        {"192.168.1.40", "192.168.1.40", ""},
        {"  192.168.1.40\t", "192.168.1.40", ""},
        {"127.0.0.5", "127.0.0.5", ""},
        {"keuken.local", "keuken.local", ""},
        {"Keuken", "Keuken", ""},
        {"nuvo-1.home.arpa", "nuvo-1.home.arpa", ""},
        {"", nullptr, "Geef het IP-adres of de naam van de player in."},
        {"   ", nullptr, "Geef het IP-adres of de naam van de player in."},
        {"192.168.1", nullptr, "\"192.168.1\" is geen geldig IP-adres"},
        {"300.1.1.1", nullptr, "is geen geldig IP-adres"},
        {"192.168.01.4", nullptr, "is geen geldig IP-adres"},
        {"0.0.0.0", nullptr, "\"0.0.0.0\" kan geen adres van een player zijn."},
        {"239.255.255.250", nullptr, "kan geen adres van een player zijn."},
        {"255.255.255.255", nullptr, "kan geen adres van een player zijn."},
        {"http://192.168.1.40", nullptr, "zonder http:// en zonder poort."},
        {"192.168.1.40:80", nullptr, "zonder http:// en zonder poort."},
        {"keuken.local/home.fcgi", nullptr, "zonder http:// en zonder poort."},
        {"keuken kamer", nullptr, "is geen geldig IP-adres of geldige naam"},
        {"-keuken", nullptr, "is geen geldig IP-adres of geldige naam"},
        {"keu_ken", nullptr, "is geen geldig IP-adres of geldige naam"},
        {"keuken..local", nullptr, "is geen geldig IP-adres of geldige naam"},
        {"keuken.", nullptr, "is geen geldig IP-adres of geldige naam"},
        {"k\xC3\xA9uken", nullptr, "is geen geldig IP-adres of geldige naam"},
        {longLabelName.c_str(), nullptr, "is geen geldig IP-adres of geldige naam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const zd::PlayerAddressCheck check = zd::checkPlayerAddress(c.input);
        // ok must hold exactly when the case expects an address.
        EXPECT_EQ(check.ok, c.address != nullptr);
        if (c.address) {
            EXPECT_EQ(check.address, c.address);
            EXPECT_TRUE(check.message.empty());
        } else {
            EXPECT_NE(check.message.find(c.message), std::string::npos) << check.message;
        }
    }
}

// The file has CRLF lines, a comment in [Players] and sections on both sides. Additions go after
// the last entry of [Players], before its blank line, in the file's CRLF style, with the next free
// PlayerN key.
TEST(ManualPlayers, AddAndRemoveKeepTheRestOfTheFile) {
    TempDir dir;
    const auto file = dir / "mrvNuvo.ini";
    const std::string original = "; Zonedeck\r\n[AutoRefresh]\r\nTimer=45\r\n\r\n"
                                 "[Players]\r\n; the attic\r\nPlayer1=10.0.0.7\r\n\r\n"
                                 "[Servers]\r\nIconHost=icons.example.com\r\n";
    dir.write("mrvNuvo.ini", original);
    const ManualPlayers players(file);

    const zd::ManualPlayerChange added = players.add(" 192.168.1.40 ");
    ASSERT_TRUE(added.ok) << added.message;
    EXPECT_EQ(added.key, "Player2");
    ASSERT_TRUE(players.add("Keuken.local").ok);
    const std::string withThree = "; Zonedeck\r\n[AutoRefresh]\r\nTimer=45\r\n\r\n"
                                  "[Players]\r\n; the attic\r\nPlayer1=10.0.0.7\r\n"
                                  "Player2=192.168.1.40\r\nPlayer3=Keuken.local\r\n\r\n"
                                  "[Servers]\r\nIconHost=icons.example.com\r\n";
    EXPECT_EQ(zd::readWholeFile(file), withThree);
    EXPECT_EQ(addresses(players),
              (std::vector<std::string>{"10.0.0.7", "192.168.1.40", "Keuken.local"}));

    // Refusals write nothing.
    for (const char* again : {"192.168.1.40", "keuken.LOCAL", "192.168.1", ""}) {
        SCOPED_TRACE(again);
        const zd::ManualPlayerChange refused = players.add(again);
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.message.empty());
        EXPECT_EQ(zd::readWholeFile(file), withThree);
    }
    EXPECT_NE(players.add("192.168.1.40").message.find("staat al in de lijst"), std::string::npos);

    // Removal matches the name regardless of case and reports the key it took away.
    const zd::ManualPlayerChange removed = players.remove("keuken.local");
    ASSERT_TRUE(removed.ok) << removed.message;
    EXPECT_EQ(removed.key, "Player3");
    const zd::ManualPlayerChange missing = players.remove("10.9.9.9");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("staat niet in de lijst"), std::string::npos);

    // The first free key is used again.
    ASSERT_TRUE(players.remove("10.0.0.7").ok);
    EXPECT_EQ(players.add("10.0.0.8").key, "Player1");
    EXPECT_EQ(zd::readWholeFile(file),
              "; Zonedeck\r\n[AutoRefresh]\r\nTimer=45\r\n\r\n"
              "[Players]\r\n; the attic\r\nPlayer2=192.168.1.40\r\nPlayer1=10.0.0.8\r\n\r\n"
              "[Servers]\r\nIconHost=icons.example.com\r\n");
    EXPECT_EQ(addresses(players), (std::vector<std::string>{"192.168.1.40", "10.0.0.8"}));
}

// The lowercase section name is still read. An invalid value, a repeated address (the first one
// wins), an empty value and an entry in another section are skipped. A key not named PlayerN is
// kept, with the quotes removed from its value.
TEST(ManualPlayers, ReadingSkipsWhatIsNoPlayerAddress) {
    TempDir dir;
    dir.write("mrvNuvo.ini", "[players]\nPlayer1=10.0.0.5\nPlayer2=not an address\n"
                             "Player3=10.0.0.5\nKeuken=\"keuken.local\"\nPlayer4=\n"
                             "[Other]\nPlayer5=10.0.0.6\n");
    const ManualPlayers players(dir / "mrvNuvo.ini");
    const auto list = players.list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].key, "Player1");
    EXPECT_EQ(list[0].address, "10.0.0.5");
    EXPECT_EQ(list[1].key, "Keuken");
    EXPECT_EQ(list[1].address, "keuken.local");
    // A missing file gives an empty list.
    EXPECT_TRUE(ManualPlayers(dir / "missing.ini").list().empty());
}

// A missing file is created holding only the section and the entry, with LF line endings.
TEST(ManualPlayers, AMissingFileIsCreatedAnUnusableOneIsLeftAlone) {
    TempDir dir;
    const ManualPlayers fresh(dir / "mrvNuvo.ini");
    ASSERT_TRUE(fresh.add("10.0.0.5").ok);
    EXPECT_EQ(zd::readWholeFile(dir / "mrvNuvo.ini"), "[Players]\nPlayer1=10.0.0.5\n");

    // Something that cannot be read as the settings file is never replaced by one.
    std::filesystem::create_directory(dir / "folder.ini");
    const zd::ManualPlayerChange unreadable = ManualPlayers(dir / "folder.ini").add("10.0.0.5");
    EXPECT_FALSE(unreadable.ok);
    EXPECT_NE(unreadable.message.find("kan niet gelezen worden"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));

    // A path under /proc cannot be written, which gives the "kan niet bewaard worden" message.
    const zd::ManualPlayerChange unwritable =
        ManualPlayers("/proc/zd-no-such-folder/mrvNuvo.ini").add("10.0.0.5");
    EXPECT_FALSE(unwritable.ok);
    EXPECT_NE(unwritable.message.find("kan niet bewaard worden"), std::string::npos);
}
