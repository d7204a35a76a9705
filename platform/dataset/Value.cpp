/*
 * Implements the out-of-line parts of Value, plus the parsing, conversions and key ordering that
 * fields, locate and indexes rely on. A text of up to kInline bytes is copied into data_ with its
 * length in textLen_. A longer one gets a heap block whose pointer and length are stored in data_,
 * with textLen_ set to kHeapText; copyFrom deep-copies that block and release frees it. value_ops
 * parses text into integers, booleans, dates and times. convert maps any value to a column type or
 * throws Error, and compareKeys gives the order of index keys.
 */
#include "platform/dataset/Value.h"

#include "platform/dataset/TextUtil.h"
#include "platform/dataset/ValueOps.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf8.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace zd::ds {

// "?" appears only for a value outside the enumerators.
std::string_view typeName(FieldType type) {
    switch (type) {
    case FieldType::Text:
        return "Text";
    case FieldType::Memo:
        return "Memo";
    case FieldType::Integer:
        return "Integer";
    case FieldType::SmallInt:
        return "SmallInt";
    case FieldType::Boolean:
        return "Boolean";
    case FieldType::Date:
        return "Date";
    case FieldType::Time:
        return "Time";
    case FieldType::AutoInc:
        return "AutoInc";
    }
    return "?";
}

// setText writes over data_ without freeing a block, so it runs only on a value holding none, as
// in the constructors. A 22-byte text stays inline with textLen_ 22; a 23-byte one takes a heap
// block.
void Value::setText(std::string_view text) {
    kind_ = Kind::Text;
    if (text.size() <= kInline) {
        if (!text.empty())
            std::memcpy(data_, text.data(), text.size());
        textLen_ = std::uint8_t(text.size());
        return;
    }
    auto* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    put(block);
    // The length sits right after the pointer, where text() reads it back.
    put(text.size(), sizeof block);
    textLen_ = kHeapText;
}

void Value::copyFrom(const Value& other) {
    // A heap text needs a block of its own; any inline value, whatever its kind, is copied byte
    // for byte.
    if (other.onHeap()) {
        setText(other.text());
        return;
    }
    std::memcpy(data_, other.data_, sizeof data_);
    textLen_ = other.textLen_;
    kind_ = other.kind_;
}

bool operator==(const Value& a, const Value& b) {
    // Kinds must agree, so Integer 1 and Boolean true differ and two nulls are equal; texts
    // compare byte for byte, case included.
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case Value::Kind::Null:
        return true;
    case Value::Kind::Text:
        return a.text() == b.text();
    case Value::Kind::Integer:
        return a.integer() == b.integer();
    case Value::Kind::Boolean:
        return a.boolean() == b.boolean();
    case Value::Kind::Date:
        return a.date() == b.date();
    case Value::Kind::Time:
        return a.time() == b.time();
    }
    return false;
}

std::string Value::toString() const {
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Text:
        return std::string(text());
    case Kind::Integer:
        return std::to_string(integer());
    case Kind::Boolean:
        return boolean() ? "True" : "False";
    case Kind::Date: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date().year, date().month, date().day);
        return buf;
    }
    case Kind::Time: {
        char buf[40];
        const Time t = time();
        // A time of 9:05:00 with 250 ms gives "09:05:00.250"; with 0 ms it gives "09:05:00".
        if (t.msec != 0)
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second,
                          t.msec);
        else
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        return buf;
    }
    }
    return {};
}

std::int32_t Value::toInteger() const {
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        return integer();
    case Kind::Boolean:
        return boolean() ? 1 : 0;
    case Kind::Text:
        if (auto n = value_ops::parseInteger(text()))
            return *n;
        throw Error("'" + std::string(text()) + "' is not a valid integer value");
    default:
        // Dates and times never convert to integers; the message quotes their string form.
        throw Error("'" + toString() + "' is not a valid integer value");
    }
}

bool Value::toBoolean() const {
    switch (kind()) {
    case Kind::Null:
        return false;
    case Kind::Boolean:
        return boolean();
    case Kind::Integer:
        return integer() != 0;
    case Kind::Text:
        if (auto b = value_ops::parseBoolean(text()))
            return *b;
        throw Error("'" + std::string(text()) + "' is not a valid boolean value");
    default:
        throw Error("'" + toString() + "' is not a valid boolean value");
    }
}

namespace value_ops {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// No overflow check: callers pass at most nine digits, or fixed widths of two or four.
bool digits(std::string_view s, int& out) {
    if (s.empty())
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view s) {
    // Files hold plain digits: up to nine of them are always in range, no further checks.
    if (int v = 0; s.size() <= 9 && digits(s, v))
        return v;
    // The slow path allows blanks or tabs around the number, a leading '+', and a '-' read by
    // from_chars. Trailing characters or overflow give nullopt: " +42 " is 42, while "12a" and
    // "3000000000" fail.
    s = trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    std::int32_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<bool> parseBoolean(std::string_view s) {
    s = trim(s);
    using text::equalsIgnoringAsciiCase;
    // Words compare ignoring ASCII case; "1" and "0" are the only digit forms.
    if (equalsIgnoringAsciiCase(s, "true") || equalsIgnoringAsciiCase(s, "t") || s == "1")
        return true;
    if (equalsIgnoringAsciiCase(s, "false") || equalsIgnoringAsciiCase(s, "f") || s == "0")
        return false;
    return std::nullopt;
}

bool validDate(const Date& d) {
    // The table lets February have 29 days, and the leap rule below decides: 1900 is not a leap
    // year (divisible by 100 but not by 400), while 2000 is.
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    if (d.day > days[d.month - 1])
        return false;
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    return !(d.month == 2 && d.day == 29 && !leap);
}

bool validTime(const Time& t) {
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
           t.second < 60 && t.msec >= 0 && t.msec < 1000;
}

std::optional<Date> parseDate(std::string_view s) {
    s = trim(s);
    Date d;
    // Accepts "YYYY-MM-DD" or "YYYYMMDD" with digits only; signs, blanks inside or other
    // separators fail.
    if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
        if (!digits(s.substr(0, 4), d.year) || !digits(s.substr(5, 2), d.month) ||
            !digits(s.substr(8, 2), d.day))
            return std::nullopt;
    } else if (s.size() == 8) {
        if (!digits(s.substr(0, 4), d.year) || !digits(s.substr(4, 2), d.month) ||
            !digits(s.substr(6, 2), d.day))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!validDate(d))
        return std::nullopt;
    return d;
}

std::optional<Time> parseTime(std::string_view s) {
    s = trim(s);
    Time t;
    if (s.size() < 5 || s[2] != ':' || !digits(s.substr(0, 2), t.hour) ||
        !digits(s.substr(3, 2), t.minute))
        return std::nullopt;
    // After "HH:MM" the seconds are optional. Milliseconds after the seconds need exactly three
    // digits, with or without a '.': "12:30:05.250" and "12:30:05250" both give 250 ms, while
    // "12:30:05.25" fails.
    s.remove_prefix(5);
    if (!s.empty()) {
        if (s.size() < 3 || s[0] != ':' || !digits(s.substr(1, 2), t.second))
            return std::nullopt;
        s.remove_prefix(3);
        if (!s.empty() && s[0] == '.')
            s.remove_prefix(1);
        if (!s.empty()) {
            if (s.size() != 3 || !digits(s, t.msec))
                return std::nullopt;
        }
    }
    if (!validTime(t))
        return std::nullopt;
    return t;
}

Value convert(const Value& v, FieldType type, int size) {
    using K = Value::Kind;
    // Null converts to null for every type.
    if (v.isNull())
        return v;
    switch (type) {
    case FieldType::Text: {
        std::string s = v.toString();
        // size counts code points. utf8PrefixBytes gives the byte length of the first size
        // characters, so a multi-byte character is never split; a size of 0 or less leaves the
        // text whole.
        if (size > 0 && s.size() > std::size_t(size)) {
            const std::size_t n = text::utf8PrefixBytes(s, std::size_t(size));
            s.resize(n);
        }
        return Value(std::move(s));
    }
    case FieldType::Memo:
        return v.kind() == K::Text ? v : Value(v.toString());
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::SmallInt: {
        // Blank text becomes null rather than an error. Integer and AutoInc take the whole int32
        // range from toInteger; only SmallInt is narrowed.
        if (v.kind() == K::Text && trim(v.text()).empty())
            return Value();
        if (v.kind() == K::Date || v.kind() == K::Time)
            throw Error("'" + v.toString() + "' is not a valid integer value");
        const std::int32_t n = v.toInteger();
        if (type == FieldType::SmallInt && (n < -32768 || n > 32767))
            throw Error(std::to_string(n) + " is out of the range -32768..32767");
        return Value(int(n));
    }
    case FieldType::Boolean:
        if (v.kind() == K::Text && trim(v.text()).empty())
            return Value();
        if (v.kind() == K::Date || v.kind() == K::Time)
            throw Error("'" + v.toString() + "' is not a valid boolean value");
        return Value(v.toBoolean());
    case FieldType::Date:
        // Only a date, or a text that parses as one, becomes a date; an integer or boolean throws.
        if (v.kind() == K::Date)
            return v;
        if (v.kind() == K::Text) {
            if (trim(v.text()).empty())
                return Value();
            if (auto d = parseDate(v.text()))
                return Value(*d);
        }
        throw Error("'" + v.toString() + "' is not a valid date");
    case FieldType::Time:
        if (v.kind() == K::Time)
            return v;
        if (v.kind() == K::Text) {
            if (trim(v.text()).empty())
                return Value();
            if (auto t = parseTime(v.text()))
                return Value(*t);
        }
        throw Error("'" + v.toString() + "' is not a valid time");
    }
    return v;
}

int compareKeys(const Value& a, const Value& b, bool ci) {
    const auto ka = a.kind();
    const auto kb = b.kind();
    // Different kinds order by their enumerator (Null, Text, Integer, Boolean, Date, Time), so an
    // integer key sorts after every text.
    if (ka != kb)
        return ka < kb ? -1 : 1; // null (kind 0) first
    switch (ka) {
    case Value::Kind::Null:
        return 0;
    case Value::Kind::Text:
        return text_util::compare(a.text(), b.text(), ci);
    case Value::Kind::Integer:
        return a.integer() < b.integer() ? -1 : (a.integer() > b.integer() ? 1 : 0);
    case Value::Kind::Boolean:
        // false sorts before true.
        return int(a.boolean()) - int(b.boolean());
    case Value::Kind::Date:
        // Dates compare by year, then month, then day, through the defaulted <=>.
        return a.date() < b.date() ? -1 : (a.date() == b.date() ? 0 : 1);
    case Value::Kind::Time:
        return a.time() < b.time() ? -1 : (a.time() == b.time() ? 0 : 1);
    }
    return 0;
}

} // namespace value_ops
} // namespace zd::ds
