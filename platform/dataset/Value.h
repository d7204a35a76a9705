#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant> // std::bad_variant_access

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
//
// 24 bytes: a table holds one per column and row, and loading a file builds hundreds of
// thousands of them, so texts of up to 22 bytes (names, ids, labels) live inside the value and
// only longer ones take a heap block.
class Value {
public:
    enum class Kind : std::uint8_t { Null, Text, Integer, Boolean, Date, Time };

    Value() noexcept = default; // null
    Value(std::nullptr_t) noexcept {}
    Value(const char* text) : Value(std::string_view(text)) {}
    Value(const std::string& text) : Value(std::string_view(text)) {}
    Value(std::string_view text) { setText(text); }
    Value(int number) noexcept : kind_(Kind::Integer) { put(std::int32_t(number)); }
    Value(bool flag) noexcept : kind_(Kind::Boolean) { put(flag); }
    Value(Date date) noexcept : kind_(Kind::Date) { put(date); }
    Value(Time time) noexcept : kind_(Kind::Time) { put(time); }

    Value(const Value& other) { copyFrom(other); }
    Value(Value&& other) noexcept { stealFrom(other); }
    Value& operator=(const Value& other) {
        if (this != &other) {
            Value copy(other);
            release();
            stealFrom(copy);
        }
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            release();
            stealFrom(other);
        }
        return *this;
    }
    ~Value() { release(); }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }

    // The stored value. Precondition: kind() matches (std::bad_variant_access otherwise).
    // A text view stays valid while the value lives unchanged.
    std::string_view text() const {
        expect(Kind::Text);
        if (textLen_ != kHeapText)
            return {reinterpret_cast<const char*>(data_), textLen_};
        return {get<const char*>(0), get<std::size_t>(sizeof(const char*))};
    }
    std::int32_t integer() const {
        expect(Kind::Integer);
        return get<std::int32_t>(0);
    }
    bool boolean() const {
        expect(Kind::Boolean);
        return get<bool>(0);
    }
    ds::Date date() const {
        expect(Kind::Date);
        return get<ds::Date>(0);
    }
    ds::Time time() const {
        expect(Kind::Time);
        return get<ds::Time>(0);
    }

    // Conversions as fields offer them (see Field). toString: null gives "", integers their
    // decimal form, booleans "True"/"False", dates "YYYY-MM-DD", times "HH:MM:SS" (with ".zzz"
    // when the milliseconds are not 0). toInteger: null gives 0, text must be a decimal number
    // in range (surrounding blanks allowed), booleans give 1/0; throws ds::Error otherwise.
    // toBoolean: null gives false, text "True"/"False" (any case, also "1"/"0"), integers
    // non-zero; throws ds::Error otherwise.
    std::string toString() const;
    std::int32_t toInteger() const;
    bool toBoolean() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    static constexpr std::size_t kInline = 22;
    static constexpr std::uint8_t kHeapText = 0xFF;

    template <class T> void put(const T& v, std::size_t at = 0) noexcept {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(data_ + at, &v, sizeof v);
    }
    template <class T> T get(std::size_t at) const noexcept {
        T v;
        std::memcpy(&v, data_ + at, sizeof v);
        return v;
    }
    void expect(Kind k) const {
        if (kind_ != k)
            throw std::bad_variant_access();
    }
    bool onHeap() const { return kind_ == Kind::Text && textLen_ == kHeapText; }

    void setText(std::string_view text);
    void copyFrom(const Value& other);
    void stealFrom(Value& other) noexcept {
        std::memcpy(data_, other.data_, sizeof data_);
        textLen_ = other.textLen_;
        kind_ = other.kind_;
        other.textLen_ = 0;
        other.kind_ = Kind::Null;
    }
    void release() noexcept {
        if (onHeap())
            delete[] get<char*>(0);
    }

    alignas(8) unsigned char data_[kInline]{};
    std::uint8_t textLen_ = 0; // bytes of an inline text, or kHeapText
    Kind kind_ = Kind::Null;
};

static_assert(sizeof(Value) == 24);

} // namespace zd::ds
