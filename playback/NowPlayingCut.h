#pragma once

// Cutting an info answer (what the zone plays) into what the now-playing strip shows.

#include <string>
#include <string_view>

namespace zd {

struct NowPlayingInfo {
    std::string title;       // title line: title, or title " - " description
    std::string subtitle;    // subtitle line; emptied when it equals the title line
    bool pauseShown = false; // the answer holds a description
    bool playShown = false;  // the answer holds no subtitle
    bool stopShown = false;  // the answer holds a subtitle
    std::string ImgUrl;      // cover URL after the skin rewrite; empty without icon key
};

// Cuts `line` (an answer carrying the info id). The title and description are cut up to the
// fixed followers ","description": and ","creator":, so whatever stands between a value and
// its follower belongs to the line; escape sequences stay as written. `iconBase` is the
// vendor icon base for "skin:" icons.
NowPlayingInfo cutNowPlaying(std::string_view line, std::string_view iconBase);

// Whether a cover fetch starts for `ImgUrl`: only for a non-empty URL other than the one last
// started, which then becomes `LastImgUrl`. A URL whose fetch failed is not tried again until
// another one has been started.
bool startCoverFetch(std::string_view ImgUrl, std::string& LastImgUrl);

} // namespace zd
