/*
 * Tests the line framer, the answer router and the reader that joins them. ControlLineFramer takes
 * bytes through append and returns one line per readLine, dropping the LF and a CR right before
 * it, limiting lines to kMaxLineChars characters and discarding an oversized line up to its LF.
 * routeAnswer picks handlers by searching the raw line for "id" markers and sets the channel in
 * ControlState. dispatchAnswer also stores lines and queues channels to close, calling its
 * callback once per handler. AnswerReader buffers received bytes and routes one line per
 * readAnswer call, reporting NoLine, Routed, ErrorDropped or ReadFailed.
 */
#include "control/AnswerReader.h"

#include "control/ControlLineFramer.h"
#include "control/RequestCatalogue.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zd {
namespace {

using Status = ControlLineFramer::Status;

// Reads until NoLine, keeping TooLong results along with lines.
std::vector<ControlLineFramer::Read> drain(ControlLineFramer& framer) {
    std::vector<ControlLineFramer::Read> reads;
    for (auto r = framer.readLine(); r.status != Status::NoLine; r = framer.readLine()) {
        reads.push_back(std::move(r));
    }
    return reads;
}

TEST(ControlLineFramer, PartialLineWaitsForTheRest) {
    ControlLineFramer framer;
    // No LF has arrived, so nothing can be read yet, but the bytes are held.
    framer.append(R"({"id":"in)");
    EXPECT_TRUE(framer.hasInput());
    EXPECT_EQ(framer.readLine().status, Status::NoLine);
    // A CR alone does not end a line; only the LF that follows does, and then the CR before it is
    // dropped.
    framer.append("fo\"}\r");
    EXPECT_EQ(framer.readLine().status, Status::NoLine);
    framer.append("\n");
    const auto read = framer.readLine();
    EXPECT_EQ(read.status, Status::Line);
    EXPECT_EQ(read.line, R"({"id":"info"})");
    EXPECT_FALSE(framer.hasInput());
}

TEST(ControlLineFramer, SeveralLinesInOneReadComeOutOneByOne) {
    ControlLineFramer framer;
    // Traced: "a\n" gives a, "b\r\n" gives b, "\n" gives an empty line, and "c\rd\n" gives c\rd.
    framer.append("a\nb\r\n\nc\rd\n");
    const auto reads = drain(framer);
    ASSERT_EQ(reads.size(), 4U);
    EXPECT_EQ(reads[0].line, "a");
    EXPECT_EQ(reads[1].line, "b");
    EXPECT_EQ(reads[2].line, "");
    EXPECT_EQ(reads[3].line, "c\rd"); // only a CR right before the LF goes
}

TEST(ControlLineFramer, BytesPassThroughUnchanged) {
    ControlLineFramer framer;
    // A valid two-byte sequence and two invalid bytes both come back exactly as sent.
    const std::string line = "{\"title\":\"Caf\xC3\xA9 \xFF\x80\"}";
    framer.append(line + "\n");
    EXPECT_EQ(framer.readLine().line, line);
}

TEST(ControlLineFramer, LineAtTheLimitIsReadAndOneMoreCharacterIsTooLong) {
    ControlLineFramer framer;
    const std::string atLimit(ControlLineFramer::kMaxLineChars, 'x');
    framer.append(atLimit + "\n");
    auto read = framer.readLine();
    EXPECT_EQ(read.status, Status::Line);
    EXPECT_EQ(read.line.size(), atLimit.size());

    // One character over the limit is TooLong, and the line after its LF is still read normally.
    framer.append(atLimit + "y\nnext\n");
    EXPECT_EQ(framer.readLine().status, Status::TooLong);
    read = framer.readLine();
    EXPECT_EQ(read.status, Status::Line);
    EXPECT_EQ(read.line, "next");
}

TEST(ControlLineFramer, LimitCountsCharactersNotBytes) {
    ControlLineFramer framer;
    std::string accented;
    // kMaxLineChars two-byte characters make twice that many bytes, yet the line is accepted.
    for (std::size_t i = 0; i < ControlLineFramer::kMaxLineChars; ++i) {
        accented += "\xC3\xA9";
    }
    framer.append(accented + "\n");
    EXPECT_EQ(framer.readLine().status, Status::Line);
    // Invalid bytes count one each, so they cannot make a line grow without bound.
    framer.append(std::string(ControlLineFramer::kMaxLineChars + 1, '\x80') + "\n");
    EXPECT_EQ(framer.readLine().status, Status::TooLong);
}

TEST(ControlLineFramer, OversizedLineArrivingInPiecesIsReportedOnceAndDiscardedToItsLineFeed) {
    ControlLineFramer framer;
    // Ten pieces of 30000 characters with no LF exceed the limit before any line end arrives.
    const std::string piece(30000, 'x');
    for (int i = 0; i < 10; ++i) {
        framer.append(piece);
    }
    EXPECT_EQ(framer.readLine().status, Status::TooLong);
    EXPECT_EQ(framer.readLine().status, Status::NoLine);
    EXPECT_FALSE(framer.hasInput()); // nothing of the oversized line is kept
    // Text up to "tail\n" still belongs to the discarded line, so only "after" comes out.
    framer.append(piece + "tail\nafter\n");
    const auto reads = drain(framer);
    ASSERT_EQ(reads.size(), 1U);
    EXPECT_EQ(reads[0].line, "after");
}

TEST(ControlLineFramer, ClearForgetsEverything) {
    ControlLineFramer framer;
    // Both the complete line "a" and the partial "bc" are dropped.
    framer.append("a\nbc");
    framer.clear();
    EXPECT_FALSE(framer.hasInput());
    framer.append("d\n");
    EXPECT_EQ(framer.readLine().line, "d");
}

// A library answer on channel ch12, used by several tests below.
const std::string kLibraryAnswer =
    R"({"id":"req-Library","channel":"ch12","result":{"item":{"title":"Artists"},"count":1,"items":[{"title":"A"}]}})";

TEST(AnswerRouter, Routing) {
    using H = AnswerHandler;
    struct Case {
        const char* name;
        std::string line;
        bool dropped;
        std::vector<H> handlers;
    };
    // Markers of the form "id":"name" are found anywhere in the line, even nested, must have no
    // blanks around the colon, and do not count at the first character. Handlers always come in
    // check order, not in the order they appear. The text "error" anywhere, even inside a title,
    // drops the line with no handlers.
    const Case cases[] = {
        {"info", R"({"id":"info","result":{}})", false, {H::ShowNowPlaying}},
        {"volume", R"({"id":"volume","result":{}})", false, {H::ShowVolume}},
        {"top level", R"({"id":"req-TopLevel","result":{}})", false, {H::LoadTopLevel}},
        {"library", kLibraryAnswer, false, {H::LoadLibraryLevel}},
        {"play", R"({"id":"req-LibPlay","result":{}})", false, {H::OnLibPlayResult}},
        {"info and volume run in check order",
         R"({"id":"volume","x":{"id":"info"}})",
         false,
         {H::ShowNowPlaying, H::ShowVolume}},
        {"all five",
         R"({"id":"req-LibPlay""id":"req-Library""id":"req-TopLevel""id":"volume""id":"info"})",
         false,
         {H::ShowNowPlaying, H::ShowVolume, H::LoadTopLevel, H::LoadLibraryLevel,
          H::OnLibPlayResult}},
        {"req-close matches nothing", R"({"id":"req-close12","result":{}})", false, {}},
        {"req-Vol matches nothing", R"({"id":"req-Vol","result":{}})", false, {}},
        {"blanks around the colon match nothing", R"({"id" : "info"})", false, {}},
        {"id at the very first character does not count", R"("id":"info")", false, {}},
        {"error in a title drops the line",
         R"({"id":"info","result":{"title":"The "error" tapes"}})",
         true,
         {}},
        {"error answer", R"({"id":"req-LibPlay","error":{"code":1}})", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh state, so no case sees another's channel.
        ControlState state;
        const auto route = routeAnswer(c.line, state);
        EXPECT_EQ(route.errorDropped, c.dropped);
        EXPECT_EQ(route.handlers, c.handlers);
    }
}

TEST(AnswerRouter, ChannelCapture) {
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    // The channel is set only when a result marker follows the channel marker: a result marker
    // first gives an empty value, a missing marker or one at the first character keeps the old
    // value, and an error in the line does not stop the capture.
    const Case cases[] = {
        {"channel 12", kLibraryAnswer, "12"},
        {"result marker first gives empty", R"({"x","result":1,"channel":"ch7"})", ""},
        {"no result marker keeps the value", R"({"channel":"ch7"})", "old"},
        {"no channel marker keeps the value", R"({"id":"req-Library","result":{}})", "old"},
        {"channel marker at the first character does not count", R"("channel":"ch7","result":{})",
         "old"},
        {"an error line still sets the channel", R"({"channel":"ch9","result":{},"error":1})", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlState state;
        // Seeded so that a value left alone can be told apart from one set to empty.
        state.ChannelNr = "old";
        (void)routeAnswer(c.line, state);
        EXPECT_EQ(state.ChannelNr, c.expected);
    }
}

TEST(AnswerRouter, BrowseAnswerQueuesItsChannelAndStoresTheLine) {
    ControlState state;
    std::vector<AnswerHandler> ran;
    // dispatchAnswer returns true for this answer, runs the library handler once, takes channel
    // 12, queues it for closing and keeps the whole line as TopLevelString.
    EXPECT_TRUE(dispatchAnswer(kLibraryAnswer, state, [&](AnswerHandler h) { ran.push_back(h); }));
    EXPECT_EQ(ran, std::vector<AnswerHandler>{AnswerHandler::LoadLibraryLevel});
    EXPECT_EQ(state.ChannelNr, "12");
    EXPECT_EQ(state.ClosingChannels, std::vector<std::string>{"12"});
    EXPECT_EQ(state.TopLevelString, kLibraryAnswer);

    // A browse answer without channel marker queues the previous channel again.
    const std::string noChannel = R"({"id":"req-TopLevel","result":{}})";
    // With no channel marker, ChannelNr is still "12" from before, so the same channel is queued a
    // second time, and the new line replaces TopLevelString.
    dispatchAnswer(noChannel, state, [](AnswerHandler) {});
    EXPECT_EQ(state.ClosingChannels, (std::vector<std::string>{"12", "12"}));
    EXPECT_EQ(state.TopLevelString, noChannel);
}

TEST(AnswerRouter, EachHandlerSeesTheStateOfItsOwnTurn) {
    // A line carrying both browse ids: the top-level parser closes the queued channel before
    // the library check queues it again, so each parser closes it once.
    const std::string line =
        R"({"id":"req-TopLevel","channel":"ch5","result":{"id":"req-Library"}})";
    ControlState state;
    std::vector<std::string> sent;
    // The callback takes the queued channels on each browse handler; the expected two closes show
    // that dispatch queues the channel again between the top-level and library turns.
    dispatchAnswer(line, state, [&](AnswerHandler h) {
        if (h == AnswerHandler::LoadTopLevel || h == AnswerHandler::LoadLibraryLevel) {
            for (auto& request :
                 RequestCatalogue::takeCloseChannelRequests(state.ClosingChannels)) {
                sent.push_back(std::move(request));
            }
        }
    });
    EXPECT_EQ(sent, (std::vector<std::string>{RequestCatalogue::CloseChannel("5"),
                                              RequestCatalogue::CloseChannel("5")}));
}

TEST(AnswerRouter, InfoAndVolumeStoreTheirLines) {
    ControlState state;
    const std::string line = R"({"id":"info","x":{"id":"volume"}})";
    // Each of the two lines is stored whole in its own field, and neither queues a channel to
    // close.
    dispatchAnswer(line, state, [](AnswerHandler) {});
    EXPECT_EQ(state.NowPlOriginal, line);
    EXPECT_EQ(state.VolumeOriginal, line);
    EXPECT_TRUE(state.ClosingChannels.empty());
}

TEST(AnswerReader, TicksReadOneLineEach) {
    using O = AnswerReader::Outcome;
    AnswerReader reader;
    ControlState state;
    EXPECT_FALSE(reader.hasInput());
    // Three complete lines and the start of a fourth arrive in one piece.
    reader.received(R"({"id":"info"})"
                    "\n"
                    R"({"id":"req-close1"})"
                    "\n"
                    R"({"id":"volume","error":1})"
                    "\n"
                    R"({"id":"vol)");
    auto tick = reader.readAnswer(state);
    EXPECT_EQ(tick.outcome, O::Routed);
    EXPECT_EQ(tick.handlers, std::vector<AnswerHandler>{AnswerHandler::ShowNowPlaying});
    EXPECT_EQ(tick.line, R"({"id":"info"})");
    // req-close1 matches no handler; it is still Routed, with no handlers, not an error.
    tick = reader.readAnswer(state);
    EXPECT_EQ(tick.outcome, O::Routed); // read and dropped; polling goes on
    EXPECT_TRUE(tick.handlers.empty());
    // The "error" text drops the third line.
    EXPECT_EQ(reader.readAnswer(state).outcome, O::ErrorDropped);
    EXPECT_TRUE(reader.hasInput());
    // The fourth line has no LF yet, so the tick reads nothing while its bytes stay buffered.
    EXPECT_EQ(reader.readAnswer(state).outcome, O::NoLine);
    reader.received("ume\"}\n");
    EXPECT_EQ(reader.readAnswer(state).handlers,
              std::vector<AnswerHandler>{AnswerHandler::ShowVolume});
}

TEST(AnswerReader, OversizedLineIsAFailedRead) {
    AnswerReader reader;
    ControlState state;
    // Ten characters over the limit, followed by a valid line.
    reader.received(std::string(ControlLineFramer::kMaxLineChars + 10, 'x') +
                    "\n{\"id\":\"info\"}\n");
    EXPECT_EQ(reader.readAnswer(state).outcome, AnswerReader::Outcome::ReadFailed);
    // The oversized line fails its tick alone; the next tick reads the info line.
    EXPECT_EQ(reader.readAnswer(state).outcome, AnswerReader::Outcome::Routed);
}

TEST(AnswerReader, DiscardInputDropsUnreadLines) {
    AnswerReader reader;
    ControlState state;
    reader.received("{\"id\":\"info\"}\n");
    // Complete unread lines are dropped along with any partial one.
    reader.discardInput();
    EXPECT_FALSE(reader.hasInput());
    EXPECT_EQ(reader.readAnswer(state).outcome, AnswerReader::Outcome::NoLine);
}

} // namespace
} // namespace zd
