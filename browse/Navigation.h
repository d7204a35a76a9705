#pragma once

// What a click in the player's menu sends: the source buttons and the item list. Qt-free, so
// the window and zonedeck-ctl walk the menu with the same rules.

#include "browse/BrowseCutter.h"

#include <array>
#include <string>
#include <string_view>

namespace zd {

// The URL a row without url key gets from the value rule; such a row sends nothing.
inline constexpr std::string_view kNoUrl = "\":";

// A source button: the top-level title it looks up (exact, ignoring case) and the library
// menu mode (`LibItems`) it leaves behind.
struct SourceButton {
    std::string_view title;
    bool libItems = false;
};
inline constexpr std::array<SourceButton, 4> kSourceButtons{{
    {"TuneIn", false},
    {"Library", true},
    {"Line In", false},
    {"Bluetooth", false},
}};

// True when `a` and `b` are equal ignoring ASCII letter case (the table filter's "=").
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The row a source button with `title` takes: the first of `rows` (in Counter order) whose
// Title equals it ignoring case; nullptr when none does (the button then sends nothing).
const BrowseRow* findSourceRow(const std::vector<BrowseRow>& rows, std::string_view title);

// What a click on an enabled item-list entry does (lbChannelsItemClick).
struct ItemClick {
    // False for a header or footer row: nothing is sent and the library menu mode stays.
    bool selectable = false;
    // The request to send; empty when none (a row without URL).
    std::string request;
    // Close the control connection before sending (the context requests).
    bool closeFirst = false;
    // The request browses a level with context (the window shows its waiting panel).
    bool browsesWithContext = false;
};

// The click on `row`, shown at list position `index` (from 0, header rows included), in
// library menu mode `libItems`, for the zone whose MAC is `memberId`. In library menu mode the
// row's Title picks the category; otherwise a playable row plays with context and any other
// row browses with context. A selectable row ends library menu mode.
ItemClick itemClick(const BrowseRow& row, int index, bool libItems, std::string_view memberId);

} // namespace zd
