/*
 * Builds the simulated player's answer lines as compact JSON using ordered_json, so keys come out
 * in insertion order. Each builder assembles its object in the order of the shapes in the header,
 * adds "id" through withId only when an id is given, and passes the result through compact.
 * Optional texts are added only when they are non-empty.
 */
#include "tools/player-sim/Answers.h"

namespace zd::sim {

std::string compact(const Json& v) {
    // Indent -1 gives one line without blanks; the replace handler writes U+FFFD for invalid UTF-8
    // instead of throwing, so a bad title still yields an answer.
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json entryObject(const Entry& entry) {
    Json o = Json::object();
    o["title"] = entry.title;
    if (!entry.subtitle.empty())
        o["subtitle"] = entry.subtitle;
    if (!entry.icon.empty())
        o["icon"] = entry.icon;
    if (!entry.url.empty())
        o["url"] = entry.url;
    if (!entry.type.empty())
        o["type"] = entry.type;
    // Only playable entries carry "av"; false is left out, not written.
    if (entry.playable)
        o["av"] = true;
    return o;
}

namespace {

Json withId(std::string_view id) {
    Json o = Json::object();
    if (!id.empty())
        o["id"] = std::string(id);
    return o;
}

} // namespace

std::string browseAnswer(std::string_view id, int channel, const Level& level) {
    Json item = Json::object();
    item["title"] = level.title;
    item["url"] = level.url;
    item["type"] = "container";

    Json items = Json::array();
    for (const Entry& e : level.entries)
        items.push_back(entryObject(e));

    Json result = Json::object();
    result["item"] = std::move(item);
    // count is the number of entries, written just before the items array.
    result["count"] = level.entries.size();
    result["items"] = std::move(items);

    Json o = withId(id);
    // E.g. channel 2 gives "ch2".
    o["channel"] = "ch" + std::to_string(channel);
    o["result"] = std::move(result);
    return compact(o);
}

std::string infoAnswer(const NowPlaying& info) {
    Json result = Json::object();
    result["title"] = info.title;
    if (!info.description.empty())
        result["description"] = info.description;
    result["creator"] = info.creator;
    if (!info.subtitle.empty())
        result["subtitle"] = info.subtitle;
    if (!info.icon.empty())
        result["icon"] = info.icon;
    result["state"] = info.state;

    Json o = withId("info");
    o["result"] = std::move(result);
    return compact(o);
}

std::string volumeAnswer(int level, bool muted) {
    Json result = Json::object();
    // operator[] on missing keys creates the nested objects, giving
    // {"value":{"volume":{"level":N}}}.
    result["value"]["volume"]["level"] = level;
    result["mute"] = muted;
    Json o = withId("volume");
    o["result"] = std::move(result);
    return compact(o);
}

std::string errorAnswer(std::string_view id, int code, std::string_view message) {
    Json o = withId(id);
    o["error"] = {{"code", code}, {"message", std::string(message)}};
    return compact(o);
}

std::string resultAnswer(std::string_view id, const Json& result) {
    Json o = withId(id);
    o["result"] = result;
    return compact(o);
}

std::string oversizedAnswer(std::size_t length) {
    // With both ends fixed, only the title grows: for a long length the line is head, padding
    // 'x's, tail. For a length below head plus tail, resize cuts the line, e.g. length 10 keeps
    // the first ten characters of head.
    static const std::string head = R"({"id":"info","result":{"title":")";
    static const std::string tail = R"(","creator":""}})";
    std::string line = head;
    if (length > head.size() + tail.size())
        line.append(length - head.size() - tail.size(), 'x');
    line += tail;
    line.resize(length, 'x');
    return line;
}

} // namespace zd::sim
