#pragma once

// The player's status page "/home.fcgi": the friendly name stands in a table row.

#include "platform/text/Utf8.h"

#include <string>
#include <string_view>

namespace zd {

// The text between the first "Friendly Name</td><td>" and the next "</td" after it, as
// written (no trimming, no entity decoding), in UTF-8. The page is decoded as UTF-8 when it
// is valid UTF-8, otherwise as Windows-1252. Empty when the row is missing or not closed.
std::string friendlyNameFromStatusPage(std::string_view page);

// `bytes` as UTF-8 text: unchanged when they are valid UTF-8, otherwise read as Windows-1252.
std::string utf8OrWindows1252(std::string_view bytes);

using text::isValidUtf8;

} // namespace zd
