/*
 * Wraps `value` in single quotes, doubling each quote inside it; the reserve fits exactly when
 * there are none.
 */
#include "platform/text/FilterLiteral.h"

namespace zd::text {

std::string quoteFilterLiteral(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (const char c : value) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    out += '\'';
    return out;
}

} // namespace zd::text
