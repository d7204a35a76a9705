#pragma once

// The player's behaviour without sockets: its menu (a small music library, radio stations,
// line in and bluetooth), its now-playing and volume state, its browse channels, and the
// answers it gives to each request line. Standard library and nlohmann-json only, so the
// answers can be built and checked without a network, and fuzzed.

#include "tools/player-sim/Answers.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zd::sim {

// A request line as the player reads it. The program sends JSON objects with varying
// spacing; anything that is not a JSON object leaves `valid` false.
struct Request {
    bool valid = false;
    std::string id;
    std::string url;
    std::string method;
    Json params;
};

// Never throws. For a line that is no JSON object, `id` still holds the id it names, if any.
Request parseRequest(std::string_view line);

struct ModelOptions {
    std::string name = "Woonkamer";
    std::string mac = "001122AABBCC";
    // Scheme, host and port of the player's own web server, e.g. "http://127.0.0.2:8080";
    // list icons and covers point there.
    std::string artBase = "http://127.0.0.1";
    // Number of artists and of radio stations; 0 keeps the built-in 6 artists and 8 stations.
    int entries = 0;
    // List icons from the vendor's set instead of pictures on the player's web server, as
    // other firmware sends them: skin:artist, skin:album, skin:song, skin:station, and a
    // library category Folders (skin:folder) whose folders hold tracks.
    bool skinIcons = false;
};

enum class Transport { Idle, Playing, Paused, Stopped };

const char* transportName(Transport t);

// A snapshot of what the player holds, for tests.
struct ModelState {
    int volume = 25;
    bool muted = false;
    Transport transport = Transport::Idle;
    NowPlaying playing;           // what is loaded (shown fully while playing)
    std::string playingUrl;       // url of the loaded item, empty when idle
    std::set<int> openChannels;   // browse channels not yet closed
    int channelsOpened = 0;       // browse channels opened so far; the last one is this number
    std::optional<int> lastIndex; // "index" of the last play or browse with context
    std::string lastAvUrl;        // "avUrl" of the last play or browse with context
};

class PlayerModel {
public:
    explicit PlayerModel(ModelOptions options);

    void setArtBase(std::string base) { options_.artBase = std::move(base); }
    void setEntries(int entries) { options_.entries = entries; }
    const ModelOptions& options() const { return options_; }

    // The answer lines (without line end) for one request, in sending order. With `refuse`
    // the request changes nothing and is answered with an error carrying its id.
    std::vector<std::string> answer(const Request& request, bool refuse = false);

    // The menu level at a browse url, or nothing for an unknown url. Opens no channel.
    std::optional<Level> level(std::string_view url) const;

    // What an info answer would report while `url` plays; nothing when it is not playable.
    std::optional<NowPlaying> playable(std::string_view url) const;

    // The info answer for the current state.
    NowPlaying info() const;

    const ModelState& state() const { return state_; }

private:
    std::vector<std::string> browse(const Request& request);
    std::vector<std::string> invoke(const Request& request);
    std::vector<std::string> updateValue(const Request& request);
    std::vector<std::string> close(const Request& request);
    std::vector<std::string> playContext(const Request& request);
    void noteContext(const Json& context);

    int artistCount() const;
    int stationCount() const;
    Level topLevel() const;
    Level libraryLevel() const;
    Level artistsLevel() const;
    std::optional<Level> artistLevel(int artist) const;
    Level albumsLevel() const;
    std::optional<Level> albumLevel(int artist, int album) const;
    Level genresLevel() const;
    std::optional<Level> genreLevel(int genre) const;
    Level foldersLevel() const;
    std::optional<Level> folderLevel(int folder) const;
    // A list icon: the skin name with skinIcons, else the picture on the web server.
    std::string listIcon(std::string_view skin, std::string_view key) const;
    Level stationsLevel() const;
    Level lineInLevel() const;
    Level bluetoothLevel() const;
    std::string artistName(int artist) const;
    int albumCount(int artist) const;
    std::string albumTitle(int artist, int album) const;
    int trackCount(int artist) const;
    std::string trackTitle(int artist, int album, int track) const;
    Entry trackEntry(int artist, int album, int track) const;
    std::string art(std::string_view kind, std::string_view key) const;

    ModelOptions options_;
    ModelState state_;
};

} // namespace zd::sim
