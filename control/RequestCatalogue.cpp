/*
 * Builds each request line sent to a player from fixed JSON text and the caller's values. Fixed
 * requests return constant text; the others join their pieces with concat, which sizes the result
 * once before appending. Browsing and playing with context share contextTail, which closes the
 * item object and adds index, parent and the zone's AV URL. takeCloseChannelRequests turns the
 * pending channels into close lines, and wireLine adds the line end.
 */
#include "control/RequestCatalogue.h"

#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace zd::RequestCatalogue {

namespace {

std::string concat(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const auto piece : pieces) {
        size += piece.size();
    }
    std::string line;
    line.reserve(size);
    for (const auto piece : pieces) {
        line.append(piece);
    }
    return line;
}

std::string contextTail(std::string_view var, int index, std::string_view parent,
                        std::string_view memberId) {
    const auto indexText = std::to_string(index);
    // contextTail("V", 3, "P", "M") gives
    // V},"index":3,"parent":P,"avUrl":"nuvoremote:memberId-M//stable/av/"}}}; parent goes in
    // without quotes of its own.
    return concat({var, R"(},"index":)", indexText, R"(,"parent":)", parent,
                   R"(,"avUrl":"nuvoremote:memberId-)", memberId, R"(//stable/av/"}}})"});
}

} // namespace

std::string BrowseTopLevel() {
    return R"({"id": "req-TopLevel" ,"url":"/stable/music/", "method" : "browse"})";
}

std::string QueryVolume() {
    return R"({"url" : "/stable/av/volume" , "method" : "browse"})";
}

std::string QueryInfo() {
    return R"({"url" : "/stable/av/info" , "method" : "browse"})";
}

std::string InvokePlay() {
    return R"({"url" : "/stable/av/play" , "method" : "invoke"})";
}

std::string InvokePause() {
    return R"({"url" : "/stable/av/pause" , "method" : "invoke"})";
}

std::string InvokeStop() {
    return R"({"url" : "/stable/av/stop" , "method" : "invoke"})";
}

std::string SetMuteOn() {
    return R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : true}}})";
}

std::string SetMuteOff() {
    return R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : false}}})";
}

std::string BrowseSource(std::string_view url) {
    return concat({R"({"id": "req-Library" ,"url":")", url, R"(", "method" : "browse"})"});
}

std::string libraryCategoryFor(std::string_view category) {
    static constexpr std::array<std::string_view, 3> known{"artists", "albums", "genres"};
    // The comparison is made on the lower-cased title: "Albums" browses albums, while "Songs"
    // falls back to artists.
    auto lower = text::toAsciiLower(category);
    if (std::find(known.begin(), known.end(), lower) == known.end()) {
        return "artists";
    }
    return lower;
}

std::string BrowseLibraryCategory(std::string_view category) {
    return concat({R"({"id": "req-Library" ,"url":"/stable/library/)", libraryCategoryFor(category),
                   R"(/", "method" : "browse"})"});
}

std::string BrowseWithContext(std::string_view url, std::string_view var, int index,
                              std::string_view parent, std::string_view memberId) {
    // url is put between quotes here, but var becomes the start of the item object's contents as
    // given.
    return concat({R"({"id":"req-Library","url":")", url, R"(","method":"browse",)",
                   R"("params":{"context":{"item":{)", contextTail(var, index, parent, memberId)});
}

std::string PlayWithContext(std::string_view var, int index, std::string_view parent,
                            std::string_view memberId) {
    return concat(
        {R"({"id":"req-LibPlay","url":"/stable/contextAv/load","method":"invoke","params":{"context":{"item":{)",
         contextTail(var, index, parent, memberId)});
}

std::string CloseChannel(std::string_view channel) {
    // CloseChannel("3") sends the id "req-close3" and the channel "ch3".
    return concat({R"({"id" : "req-close)", channel, R"(", "method" : "close", "params" : {)",
                   R"("channel" : "ch)", channel, R"("}})"});
}

std::string SetVolume(int level) {
    // The track bar's range; a level outside it is no volume the player knows.
    const auto levelText = std::to_string(std::clamp(level, 0, 100));
    // SetVolume(150) sends 100 and SetVolume(-5) sends 0.
    return concat(
        {R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : )",
         levelText, "}}}"});
}

std::vector<std::string> takeCloseChannelRequests(std::vector<std::string>& closingChannels) {
    std::vector<std::string> lines;
    lines.reserve(closingChannels.size());
    for (const auto& channel : closingChannels) {
        lines.push_back(CloseChannel(channel));
    }
    // The list is emptied once its lines are built, so a second call returns no lines until
    // channels are added again.
    closingChannels.clear();
    return lines;
}

std::string wireLine(std::string_view request) {
    return concat({request, "\r\n"});
}

} // namespace zd::RequestCatalogue
