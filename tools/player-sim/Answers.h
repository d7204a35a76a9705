#pragma once

// Answer lines of the simulated player. The program cuts answers with fixed texts instead of
// reading them as JSON, so every builder here fixes the key order and writes compact JSON
// (no blanks): the program relies on "id" markers, a "channel" value directly followed by
// "result", an item object that opens with "title", a count directly followed by the entry
// array, "av":true on playable entries, and the followers of the info and volume answers.
// docs/player-sim.md shows every shape.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zd::sim {

using Json = nlohmann::ordered_json;

// One entry of a menu level. Empty texts are left out of the answer rather than written as
// "": the program would not see an empty value as empty.
struct Entry {
    std::string title;
    std::string subtitle;
    std::string icon; // an http:// address or "skin:" plus a name
    std::string url;
    std::string type; // "container", "audio", "header" or "footer"; rows without type are inert
    bool playable = false;
};

// A menu level: the heading item and its entries, in answer order.
struct Level {
    std::string title;
    std::string url;
    std::vector<Entry> entries;
};

// What the info answer reports. Without description or subtitle the program shows the play
// image and hides pause and stop, which is how a paused or stopped player is presented.
struct NowPlaying {
    std::string title;
    std::string description; // left out when empty
    std::string creator;
    std::string subtitle; // left out when empty
    std::string icon;     // left out when empty
    std::string state;    // "idle", "playing", "paused" or "stopped"
};

// Compact JSON of v, invalid UTF-8 replaced rather than thrown on.
std::string compact(const Json& v);

// The entry object as it stands in a browse answer.
Json entryObject(const Entry& entry);

// {"id":ID,"channel":"chN","result":{"item":{"title":...},"count":N,"items":[...]}}
// An empty id leaves the "id" member out.
std::string browseAnswer(std::string_view id, int channel, const Level& level);

// {"id":"info","result":{"title":...,"description":...,"creator":...,"subtitle":...,"icon":...}}
std::string infoAnswer(const NowPlaying& info);

// {"id":"volume","result":{"value":{"volume":{"level":N}},"mute":B}}: the level is followed
// directly by "}},\"", the mark "mute":true appears only when muted.
std::string volumeAnswer(int level, bool muted);

// {"id":ID,"error":{"code":C,"message":M}}; an empty id leaves "id" out.
std::string errorAnswer(std::string_view id, int code, std::string_view message);

// {"id":ID,"result":R}; an empty id leaves "id" out.
std::string resultAnswer(std::string_view id, const Json& result);

// A line of exactly `length` characters that the program would route as an info answer if it
// accepted it: used to check that over-long lines are thrown away.
std::string oversizedAnswer(std::size_t length);

} // namespace zd::sim
