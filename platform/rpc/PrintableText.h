#pragma once

#include <string>
#include <string_view>

namespace zd::rpc {

// Text from elsewhere (a server's error text, a name, a table value) made safe to print on a
// terminal: control characters (C0, DEL, C1), the Unicode line and paragraph separators and
// bytes that are not UTF-8 are written as escapes (`\n`, `\r`, `\t`, `\x1b`, `\u0085`,
// `\u2028`, `\xff`), so the text can neither break a line nor drive the terminal. Everything
// else, Dutch letters included, passes unchanged.
std::string printableText(std::string_view text);

} // namespace zd::rpc
