// Replies read and calls written in pieces, the escapes for printing, and files written in
// pieces: all without sockets.

#include "platform/fs/AtomicFile.h"
#include "platform/rpc/Base64.h"
#include "platform/rpc/CallWriter.h"
#include "platform/rpc/Message.h"
#include "platform/rpc/PrintableText.h"
#include "platform/rpc/ReplyReader.h"
#include "platform/rpc/Stream.h"
#include "projectserver/ProjectTransfer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace zd::rpc {
namespace {

// The bytes are deterministic but irregular: (i * 131) XOR (i >> 7), cut to a char, so the pattern
// has no short period.
std::string bytesOfLength(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 131) ^ (i >> 7));
    }
    return s;
}

// Streams at position 2 go to one sink; everything else is kept.
class SinkAtTwo final : public ReplyPlan {
public:
    // accept() is asked for each result value before its content is read; a returned stream
    // receives that value's decoded bytes, and nullptr keeps the value in the reply.
    Stream* accept(std::size_t position, ParamType type) override {
        return position == 2 && type == ParamType::Stream ? &sink : nullptr;
    }
    MemoryStream sink;
};

TEST(ReplyReader, GivesTheSameReplyWhateverPiecesTheBytesComeIn) {
    const std::string file = bytesOfLength(200'000);
    const std::string text =
        " {\"error\" : null, \"result\":[{\"text\":\"K\\u00e9uken\\ud83d\\ude00\"},"
        "{\"int32\":-12},\r\n{\"stream\":\"" +
        base64Encode(file) + "\"}, null], \"extra\": [[1.5e3, true]]}\n";
    // Piece sizes of 1 and 7 split escapes, base64 groups and tokens at many points; the last size
    // feeds the whole text at once.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size()}) {
        SinkAtTwo plan;
        ReplyReader reader(&plan);
        for (std::size_t i = 0; i < text.size(); i += piece) {
            reader.feed(std::string_view(text).substr(i, piece));
        }
        ASSERT_TRUE(reader.complete()) << piece;
        const ReplyMessage reply = reader.finish();
        ASSERT_EQ(reply.values.size(), 4u);
        EXPECT_EQ(std::get<std::string>(*reply.values[0]), "K\xC3\xA9uken\xF0\x9F\x98\x80");
        EXPECT_EQ(std::get<std::int32_t>(*reply.values[1]), -12);
        // The value at position 2 still records that stream bytes arrived, even though the bytes
        // went to the sink.
        EXPECT_TRUE(std::get<StreamValue>(*reply.values[2]).bytes.has_value());
        EXPECT_FALSE(reply.values[3].has_value());
        EXPECT_EQ(plan.sink.data(), file) << "the stream went to the sink, in pieces " << piece;
    }
}

TEST(ReplyReader, RefusesWhatCannotContinueAReplyAsSoonAsItArrives) {
    const char* cases[] = {
        "{\"result\":[]} x",                     // bytes after the reply
        "{\"result\":[],\"result\":[]}",         // a member twice
        "{\"result\":[{\"text\":\"\\ud800\"}]}", // a lone surrogate
        "{\"result\":[{\"text\":\"a\x01\"}]}",   // a raw control character
        "{\"result\":[{\"int32\":01}]}",
        "{\"result\":[{\"stream\":\"Zg==Zg==\"}]}", // padding in the middle
        "{\"result\":[nul]}",
        "{\"result\":[,]}",
    };
    for (const char* text : cases) {
        EXPECT_THROW(decodeReply(text), ProtocolError) << text;
    }
    // complete() stays false until the reply closes, and finish() on a partial reply throws.
    ReplyReader reader;
    reader.feed("{\"result\":[");
    EXPECT_FALSE(reader.complete());
    EXPECT_THROW(reader.finish(), ProtocolError) << "a reply cut off is no reply";
}

TEST(ReplyReader, APlanRefusesAValueThatDoesNotFitBeforeItsContentIsRead) {
    class RefuseStreams final : public ReplyPlan {
    public:
        Stream* accept(std::size_t, ParamType type) override {
            if (type == ParamType::Stream) {
                throw ProtocolError("no stream here");
            }
            return nullptr;
        }
    } plan;
    ReplyReader reader(&plan);
    // The plan throws from accept() before any base64 is consumed, and feed() passes the
    // ProtocolError through.
    EXPECT_THROW(reader.feed("{\"result\":[null,{\"stream\":\"QUJD"), ProtocolError);
}

TEST(CallWriter, WritesTheTextOfEncodeCallInAnyPieces) {
    // 100001 mod 3 = 2, so the stream's base64 ends with a single "=".
    const std::string file = bytesOfLength(100'001);
    MemoryStream source(file);
    CallWriter writer("TServerMethods1.PutFile");
    writer.add(Value{std::string("Villa")});
    writer.add(Value{std::int32_t{1}});
    writer.addStream(source, file.size());
    const std::string expected = encodeCall(
        {"TServerMethods1.PutFile", {std::string("Villa"), std::int32_t{1}, StreamValue{file}}});
    // size() is known before any read and must equal the full encodeCall text; read() returns 0 at
    // the end.
    ASSERT_EQ(writer.size(), expected.size());
    std::string sent;
    char buffer[1000];
    while (const std::size_t n = writer.read(buffer, sizeof buffer)) {
        sent.append(buffer, n);
    }
    EXPECT_EQ(sent, expected);
}

TEST(CallWriter, AStreamThatDoesNotHoldWhatItAnnouncedFailsTheCall) {
    // The stream holds 10 bytes, so announcing 9 or 11 makes read() throw, whether too many or too
    // few bytes are announced.
    for (const std::size_t announced : {std::size_t{9}, std::size_t{11}}) {
        MemoryStream source(std::string(10, 'a'));
        CallWriter writer("TServerMethods1.PutFile");
        writer.addStream(source, announced);
        char buffer[64];
        EXPECT_THROW(
            {
                while (writer.read(buffer, sizeof buffer) > 0) {
                }
            },
            std::runtime_error)
            << announced;
    }
}

// Control characters, DEL, the C1 controls and the line and paragraph separators become escapes,
// invalid bytes become \x escapes, and valid non-ASCII text passes through.
TEST(PrintableText, EscapesWhatCouldBreakALineOrDriveATerminal) {
    const std::pair<std::string, std::string> cases[] = {
        {"Keuken \xC3\xA9\xE2\x82\xAC", "Keuken \xC3\xA9\xE2\x82\xAC"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"\x7f", "\\x7f"},
        {"\xC2\x85\xC2\x9B", "\\u0085\\u009b"},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "a\\u2028b\\u2029"},
        {"\xFF\xC3", "\\xff\\xc3"},
    };
    for (const auto& [in, shown] : cases) {
        EXPECT_EQ(printableText(in), shown);
        // The escapes use only printable ASCII, and the backslash itself is not escaped, so a
        // second pass finds nothing to change.
        EXPECT_EQ(printableText(printableText(in)), shown) << "escaping twice changes nothing";
    }
}

TEST(FolderNames, LineBreaksOfEveryKindAreRefused) {
    // Names holding any kind of line break or control character are refused, including the
    // multi-byte ones.
    for (const char* name : {"Keuken\xC2\x85", "Keu\xE2\x80\xA8ken", "Keuken\xE2\x80\xA9",
                             "\xC2\x80", "a\nb", "x\x7f"}) {
        EXPECT_FALSE(isUsableFolderName(name)) << printableText(name);
    }
    // Plain and multi-byte text, spaces included, is accepted.
    for (const char* name : {"Keuken", "Caf\xC3\xA9", "Zolder \xE2\x80\x93 2", "\xC2\xA0x"}) {
        EXPECT_TRUE(isUsableFolderName(name)) << name;
    }
}

TEST(AtomicFileWriter, ReplacesTheTargetOnlyOnCommit) {
    ::TempDir dir;
    const auto target = dir.path() / "Members.xml";
    writeFileAtomically(target, "old");
    {
        AtomicFileWriter writer(target);
        writer.append("ne");
        writer.append("w");
        EXPECT_EQ(readWholeFile(target), "old");
    }
    EXPECT_EQ(readWholeFile(target), "old") << "a writer dropped before commit changes nothing";
    AtomicFileWriter writer(target);
    writer.append("new");
    // close() alone leaves the target untouched; only commit() replaces it, and afterwards the
    // directory holds just the target.
    writer.close();
    EXPECT_EQ(readWholeFile(target), "old");
    writer.commit();
    EXPECT_EQ(readWholeFile(target), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
}

} // namespace
} // namespace zd::rpc
