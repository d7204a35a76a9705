#include "platform/rpc/ReplyReader.h"

#include "platform/rpc/Stream.h"

#include <charconv>
#include <limits>

namespace zd::rpc {
namespace {

// Top object, its result array, a value object: nothing in the format nests deeper.
constexpr std::size_t kMaxDepth = 3;
// Decoded stream bytes handed to the sink at a time.
constexpr std::size_t kSinkChunk = 64 * 1024;
// Keys longer than this are no key the reader knows; numbers longer than this no int32.
constexpr std::size_t kMaxKey = 64;
constexpr std::size_t kMaxNumber = 64;

// These are the four whitespace characters JSON allows between tokens.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The number grammar of JSON as states: 1 after '-', 2 a leading zero, 3 integer digits, 4 after
// '.', 5 fraction digits, 6 after 'e', 7 after the exponent sign, 8 exponent digits.
int nextNumberState(int state, char c) {
    // State 0 is before the first character, and -1 means c cannot continue the number. For
    // example, "-0.5e3" goes 0→1→2→4→5→6→8.
    const bool digit = c >= '0' && c <= '9';
    switch (state) {
    case 0:
        return c == '-' ? 1 : c == '0' ? 2 : digit ? 3 : -1;
    case 1:
        return c == '0' ? 2 : digit ? 3 : -1;
    case 2:
        return c == '.' ? 4 : (c == 'e' || c == 'E') ? 6 : -1;
    case 3:
        return digit ? 3 : c == '.' ? 4 : (c == 'e' || c == 'E') ? 6 : -1;
    case 4:
        return digit ? 5 : -1;
    case 5:
        return digit ? 5 : (c == 'e' || c == 'E') ? 6 : -1;
    case 6:
        return (c == '+' || c == '-') ? 7 : digit ? 8 : -1;
    case 7:
    case 8:
        return digit ? 8 : -1;
    default:
        return -1;
    }
}

// These are the states that end on a digit. "1." (state 4) and "1e" (state 6) cannot end here.
bool numberMayEnd(int state) {
    return state == 2 || state == 3 || state == 5 || state == 8;
}

} // namespace

// A null plan keeps every stream value's bytes in the message.
ReplyReader::ReplyReader(ReplyPlan* plan, std::size_t maxBytes)
    : plan_(plan), maxBytes_(maxBytes) {}

void ReplyReader::fail(const std::string& why) const {
    throw ProtocolError(why);
}

std::string ReplyReader::where() const {
    return "value at position " + std::to_string(position_);
}

void ReplyReader::feed(std::string_view bytes) {
    // The count is cumulative across feeds, and it is checked before this piece is parsed.
    seen_ += bytes.size();
    if (seen_ > maxBytes_) {
        fail("message larger than " + std::to_string(maxBytes_) + " bytes");
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain characters of a string go in runs: a stream value is megabytes of them.
        if (token_ == Token::String && utf8Left_ == 0 && highSurrogate_ == 0) {
            std::size_t end = i;
            while (end < bytes.size()) {
                const auto b = static_cast<unsigned char>(bytes[end]);
                if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') {
                    break;
                }
                ++end;
            }
            // When the very first byte is special, it falls through to step.
            if (end > i) {
                content(bytes.substr(i, end - i));
                i = end;
                continue;
            }
        }
        step(bytes[i++]);
    }
}

void ReplyReader::step(char c) {
    // A literal or number ends only when a character arrives that cannot continue it. That
    // character is then handled as structure below, which is why these cases break instead of
    // returning.
    switch (token_) {
    case Token::String:
        stringByte(static_cast<unsigned char>(c));
        return;
    case Token::Escape: {
        if (highSurrogate_ != 0 && c != 'u') {
            fail("malformed JSON: a lone surrogate in a string");
        }
        char out = 0;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out = c;
            break;
        case 'b':
            out = '\b';
            break;
        case 'f':
            out = '\f';
            break;
        case 'n':
            out = '\n';
            break;
        case 'r':
            out = '\r';
            break;
        case 't':
            out = '\t';
            break;
        case 'u':
            token_ = Token::Unicode;
            unicode_ = 0;
            unicodeDigits_ = 0;
            return;
        default:
            fail("malformed JSON: invalid escape in a string");
        }
        token_ = Token::String;
        content(std::string_view(&out, 1));
        return;
    }
    case Token::Unicode: {
        const int d = hexDigit(c);
        if (d < 0) {
            fail("malformed JSON: invalid \\u escape");
        }
        // The four hex digits accumulate with the most significant first.
        unicode_ = (unicode_ << 4) | static_cast<std::uint32_t>(d);
        if (++unicodeDigits_ < 4) {
            return;
        }
        token_ = Token::String;
        std::uint32_t cp = unicode_;
        if (highSurrogate_ != 0) {
            if (cp < 0xDC00 || cp > 0xDFFF) {
                fail("malformed JSON: a lone surrogate in a string");
            }
            cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00);
            highSurrogate_ = 0;
        } else if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The high half is held back with no output until its low half arrives.
            highSurrogate_ = cp;
            return;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("malformed JSON: a lone surrogate in a string");
        }
        appendCodePoint(cp);
        return;
    }
    case Token::Literal:
        if (c >= 'a' && c <= 'z') {
            text_ += c;
            // "false" is the longest literal, so a sixth letter fails at once.
            if (text_.size() > 5) {
                fail("malformed JSON: invalid literal");
            }
            return;
        }
        literalDone();
        break;
    case Token::Number: {
        const int next = nextNumberState(numberState_, c);
        if (next >= 0) {
            numberState_ = next;
            // Past kMaxNumber characters only the state advances. The truncation flag then makes
            // an int32 fail.
            if (text_.size() < kMaxNumber) {
                text_ += c;
            } else {
                textTruncated_ = true;
            }
            return;
        }
        if (!numberMayEnd(numberState_)) {
            fail("malformed JSON: invalid number");
        }
        numberDone();
        break;
    }
    case Token::None:
        break;
    }

    if (isSpace(c)) {
        return;
    }
    switch (expect_) {
    case Expect::Top:
        if (c != '{') {
            fail("message is not a JSON object");
        }
        open(true, Role::Top);
        return;
    case Expect::KeyOrEnd:
    case Expect::Key:
        // '}' closes only right after '{', so a trailing comma is refused.
        if (c == '}' && expect_ == Expect::KeyOrEnd) {
            close(true);
            return;
        }
        if (c != '"') {
            fail("malformed JSON: a member name was expected");
        }
        // Keys are read under Role::Key so that content caps their length.
        role_ = Role::Key;
        text_.clear();
        textTruncated_ = false;
        token_ = Token::String;
        return;
    case Expect::Colon:
        if (c != ':') {
            fail("malformed JSON: ':' was expected");
        }
        expect_ = Expect::AnyValue;
        return;
    case Expect::ValueOrEnd:
        // As with objects, ']' is accepted only right after '[', never after ','.
        if (c == ']') {
            close(false);
            return;
        }
        beginValue(c);
        return;
    case Expect::AnyValue:
        beginValue(c);
        return;
    case Expect::CommaOrEnd: {
        // Whether a comma or a closer is expected depends on whether the innermost container is an
        // object or an array.
        const bool object = stack_.back().object;
        if (c == ',') {
            expect_ = object ? Expect::Key : Expect::AnyValue;
        } else if (c == (object ? '}' : ']')) {
            close(object);
        } else {
            fail("malformed JSON: ',' or the end of the " +
                 std::string(object ? "object" : "array") + " was expected");
        }
        return;
    }
    case Expect::Nothing:
        fail("bytes after the end of the reply");
    }
}

// The role comes from the enclosing frame. In the top object the last key decides: "error",
// "result" or Skip. In the result array each value is an Element. In an element the kind_ set by
// keyDone decides. Anything inside a Skip, Text or other frame is Skip, so an unknown member's
// contents are all ignored.
ReplyReader::Role ReplyReader::roleOfValue() const {
    const Frame& f = stack_.back();
    switch (f.role) {
    case Role::Top:
        return key_ == "error" ? Role::ErrorText : key_ == "result" ? Role::Result : Role::Skip;
    case Role::Result:
        return Role::Element;
    case Role::Element:
        return kind_ == ParamType::Text    ? Role::Text
               : kind_ == ParamType::Int32 ? Role::Int32
                                           : Role::StreamData;
    default:
        return Role::Skip;
    }
}

void ReplyReader::beginValue(char c) {
    Role role = roleOfValue();
    const bool container = c == '{' || c == '[';
    const bool string = c == '"';
    const bool literal = c == 't' || c == 'f' || c == 'n';
    const bool number = c == '-' || (c >= '0' && c <= '9');
    // c must be able to start some JSON value before its role is checked.
    if (!container && !string && !literal && !number) {
        fail("malformed JSON: a value was expected");
    }
    switch (role) {
    case Role::ErrorText:
        if (!string && !literal) {
            fail("reply error is not a text");
        }
        break;
    case Role::Result:
        // A result that is not an array is skipped, and finish refuses it through resultIsArray_.
        resultIsArray_ = c == '[';
        if (!resultIsArray_) {
            role = Role::Skip;
        }
        break;
    case Role::Element:
        // The index is the number of elements read so far. emplace_back reserves an empty slot, so
        // a null element leaves nothing at its position.
        position_ = stack_.back().count;
        message_.values.emplace_back();
        // A literal passes here, but literalDone accepts only null.
        if (c != '{' && !literal) {
            fail(where() + " is not an object with one member");
        }
        break;
    case Role::Text:
        if (!string) {
            fail(where() + ": text is not a string");
        }
        break;
    case Role::Int32:
        if (!number) {
            fail(where() + ": int32 is not a whole number in 32-bit range");
        }
        break;
    case Role::StreamData:
        if (!string && !literal) {
            fail(where() + ": stream is neither base64 text nor null");
        }
        break;
    default:
        break;
    }

    if (container) {
        open(c == '{', role);
        return;
    }
    role_ = role;
    text_.clear();
    textTruncated_ = false;
    if (string) {
        token_ = Token::String;
        // The decoder and buffers are reset for each stream value.
        if (role == Role::StreamData) {
            base64_ = Base64Decoder();
            decoded_.clear();
            kept_.clear();
        }
    } else if (literal) {
        token_ = Token::Literal;
        text_ += c;
    } else {
        token_ = Token::Number;
        numberState_ = nextNumberState(0, c);
        text_ += c;
    }
}

void ReplyReader::open(bool object, Role role) {
    // Top object, result array and element object use all three frames. A skipped member may nest
    // two levels before this fails.
    if (stack_.size() >= kMaxDepth) {
        fail("message nested deeper than the format allows");
    }
    stack_.push_back(Frame{object, role, 0});
    expect_ = object ? Expect::KeyOrEnd : Expect::ValueOrEnd;
}

void ReplyReader::close(bool object) {
    const Frame f = stack_.back();
    // An element must end with exactly one member; {} fails here.
    if (f.role == Role::Element && f.count != 1) {
        fail(where() + " is not an object with one member");
    }
    (void)object;
    stack_.pop_back();
    if (stack_.empty()) {
        expect_ = Expect::Nothing;
        return;
    }
    // A closed container counts as one value of its parent.
    valueDone();
}

void ReplyReader::valueDone() {
    role_ = Role::Skip;
    token_ = Token::None;
    if (stack_.empty()) {
        expect_ = Expect::Nothing;
        return;
    }
    // The count drives both the element positions and the one-member check.
    ++stack_.back().count;
    expect_ = Expect::CommaOrEnd;
}

void ReplyReader::keyDone() {
    token_ = Token::None;
    // A truncated key becomes empty, so it matches no known key. Inside an element it then fails
    // as an unknown kind.
    key_ = textTruncated_ ? std::string() : text_;
    Frame& f = stack_.back();
    if (f.role == Role::Top) {
        // Only "error" and "result" are refused when repeated; other top-level keys may repeat.
        bool* seen = key_ == "error" ? &sawError_ : key_ == "result" ? &sawResult_ : nullptr;
        if (seen != nullptr) {
            if (*seen) {
                fail("the reply has two \"" + key_ + "\" members");
            }
            *seen = true;
        }
    } else if (f.role == Role::Element) {
        // A second key inside an element fails before its value is read.
        if (f.count > 0) {
            fail(where() + " is not an object with one member");
        }
        if (key_ == "text") {
            kind_ = ParamType::Text;
        } else if (key_ == "int32") {
            kind_ = ParamType::Int32;
        } else if (key_ == "stream") {
            kind_ = ParamType::Stream;
        } else {
            fail(where() + ": unknown kind \"" + text_ + "\"");
        }
        // The plan is asked once per value, before any of its content; any throw from it
        // propagates out of feed.
        sink_ = plan_ != nullptr ? plan_->accept(position_, kind_) : nullptr;
    }
    expect_ = Expect::Colon;
}

void ReplyReader::stringByte(unsigned char b) {
    if (highSurrogate_ != 0 && b != '\\') {
        fail("malformed JSON: a lone surrogate in a string");
    }
    if (utf8Left_ > 0) {
        // The first continuation byte uses the range fixed by the lead byte, then the range
        // returns to 80..BF. For example, E0 80 fails as overlong.
        if (b < utf8Low_ || b > utf8High_) {
            fail("malformed JSON: a string is not valid UTF-8");
        }
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
        --utf8Left_;
    } else if (b == '"') {
        stringDone();
        return;
    } else if (b == '\\') {
        token_ = Token::Escape;
        return;
    } else if (b < 0x20) {
        fail("malformed JSON: a control character in a string");
    } else if (b >= 0x80) {
        // The first byte fixes the length and the range of the second (no overlong forms, no
        // surrogates, nothing above U+10FFFF).
        if (b >= 0xC2 && b <= 0xDF) {
            utf8Left_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            utf8Left_ = 2;
            utf8Low_ = b == 0xE0 ? 0xA0 : 0x80;
            utf8High_ = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            utf8Left_ = 3;
            utf8Low_ = b == 0xF0 ? 0x90 : 0x80;
            utf8High_ = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            fail("malformed JSON: a string is not valid UTF-8");
        }
    }
    // Multi-byte characters reach content one byte at a time, after validation.
    const char c = static_cast<char>(b);
    content(std::string_view(&c, 1));
}

// Encodes as UTF-8; U+00E9 becomes C3 A9. The code point can be neither a surrogate nor above
// U+10FFFF.
void ReplyReader::appendCodePoint(std::uint32_t cp) {
    char out[4];
    std::size_t n = 0;
    if (cp < 0x80) {
        out[n++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        out[n++] = static_cast<char>(0xC0 | (cp >> 6));
        out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out[n++] = static_cast<char>(0xE0 | (cp >> 12));
        out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out[n++] = static_cast<char>(0xF0 | (cp >> 18));
        out[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    content(std::string_view(out, n));
}

void ReplyReader::content(std::string_view bytes) {
    switch (role_) {
    case Role::Key:
        // Once a key would pass kMaxKey bytes, collection stops and the key is marked truncated.
        if (text_.size() + bytes.size() > kMaxKey) {
            textTruncated_ = true;
        } else {
            text_ += bytes;
        }
        break;
    case Role::ErrorText:
    case Role::Text:
        // Text and error text grow without a cap of their own; only maxBytes bounds them.
        text_ += bytes;
        break;
    case Role::StreamData:
        if (!base64_.feed(bytes, decoded_)) {
            fail(where() + ": stream is not valid base64");
        }
        // Flushing at kSinkChunk keeps a sinked stream's memory bounded.
        if (decoded_.size() >= kSinkChunk) {
            flushStream();
        }
        break;
    default:
        break;
    }
}

// Decoded bytes go to the sink when there is one, otherwise they are appended to kept_.
void ReplyReader::flushStream() {
    if (decoded_.empty()) {
        return;
    }
    if (sink_ != nullptr) {
        sink_->write(decoded_.data(), decoded_.size());
    } else {
        kept_ += decoded_;
    }
    decoded_.clear();
}

void ReplyReader::stringDone() {
    token_ = Token::None;
    switch (role_) {
    case Role::Key:
        keyDone();
        return;
    case Role::ErrorText:
        // The error is stored even if a result is also present; finish then returns only the
        // error.
        message_.error = std::move(text_);
        break;
    case Role::Text:
        message_.values[position_].emplace(std::in_place_type<std::string>, std::move(text_));
        break;
    case Role::StreamData:
        // A failing finish rejects leftover base64 that did not complete.
        if (!base64_.finish()) {
            fail(where() + ": stream is not valid base64");
        }
        flushStream();
        // A sinked stream stands in the message as an engaged empty string, while a kept stream
        // carries its bytes.
        message_.values[position_].emplace(
            std::in_place_type<StreamValue>,
            StreamValue{sink_ != nullptr ? std::string() : std::move(kept_)});
        kept_.clear();
        break;
    default:
        break;
    }
    text_.clear();
    valueDone();
}

void ReplyReader::literalDone() {
    token_ = Token::None;
    // text_ holds only lowercase letters, and exactly these three words are accepted.
    if (text_ != "null" && text_ != "true" && text_ != "false") {
        fail("malformed JSON: invalid literal");
    }
    const bool null = text_ == "null";
    switch (role_) {
    // A null error leaves message_.error unset.
    case Role::ErrorText:
        if (!null) {
            fail("reply error is not a text");
        }
        break;
    case Role::Element:
        if (!null) {
            fail(where() + " is not an object with one member");
        }
        break;
    case Role::Text:
        fail(where() + ": text is not a string");
    case Role::Int32:
        fail(where() + ": int32 is not a whole number in 32-bit range");
    case Role::StreamData:
        if (!null) {
            fail(where() + ": stream is neither base64 text nor null");
        }
        // null gives a stream with no bytes, which is distinct from an empty stream.
        message_.values[position_].emplace(std::in_place_type<StreamValue>);
        break;
    // A literal in a skipped member is validated and then dropped.
    default:
        break;
    }
    text_.clear();
    valueDone();
}

void ReplyReader::numberDone() {
    token_ = Token::None;
    // Numbers outside an int32 value are checked only against the grammar.
    if (role_ == Role::Int32) {
        std::int64_t n = 0;
        // Only states 2 and 3 are whole numbers, so "1.0" and "1e3" fail. An over-long or
        // out-of-range value such as 2147483648 also fails.
        const bool whole = numberState_ == 2 || numberState_ == 3;
        const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), n);
        if (!whole || textTruncated_ || ec != std::errc() || end != text_.data() + text_.size() ||
            n < std::numeric_limits<std::int32_t>::min() ||
            n > std::numeric_limits<std::int32_t>::max()) {
            fail(where() + ": int32 is not a whole number in 32-bit range");
        }
        message_.values[position_].emplace(std::in_place_type<std::int32_t>,
                                           static_cast<std::int32_t>(n));
    }
    text_.clear();
    valueDone();
}

ReplyMessage ReplyReader::finish() {
    if (!complete()) {
        // seen_ tells an empty input apart from one cut short.
        fail(seen_ == 0 ? "empty message" : "malformed JSON: the message ends early");
    }
    if (message_.error) {
        // With an error, any values that were read are dropped.
        return ReplyMessage{std::move(message_.error), {}};
    }
    // With a null or missing error, a result array is required.
    if (!sawResult_ || !resultIsArray_) {
        fail("reply has neither an error text nor a result array");
    }
    return std::move(message_);
}

} // namespace zd::rpc
