#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace zd::ds {

// Every failure of the table engine is a ds::Error (or one of the kinds below) whose message
// names the table and, where it helps, the field, index, filter text or file.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A post that would give a unique index a second row with the same key. Nothing is stored and
// the row stays in edit or insert state.
class KeyViolation : public Error {
public:
    using Error::Error;
};

// A filter text that does not parse, or names an unknown or calculated field. The message
// quotes the filter text.
class FilterError : public Error {
public:
    using Error::Error;
};

// A table file that cannot be read, parsed or written. The message names the file.
class FileError : public Error {
public:
    using Error::Error;
};

// The kinds of a column or field.
enum class FieldType : std::uint8_t {
    Text,     // at most `size` characters (UTF-8 code points); longer values are cut
    Memo,     // text of any length
    Integer,  // 32-bit signed
    SmallInt, // 16-bit signed; values outside the range are refused
    Boolean,
    Date,
    Time,
    AutoInc, // 32-bit signed; a new row without a value gets the next number on post
};

// Name of a type as error messages show it ("Text", "Integer", ...).
std::string_view typeName(FieldType type);

// A calendar date. No validation beyond what the conversions need.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// A time of day with milliseconds.
struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    friend auto operator<=>(const Time&, const Time&) = default;
};

// One cell: null, or a text, integer, boolean, date or time. Null is its own state, distinct
// from 0 and from the empty text. Values are plain copies; nothing refers back to a table.
class Value {
public:
    enum class Kind : std::uint8_t { Null, Text, Integer, Boolean, Date, Time };

    Value() = default; // null
    Value(std::nullptr_t) {}
    Value(const char* text) : v_(std::string(text)) {}
    Value(std::string text) : v_(std::move(text)) {}
    Value(std::string_view text) : v_(std::string(text)) {}
    Value(int number) : v_(std::int32_t(number)) {}
    Value(bool flag) : v_(flag) {}
    Value(Date date) : v_(date) {}
    Value(Time time) : v_(time) {}

    Kind kind() const { return Kind(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // The stored alternative. Precondition: kind() matches (std::bad_variant_access otherwise).
    const std::string& text() const { return std::get<std::string>(v_); }
    std::int32_t integer() const { return std::get<std::int32_t>(v_); }
    bool boolean() const { return std::get<bool>(v_); }
    const Date& date() const { return std::get<ds::Date>(v_); }
    const Time& time() const { return std::get<ds::Time>(v_); }

    // Conversions as fields offer them (see Field). toString: null gives "", integers their
    // decimal form, booleans "True"/"False", dates "YYYY-MM-DD", times "HH:MM:SS" (with ".zzz"
    // when the milliseconds are not 0). toInteger: null gives 0, text must be a decimal number
    // in range (surrounding blanks allowed), booleans give 1/0; throws ds::Error otherwise.
    // toBoolean: null gives false, text "True"/"False" (any case, also "1"/"0"), integers
    // non-zero; throws ds::Error otherwise.
    std::string toString() const;
    std::int32_t toInteger() const;
    bool toBoolean() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::string, std::int32_t, bool, ds::Date, ds::Time> v_;
};

} // namespace zd::ds
