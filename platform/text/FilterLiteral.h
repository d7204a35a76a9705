#pragma once

#include <string>
#include <string_view>

namespace zd::text {

// `value` as a quoted literal of a table filter: in single quotes, each quote inside
// doubled ("it's" gives 'it''s'). Any text round-trips through the filter parser.
std::string quoteFilterLiteral(std::string_view value);

} // namespace zd::text
