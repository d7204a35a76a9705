/*
 * Turns one info answer into the strip's title, subtitle, transport flags and cover URL by cutting
 * text between fixed key markers. startCoverFetch then decides from the cover URL whether a new
 * cover fetch is due.
 */
#include "playback/NowPlayingCut.h"

#include "control/MarkerCut.h"

namespace zd {

namespace {
namespace key {
constexpr std::string_view description = R"("description":")";
constexpr std::string_view title = R"("title":")";
constexpr std::string_view descriptionFollower = R"(","description":)";
constexpr std::string_view creatorFollower = R"(","creator":)";
constexpr std::string_view subtitle = R"("subtitle":")";
constexpr std::string_view icon = R"("icon":")";
} // namespace key
} // namespace

NowPlayingInfo cutNowPlaying(std::string_view line, std::string_view iconBase) {
    NowPlayingInfo info;
    // With a description the title line joins two cuts: title "A" and description "B" give "A -
    // B". Pause is shown in this case only.
    if (marker::occurs(line, key::description)) {
        info.pauseShown = true;
        info.title = std::string(marker::between(line, key::title, key::descriptionFollower));
        info.title += " - ";
        info.title += marker::between(line, key::description, key::creatorFollower);
    } else {
        info.title = std::string(marker::between(line, key::title, key::creatorFollower));
    }

    // A subtitle shows stop; without one, play shows instead, so exactly one of these two flags is
    // set.
    if (marker::occurs(line, key::subtitle)) {
        info.subtitle = std::string(marker::value(line, key::subtitle));
        info.stopShown = true;
    } else {
        info.playShown = true;
    }
    // A subtitle that repeats the title line is shown empty rather than twice.
    if (info.subtitle == info.title) {
        info.subtitle.clear();
    }

    if (marker::occurs(line, key::icon)) {
        info.ImgUrl = marker::skinRewrite(marker::value(line, key::icon), iconBase);
    }
    return info;
}

bool startCoverFetch(std::string_view ImgUrl, std::string& LastImgUrl) {
    // Repeating the same URL starts nothing, so a failed URL is retried only after a different one
    // has been started.
    if (ImgUrl.empty() || ImgUrl == LastImgUrl) {
        return false;
    }
    LastImgUrl = std::string(ImgUrl);
    return true;
}

} // namespace zd
