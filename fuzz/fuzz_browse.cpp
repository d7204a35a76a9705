/*
 * Cuts arbitrary text as a top-level answer and as a library browse answer. It checks the row
 * count and each column's width, and for pure-ASCII input it compares the result with the literal
 * reference cutter.
 */
#include "browse/BrowseCutter.h"
#include "control/MarkerCut.h"
#include "platform/text/Utf8.h"
#include "tests/protocol/LiteralBrowseCutter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::size_t chars(const std::string& text) {
    return zd::text::utf8CharCount(text);
}

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string base = "http://icons.example/icons/png/light/";
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    for (const auto kind : {zd::BrowseLevelKind::TopLevel, zd::BrowseLevelKind::Library}) {
        const auto level = zd::cutBrowseAnswer(text, kind, base);
        // There is always at least one row, and never more than one per input byte plus one.
        check(!level.rows.empty() && level.rows.size() <= size + 1);
        for (const auto& row : level.rows) {
            // Widths are counted in UTF-8 characters, not bytes, so a two-byte character counts
            // once.
            check(chars(row.Title) <= zd::BrowseRow::kTitleWidth);
            check(chars(row.Icon) <= zd::BrowseRow::kIconWidth);
            check(chars(row.Var) <= zd::BrowseRow::kVarWidth);
            check(chars(row.URL) <= zd::BrowseRow::kUrlWidth);
        }
        if (ascii) {
            check(zd::literal::sameLevel(level, zd::literal::cut(text, kind, base)));
        }
    }
    (void)zd::sourceButtonsFor(zd::cutBrowseAnswer(text, zd::BrowseLevelKind::TopLevel, base).rows);
    return 0;
}
