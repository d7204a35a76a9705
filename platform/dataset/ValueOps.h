#pragma once

#include "platform/dataset/Value.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Conversions and comparisons shared by fields, indexes, filters and files.
namespace zd::ds::value_ops {

// A whole decimal number in 32-bit range, blanks around it allowed.
std::optional<std::int32_t> parseInteger(std::string_view s);
// "True"/"False"/"T"/"F"/"1"/"0", any case.
std::optional<bool> parseBoolean(std::string_view s);
// "YYYY-MM-DD" or "YYYYMMDD".
std::optional<Date> parseDate(std::string_view s);
// "HH:MM", "HH:MM:SS", "HH:MM:SS.zzz" or "HH:MM:SSzzz".
std::optional<Time> parseTime(std::string_view s);

bool validDate(const Date& d);
bool validTime(const Time& t);

// `v` as a value of `type`: text is cut to `size` characters (Text only, size > 0; 0 keeps
// it whole); an empty text gives
// null for every type but Text and Memo. Throws ds::Error with a message that quotes the
// value when it cannot be converted or is out of range.
Value convert(const Value& v, FieldType type, int size);

// Orders two values of one column: null first, then by value; text per `ci`.
int compareKeys(const Value& a, const Value& b, bool ci);

} // namespace zd::ds::value_ops
