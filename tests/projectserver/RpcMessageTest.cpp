// The remote-call wire format without any socket: base64, line framing, call and reply codec.

#include "platform/rpc/Base64.h"
#include "platform/rpc/LineFramer.h"
#include "platform/rpc/Message.h"

#include <gtest/gtest.h>
#include <string>

namespace zd::rpc {
namespace {

TEST(Base64, EncodesAndDecodesTheRfcVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain) << encoded;
    }
}

// The length is 256 * 3 + 1 = 769, so every byte value 0 to 255 appears three times, and 769 mod 3
// = 1 leaves one byte in the last group, which forces the "==" padding path.
TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256 * 3 + 1; ++i) {
        // The mask wraps the counter, so the bytes cycle through 0..255 in order, including NUL
        // and bytes with the high bit set.
        bytes += static_cast<char>(i & 0xFF);
    }
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
}

// Each input breaks a different rule: padding that is short or missing, too much padding,
// whitespace or a newline, padding followed by more data, a character outside the alphabet, and
// "Zh==", whose unused low bits are not zero.
TEST(Base64, RejectsWhatIsNotCanonical) {
    for (const char* bad :
         {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9v", "Zm=v", "Zh==", "Zm9=Zm9v", "Zm9*", "===="}) {
        // A decode failure shows up as an empty optional, not as a thrown exception.
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
    }
}

// The first feed has no line end, so nothing is handed out; the second finishes that line with
// CRLF, adds a whole LF line and leaves the 4 bytes {"c" waiting.
TEST(LineFramer, HandsOutLinesWhateverTheSplit) {
    LineFramer f(100);
    f.feed("{\"a\"");
    EXPECT_FALSE(f.next());
    f.feed(":1}\r\n{\"b\":2}\n{\"c\"");
    // The CR before the LF is dropped, so CRLF and LF endings give the same line.
    EXPECT_EQ(f.next(), "{\"a\":1}");
    EXPECT_EQ(f.next(), "{\"b\":2}");
    EXPECT_FALSE(f.next());
    // buffered() counts only the unfinished tail; lines already handed out are no longer held.
    EXPECT_EQ(f.buffered(), 4u);
    f.feed(":3}\n");
    EXPECT_EQ(f.next(), "{\"c\":3}");
    EXPECT_EQ(f.buffered(), 0u);
}

// The limit counts the line's content without its LF: 10 bytes plus LF passes with a limit of 10.
TEST(LineFramer, AcceptsALineExactlyAtTheLimitAndRefusesOneByteMore) {
    LineFramer atLimit(10);
    atLimit.feed(std::string(10, 'x') + "\n");
    EXPECT_EQ(atLimit.next(), std::string(10, 'x'));

    LineFramer whole(10);
    // The refusal comes from feed(), so an over-long line is never handed to next().
    EXPECT_THROW(whole.feed(std::string(11, 'x') + "\n"), LineFramer::TooLong);

    // An unfinished line is refused as soon as it passes the limit, not when its LF comes.
    LineFramer growing(10);
    growing.feed(std::string(6, 'x'));
    EXPECT_THROW(growing.feed(std::string(5, 'x')), LineFramer::TooLong);
}

// The session carries far more than 64 bytes in total, so the limit applies to each line, and
// buffered() returning 0 at the end shows that consumed lines do not pile up.
TEST(LineFramer, ServesManyLinesInOneSession) {
    LineFramer f(64);
    for (int i = 0; i < 10000; ++i) {
        f.feed("line " + std::to_string(i) + "\n");
        ASSERT_EQ(f.next(), "line " + std::to_string(i));
    }
    EXPECT_EQ(f.buffered(), 0u);
}

TEST(Message, CallRoundTripsEveryValueKind) {
    std::string binary;
    for (int i = 0; i < 256; ++i) {
        binary += static_cast<char>(i);
    }
    // The params cover non-ASCII text, the lowest int32 (written as -2147483647 - 1 so the literal
    // fits), a stream holding every byte value, a stream with no bytes, and text with an embedded
    // newline.
    const CallMessage call{"TServerMethods1.PutFileMobiel",
                           {std::string("Villa \xC3\xA9t\xC3\xA9"), std::int32_t{-2147483647 - 1},
                            StreamValue{binary}, StreamValue{}, std::string("line\nbreak")}};
    const std::string text = encodeCall(call);
    // The newline inside the text must be escaped, because the line framer splits on LF.
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one call is one line";
    const CallMessage back = decodeCall(text);
    EXPECT_EQ(back.method, call.method);
    // Value equality compares both the alternative and its content, so the empty StreamValue must
    // come back empty and not as some other value.
    EXPECT_EQ(back.params, call.params);
}

TEST(Message, ReplyCarriesValuesAtTheirPositionsOrAnError) {
    ReplyMessage reply;
    // emplace_back() with no argument puts a null slot at position 0.
    reply.values.emplace_back();
    reply.values.emplace_back(std::int32_t{7});
    // A StreamValue with no bytes is a stream value, distinct from the null slot before it.
    reply.values.emplace_back(StreamValue{});
    const ReplyMessage back = decodeReply(encodeReply(reply));
    ASSERT_EQ(back.values.size(), 3u);
    EXPECT_FALSE(back.values[0].has_value());
    ASSERT_TRUE(back.values[1] && std::holds_alternative<std::int32_t>(*back.values[1]));
    EXPECT_EQ(std::get<std::int32_t>(*back.values[1]), 7);
    ASSERT_TRUE(back.values[2] && std::holds_alternative<StreamValue>(*back.values[2]));
    EXPECT_FALSE(std::get<StreamValue>(*back.values[2]).bytes.has_value());

    EXPECT_EQ(decodeReply(R"({"error":"no such project"})").error, "no such project");
    // An explicit null error counts the same as an absent one, and the result list is still
    // decoded.
    EXPECT_EQ(decodeReply(R"({"error":null,"result":[{"text":"x"}]})").values.size(), 1u);
}

TEST(Message, ExactTextOfACall) {
    // Servers are written against this text; it must not drift.
    EXPECT_EQ(encodeCall({"TServerMethods1.GetFile", {std::string("P1"), std::int32_t{3}}}),
              R"({"method":"TServerMethods1.GetFile","params":[{"text":"P1"},{"int32":3}]})");
    // An empty error writes no "error" member, null slots stay null, and the stream bytes "AB"
    // appear as base64.
    EXPECT_EQ(encodeReply({{}, {std::nullopt, std::nullopt, Value{StreamValue{"AB"}}}}),
              R"({"result":[null,null,{"stream":"QUI="}]})");
}

// The cases cover: no object at all, a missing or non-array result, wrong member types, int32
// values one past either end of the range, non-integer numbers, invalid base64, an unknown kind,
// two kinds in one object, a bare number, deep nesting, and an invalid UTF-8 byte.
TEST(Message, RejectsMalformedReplies) {
    const char* cases[] = {
        "",
        "not json",
        "[]",
        "{}",
        R"({"result":{}})",
        R"({"error":5})",
        R"({"result":[{"int32":2147483648}]})",
        R"({"result":[{"int32":-2147483649}]})",
        R"({"result":[{"int32":1.5}]})",
        R"({"result":[{"int32":"1"}]})",
        R"({"result":[{"text":1}]})",
        R"({"result":[{"stream":"Zm9"}]})",
        R"({"result":[{"stream":5}]})",
        R"({"result":[{"bogus":1}]})",
        R"({"result":[{"text":"a","int32":1}]})",
        R"({"result":[5]})",
        R"({"result":[[[[[1]]]]]})",
        "{\"result\":[{\"text\":\"\xFF\"}]}",
    };
    for (const char* text : cases) {
        EXPECT_THROW(decodeReply(text), ProtocolError) << text;
    }
}

TEST(Message, RefusesTextThatIsNotUtf8) {
    // Encoding checks text too: a lone \xFF is not valid UTF-8, so encodeCall throws instead of
    // writing it.
    EXPECT_THROW(encodeCall({"TServerMethods1.GetMobiel", {std::string("\xFF")}}), ProtocolError);
}

TEST(Message, RejectsCallsWithoutAMethod) {
    for (const char* text :
         {R"({"params":[]})", R"({"method":1})", R"({"method":"m","params":{}})"}) {
        EXPECT_THROW(decodeCall(text), ProtocolError) << text;
    }
    // params may be left out and then decode as empty, but when present it must be an array.
    EXPECT_TRUE(decodeCall(R"({"method":"m"})").params.empty());
}

} // namespace
} // namespace zd::rpc
