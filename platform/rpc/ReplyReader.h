#pragma once

#include "platform/rpc/Base64.h"
#include "platform/rpc/Message.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zd::rpc {

class Stream;

// Where the values of a reply go, decided as each value's kind becomes known, so the bytes of
// a stream can go to a file while the reply is still arriving.
class ReplyPlan {
public:
    virtual ~ReplyPlan() = default;
    // Called for each value object of the result array once its kind is known, before its
    // content. Throws (ProtocolError or anything else) to refuse a value that does not fit the
    // call. For a stream it returns where the decoded bytes go, or null to keep them in the
    // message.
    virtual Stream* accept(std::size_t position, ParamType type) = 0;
};

// Reads one reply message as its bytes arrive, in pieces of any size, without holding a
// stream value whole unless asked to. It accepts what decodeReply accepts: one JSON object
// (whitespace, line breaks included, around any token) with an "error" text (or null) and a
// "result" array of values or nulls; other members are skipped; nesting deeper than three
// levels, duplicate "error" or "result" members and invalid UTF-8 are refused. A stream value
// written to a sink stands in the message as an empty stream.
class ReplyReader {
public:
    explicit ReplyReader(ReplyPlan* plan = nullptr, std::size_t maxBytes = kMaxMessageBytes);

    // Throws ProtocolError as soon as the bytes cannot continue a valid reply, and whatever the
    // plan or a sink throws. The reader is unusable after a throw.
    void feed(std::string_view bytes);

    // Whether the top-level object has closed (only whitespace may follow).
    bool complete() const { return expect_ == Expect::Nothing && token_ == Token::None; }

    // The message. Throws ProtocolError when the reply is incomplete or is neither an error
    // text nor a result array.
    ReplyMessage finish();

private:
    enum class Expect : std::uint8_t {
        Top,        // the top-level object
        KeyOrEnd,   // after '{'
        Key,        // after ',' in an object
        Colon,      // after a key
        AnyValue,   // after ':' or after ',' in an array
        ValueOrEnd, // after '['
        CommaOrEnd, // after a member or element
        Nothing,    // after the top-level object
    };
    enum class Token : std::uint8_t { None, String, Escape, Unicode, Literal, Number };
    // What a value or container is, by where it stands.
    enum class Role : std::uint8_t {
        Skip,       // an unknown member, or inside one
        Key,        // an object key
        Top,        // the top-level object
        ErrorText,  // the "error" member
        Result,     // the "result" member
        Element,    // an element of the result array
        Text,       // the content of a text value
        Int32,      // the content of an int32 value
        StreamData, // the content of a stream value
    };
    struct Frame {
        bool object;
        Role role;
        std::size_t count = 0; // members or elements so far
    };

    void step(char c);
    void beginValue(char c);
    void valueDone();
    void open(bool object, Role role);
    void close(bool object);
    Role roleOfValue() const;
    void keyDone();
    void stringByte(unsigned char b);
    void appendCodePoint(std::uint32_t cp);
    void content(std::string_view bytes);
    void stringDone();
    void literalDone();
    void numberDone();
    void flushStream();
    [[noreturn]] void fail(const std::string& why) const;
    std::string where() const;

    ReplyPlan* plan_;
    std::size_t maxBytes_;
    std::size_t seen_ = 0;
    Expect expect_ = Expect::Top;
    Token token_ = Token::None;
    Role role_ = Role::Skip; // of the string, number or literal being read
    std::vector<Frame> stack_;

    std::string text_; // a key, text, error text, literal or number being read
    bool textTruncated_ = false;
    std::uint32_t unicode_ = 0;
    int unicodeDigits_ = 0;
    std::uint32_t highSurrogate_ = 0;
    int utf8Left_ = 0;
    unsigned char utf8Low_ = 0x80;
    unsigned char utf8High_ = 0xBF;
    int numberState_ = 0;

    // The value object being read.
    std::string key_;
    std::size_t position_ = 0;
    ParamType kind_ = ParamType::Text;
    bool kindSeen_ = false;
    bool valueSeen_ = false;
    Stream* sink_ = nullptr;
    Base64Decoder base64_;
    std::string decoded_;
    std::string kept_;

    bool sawError_ = false;
    bool sawResult_ = false;
    bool resultIsArray_ = false;
    ReplyMessage message_;
};

} // namespace zd::rpc
