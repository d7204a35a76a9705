/*
 * Tests the number-to-file-name lookups of uFileNames and CopyServerStream. kSets lists every name
 * of each set in order; one test checks that each index maps to its exact name, another that
 * indexes outside a set give the empty string. PieceSource and CountingSink implement rpc::Stream
 * around the copy. PieceSource hands out a fixed byte string in bounded pieces, records each size
 * asked for and throws once a given position is reached. CountingSink appends everything written
 * to it and counts the calls. pattern() fills a buffer with varying bytes, so a dropped, repeated
 * or moved block shows up in the comparison.
 */
#include "projectserver/uFileNames.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace zd {
namespace {

struct LookupCase {
    // The lookup under test, called with each index of its set.
    std::string (*lookup)(int);
    const char* set;
    std::vector<const char*> names; // every number of the set, in order
};

// The names are the interface with the server and with the module's table files: letter case
// included.
const LookupCase kSets[] = {
    {&GetProjectFileName,
     "project",
     {"ProjSett.ini",   "Members.xml",    "PIR.xml",         "CHM8.xml",         "FDR1.xml",
      "HUE.xml",        "SNG.xml",        "HTD.xml",         "EXTMSG.xml",       "VSN.xml",
      "PSH.xml",        "InOld.xml",      "PAD.xml",         "PHO.xml",          "OldDim.xml",
      "OldLogic.xml",   "OldRC5.xml",     "SWC.xml",         "CLK.xml",          "FLG.xml",
      "CLS.xml",        "ANM.xml",        "MTAct.xml",       "MTAddMembers.xml", "MTBut.xml",
      "MTCommAct.xml",  "MTCommBut.xml",  "MTNav.xml",       "MTReact.xml",      "MTSettings.xml",
      "MTSpeedAct.xml", "MTSpeedBut.xml", "NuVoPlayers.xml", "NuvoFavorites.xml"}},
    {&GetMobielFileName,
     "mobile",
     {"Members.xml", "CLK.xml", "iPhoneAct.xml", "iPhoneBut.xml", "iPhoneNav.xml",
      "iPhoneSettings.xml"}},
    {&GetTouchFileName,
     "touch",
     {"ProjSett.ini", "Members.xml", "CLK.xml", "CLS.xml", "HUE.xml", "MTAct.xml",
      "MTAddMembers.xml", "MTBut.xml", "MTCommAct.xml", "MTCommBut.xml", "MTNav.xml", "MTReact.xml",
      "MTSettings.xml", "MTSpeedAct.xml", "MTSpeedBut.xml", "MTSpeedButtons.xml"}},
    {&GetServerDataFileName, "server data", {"WOLAct.xml", "React.xml"}},
};

TEST(FileNames, EveryNumberOfEverySetHasItsExactName) {
    for (const auto& s : kSets) {
        for (std::size_t i = 0; i < s.names.size(); ++i) {
            EXPECT_EQ(s.lookup(static_cast<int>(i)), s.names[i]) << s.set << " " << i;
        }
    }
}

TEST(FileNames, NumbersOutsideASetGiveTheEmptyText) {
    for (const auto& s : kSets) {
        const int size = static_cast<int>(s.names.size());
        // -2147483647 - 1 writes INT_MIN without overflowing the literal; with INT_MAX it checks
        // that the extremes give the empty text like any other index outside.
        for (const int outside : {-1, size, size + 1, -2147483647 - 1, 2147483647}) {
            EXPECT_EQ(s.lookup(outside), "") << s.set << " " << outside;
        }
    }
}

TEST(FileNames, EdgesThatAreEasyToGetWrong) {
    EXPECT_EQ(GetMobielFileName(0), "Members.xml") << "the mobile set has no .ini";
    EXPECT_EQ(GetTouchFileName(15), "MTSpeedButtons.xml");
    EXPECT_EQ(GetProjectFileName(31), "MTSpeedBut.xml");
    EXPECT_EQ(GetProjectFileName(32), "NuVoPlayers.xml");
    EXPECT_EQ(GetProjectFileName(33), "NuvoFavorites.xml");
}

// A source that hands out its bytes in pieces of at most `piece` and counts the reads.
class PieceSource : public rpc::Stream {
public:
    // failAfter defaults to SIZE_MAX, so the source fails only when a test sets a smaller
    // position.
    PieceSource(std::string bytes, std::size_t piece, std::size_t failAfter = SIZE_MAX)
        : bytes_(std::move(bytes)), piece_(piece), failAfter_(failAfter) {}

    std::size_t read(char* buffer, std::size_t size) override {
        ++reads;
        asked.push_back(size);
        // Checked before copying: once pos_ has reached failAfter_, every further read throws.
        // With pieces of 1000 and failAfter 3000, the fourth read throws after 3000 bytes have
        // arrived.
        if (pos_ >= failAfter_) {
            throw std::runtime_error("connection reset");
        }
        // The smallest of the size asked for, the piece size and what is left; at the end this is
        // 0, which tells the copy the source is done.
        const std::size_t n = std::min({size, piece_, bytes_.size() - pos_});
        std::copy_n(bytes_.data() + pos_, n, buffer);
        pos_ += n;
        return n;
    }
    void write(const char*, std::size_t) override { throw std::logic_error("read only"); }

    int reads = 0;
    std::vector<std::size_t> asked;

private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t failAfter_;
    std::size_t pos_ = 0;
};

// A destination that counts its writes.
class CountingSink : public rpc::Stream {
public:
    std::size_t read(char*, std::size_t) override { return 0; }
    void write(const char* data, std::size_t size) override {
        ++writes;
        bytes.append(data, size);
    }
    int writes = 0;
    std::string bytes;
};

std::string pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return s;
}

TEST(CopyServerStream, CopiesWholeSourcesInBlocksOf32768) {
    struct Case {
        std::size_t size;
        int reads; // the last read is the empty one that ends the copy
    };
    // E.g. 40000 bytes: reads of 32768 and 7232, then an empty read, 3 in all; 65536 is two full
    // reads plus the empty one; 0 bytes takes the empty read alone.
    for (const Case c : {Case{0, 1}, Case{40000, 3}, Case{65536, 3}, Case{32767, 2}}) {
        PieceSource source(pattern(c.size), SIZE_MAX);
        CountingSink sink;
        CopyServerStream(source, sink);
        EXPECT_EQ(sink.bytes, pattern(c.size)) << c.size;
        EXPECT_EQ(source.reads, c.reads) << c.size;
        for (const auto asked : source.asked) {
            EXPECT_EQ(asked, 32768u);
        }
        // At most one write, and none for an empty source.
        EXPECT_LE(sink.writes, 1) << "the destination is written in one piece";
    }
}

TEST(CopyServerStream, ShortReadsBeforeTheEndDoNotStopTheCopy) {
    PieceSource source(pattern(40000), 1000);
    CountingSink sink;
    CopyServerStream(source, sink);
    EXPECT_EQ(sink.bytes.size(), 40000u);
    EXPECT_EQ(sink.bytes, pattern(40000));
    // Pieces of 1000 make 40 reads for 40000 bytes; the 41st returns 0.
    EXPECT_EQ(source.reads, 41);
}

TEST(CopyServerStream, AReadErrorStillWritesWhatArrivedThenPassesTheErrorOn) {
    PieceSource source(pattern(5000), 1000, 3000);
    CountingSink sink;
    EXPECT_THROW(CopyServerStream(source, sink), std::runtime_error);
    // The three reads that worked brought 3000 bytes, and they reach the sink even though the
    // fourth read threw.
    EXPECT_EQ(sink.bytes, pattern(3000));
}

TEST(CopyServerStream, WritesAtTheDestinationsPosition) {
    rpc::MemoryStream source("XY");
    rpc::MemoryStream destination("abcd");
    destination.seek(1);
    CopyServerStream(source, destination);
    // The copy starts at position 1 and overwrites b and c rather than inserting, leaving the
    // position just past the written bytes.
    EXPECT_EQ(destination.data(), "aXYd");
    EXPECT_EQ(destination.position(), 3u);
}

} // namespace
} // namespace zd
