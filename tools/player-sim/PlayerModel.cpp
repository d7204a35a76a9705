/*
 * Simulates a player's menu, playback and volume behind JSON request lines. parseRequest turns a
 * line into a Request, and PlayerModel::answer sends it by method to browse, invoke, updateValue
 * or close, each returning the answer lines built by the answer helpers. Menu levels are not
 * stored: level() and playable() rebuild them from a URL each time, from the fixed tables below
 * plus numbered generated entries when options_.entries is above 0. The state shared between calls
 * sits in state_: transport, volume, mute, open channels, and the index and avUrl of the last
 * context, which playContext falls back on when an item has no url.
 */
#include "tools/player-sim/PlayerModel.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zd::sim {

namespace {

// genre indexes kGenres; the two album titles match albumCount(), which gives 2 for every built-in
// artist.
struct FixedArtist {
    const char* name;
    int genre;
    std::array<const char*, 2> albums;
};

// A small library that looks like a real one: accents included, so that text passes
// through the program unchanged in both directions.
constexpr std::array<FixedArtist, 6> kArtists{{
    {"Noordzee Kwartet", 0, {"Eb en Vloed", "Havenlichten"}},
    {"C\xC3\xA9line Aubert", 1, {"Rue des Lilas", "Minuit"}},
    {"Marco Vidal", 2, {"Sol y Sombra", "Camino"}},
    {"Ada Lindqvist", 0, {"Northern Lights", "Frost"}},
    {"Blue Harbour", 3, {"Low Tide", "Harbour Nights"}},
    {"The Lowlands", 3, {"Polder Blues", "Dijkweg"}},
}};

// Indexed by FixedArtist::genre and by the number in /stable/library/genres/N/.
constexpr std::array<const char*, 4> kGenres{"Jazz", "Chanson", "Latin", "Rock"};

// Shared by all built-in albums in turn: 6 artists × 2 albums × 4 tracks give 48 slots, so
// trackTitle wraps round these 16 titles three times.
constexpr std::array<const char*, 16> kTrackTitles{
    "Morning Tide", "Lantern",          "Slow River",    "Blue Hour",
    "Paper Moon",   "Caf\xC3\xA9 Noir", "Long Way Home", "Saltwater",
    "Open Road",    "Wintergarden",     "Echoes",        "Night Train",
    "Harbour Song", "Old Bridge",       "Silver Lining", "Last Dance"};

struct FixedStation {
    const char* name;
    const char* tagline;
};

// The first stationCount() stations come from here; any beyond these eight are generated as
// "Station N".
constexpr std::array<FixedStation, 8> kStations{{
    {"Radio Noord", "Nieuws en muziek"},
    {"Jazz FM", "Smooth jazz"},
    {"Klassiek 24", "Klassieke muziek"},
    {"Zeezender", "Golden oldies"},
    {"City Beats", "Dance"},
    {"Radio Caf\xC3\xA9", "Chansons"},
    {"Nieuws Nu", "Nieuws"},
    {"Hollandse Hits", "Nederlandstalig"},
}};

// Tracks per album: kFixedTracks for the six built-in artists, kGeneratedTracks for generated ones
// (index 6 and up).
constexpr int kFixedTracks = 4;
constexpr int kGeneratedTracks = 3;

// Splits on '/' and drops empty pieces, so leading, trailing and doubled slashes are ignored:
// "/stable/library/artists/2/" gives stable, library, artists, 2. The views point into url, which
// must outlive the result.
std::vector<std::string_view> segments(std::string_view url) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < url.size()) {
        const std::size_t slash = url.find('/', i);
        const std::size_t end = slash == std::string_view::npos ? url.size() : slash;
        if (end > i)
            out.push_back(url.substr(i, end - i));
        // Past the last piece end is url.size(), so i becomes size + 1 and the loop stops.
        i = end + 1;
    }
    return out;
}

// Accepts only a whole string of decimal digits: "" and "x" fail in from_chars, "3x" fails the end
// check, "-1" fails v < 0, and a value too large for int fails as out of range.
std::optional<int> number(std::string_view s) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0)
        return std::nullopt;
    return v;
}

// True when seg starts with the segments in head; further segments are allowed.
bool is(const std::vector<std::string_view>& seg, std::initializer_list<std::string_view> head) {
    if (seg.size() < head.size())
        return false;
    return std::equal(head.begin(), head.end(), seg.begin());
}

// Gives an empty string when j is no object or the key is missing or not a string, so callers
// cannot tell those cases from an empty value.
std::string text(const Json& j, std::string_view key) {
    if (!j.is_object())
        return {};
    const auto it = j.find(std::string(key));
    if (it == j.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

// Walks the keys in order and returns a pointer into j, valid while j lives; null as soon as a
// step is no object or lacks the key. An empty path returns &j.
const Json* member(const Json& j, std::initializer_list<const char*> path) {
    const Json* cur = &j;
    for (const char* key : path) {
        if (!cur->is_object())
            return nullptr;
        const auto it = cur->find(key);
        if (it == cur->end())
            return nullptr;
        cur = &*it;
    }
    return cur;
}

} // namespace

// Also used as the "state" text in answers and in info().
const char* transportName(Transport t) {
    switch (t) {
    case Transport::Idle:
        return "idle";
    case Transport::Playing:
        return "playing";
    case Transport::Paused:
        return "paused";
    case Transport::Stopped:
        return "stopped";
    }
    // Reached only for a value outside the four enumerators.
    return "idle";
}

namespace {

// The id of a line that is no JSON (a value holding a double quote goes out unescaped), so
// that the error answer can still carry it.
std::string looseId(std::string_view line) {
    // Takes the first "id" anywhere in the line, skips spaces and colons, and reads up to the next
    // quote: in `{"id" : "r7", broken` it gives r7. Empty when no quoted value follows.
    std::size_t p = line.find("\"id\"");
    if (p == std::string_view::npos)
        return {};
    p += 4;
    while (p < line.size() && (line[p] == ' ' || line[p] == ':'))
        ++p;
    if (p >= line.size() || line[p] != '"')
        return {};
    const std::size_t end = line.find('"', p + 1);
    return end == std::string_view::npos ? std::string()
                                         : std::string(line.substr(p + 1, end - p - 1));
}

} // namespace

Request parseRequest(std::string_view line) {
    Request r;
    // Parsing without exceptions: a malformed line yields a discarded value instead of throwing.
    Json j = Json::parse(line.begin(), line.end(), nullptr, false);
    // Arrays and scalars count as invalid too; the id is still recovered from the raw text.
    if (j.is_discarded() || !j.is_object()) {
        r.id = looseId(line);
        return r;
    }
    r.valid = true;
    r.id = text(j, "id");
    r.url = text(j, "url");
    r.method = text(j, "method");
    // j is local, so params can be moved out; without params r.params keeps its default.
    if (const auto it = j.find("params"); it != j.end())
        r.params = std::move(*it);
    return r;
}

PlayerModel::PlayerModel(ModelOptions options) : options_(std::move(options)) {}

// The checks run in order: an invalid line gets 400 even while refusing, and refusal comes before
// any method is looked at. Every path here returns one line.
std::vector<std::string> PlayerModel::answer(const Request& request, bool refuse) {
    if (!request.valid)
        return {errorAnswer(request.id, 400, "bad request")};
    if (refuse)
        return {errorAnswer(request.id, 500, "request refused")};
    if (request.method == "browse")
        return browse(request);
    if (request.method == "invoke")
        return invoke(request);
    if (request.method == "updateValue")
        return updateValue(request);
    if (request.method == "close")
        return close(request);
    return {errorAnswer(request.id, 400, "unknown method")};
}

std::vector<std::string> PlayerModel::browse(const Request& request) {
    // These two URLs are answered from state without a level lookup, so they open no channel.
    if (request.url == "/stable/av/info")
        return {infoAnswer(info())};
    if (request.url == "/stable/av/volume")
        return {volumeAnswer(state_.volume, state_.muted)};
    std::optional<Level> found = level(request.url);
    if (!found)
        return {errorAnswer(request.id, 404, "unknown url")};
    // The context is noted only once the URL names a known level.
    if (const Json* context = member(request.params, {"context"}))
        noteContext(*context);
    // Channel numbers start at 1 and rise with every browse; closing one removes it from
    // openChannels but the number is never reused.
    const int channel = ++state_.channelsOpened;
    state_.openChannels.insert(channel);
    return {browseAnswer(request.id, channel, *found)};
}

std::vector<std::string> PlayerModel::invoke(const Request& request) {
    if (request.url == "/stable/contextAv/load")
        return playContext(request);
    // Transitions: play from paused or stopped (idle stays idle, nothing being loaded), pause only
    // from playing, stop from playing or paused. A request that changes nothing still succeeds and
    // reports the current state, so pause while stopped answers "stopped".
    Transport& t = state_.transport;
    if (request.url == "/stable/av/play") {
        if (t == Transport::Paused || t == Transport::Stopped)
            t = Transport::Playing;
    } else if (request.url == "/stable/av/pause") {
        if (t == Transport::Playing)
            t = Transport::Paused;
    } else if (request.url == "/stable/av/stop") {
        if (t == Transport::Playing || t == Transport::Paused)
            t = Transport::Stopped;
    } else {
        return {errorAnswer(request.id, 404, "unknown url")};
    }
    return {resultAnswer(request.id, Json{{"state", transportName(t)}})};
}

std::vector<std::string> PlayerModel::updateValue(const Request& request) {
    // Both URL spellings set the same volume and mute.
    if (request.url != "/stable/av/volume" && request.url != "nuvoApi:av/volume")
        return {errorAnswer(request.id, 404, "unknown url")};
    const Json* value = member(request.params, {"value"});
    // "int" is checked before "bool", so a value holding both sets only the volume. Levels are
    // clamped then truncated: 150 gives 100, -5 gives 0, 42.7 gives 42.
    if (value && value->is_object()) {
        if (const auto it = value->find("int"); it != value->end() && it->is_number()) {
            const double level = it->get<double>();
            state_.volume = static_cast<int>(std::clamp(level, 0.0, 100.0));
            return {resultAnswer(request.id, Json::object())};
        }
        if (const auto it = value->find("bool"); it != value->end() && it->is_boolean()) {
            state_.muted = it->get<bool>();
            return {resultAnswer(request.id, Json::object())};
        }
    }
    // Reached when value is missing, no object, or has neither key with the right type.
    return {errorAnswer(request.id, 400, "bad value")};
}

std::vector<std::string> PlayerModel::close(const Request& request) {
    // "ch12" removes channel 12; "ch", "c5" or "chx" leave the set unchanged.
    const std::string channel = text(request.params, "channel");
    // An unknown channel is acknowledged all the same: the program closes every channel it
    // noted, also ones of an earlier connection.
    if (channel.size() > 2 && channel.compare(0, 2, "ch") == 0) {
        if (const auto n = number(std::string_view(channel).substr(2)))
            state_.openChannels.erase(*n);
    }
    return {resultAnswer(request.id, Json::object())};
}

std::vector<std::string> PlayerModel::playContext(const Request& request) {
    // Without a context there is nothing to load, so 400.
    const Json* context = member(request.params, {"context"});
    if (!context)
        return {errorAnswer(request.id, 400, "no context")};
    // Noting the context first means the fallback below uses this request's own index.
    noteContext(*context);

    std::string url;
    if (const Json* item = member(*context, {"item"}))
        url = text(*item, "url");
    // A url naming no playable entry, or none at all, tries the fallback.
    std::optional<NowPlaying> found = playable(url);
    if (!found) {
        // An item without its url: take the entry at the index of the parent's level.
        const Json* parent = member(*context, {"parent"});
        const std::optional<Level> lvl = parent ? level(text(*parent, "url")) : std::nullopt;
        // Example: parent url /stable/tunein/ and index 3 pick entries[3]; entry 0 there is the
        // "Local Radio" header, so that is /stable/tunein/2. Header and footer entries have no
        // url, so picking one ends in 404.
        if (lvl && state_.lastIndex && *state_.lastIndex < static_cast<int>(lvl->entries.size())) {
            url = lvl->entries[static_cast<std::size_t>(*state_.lastIndex)].url;
            found = playable(url);
        }
    }
    if (!found)
        return {errorAnswer(request.id, 404, "nothing to play")};
    // A successful load plays at once, whatever the transport was before.
    state_.playing = *found;
    state_.playingUrl = url;
    state_.transport = Transport::Playing;
    return {resultAnswer(request.id, Json{{"state", "playing"}})};
}

void PlayerModel::noteContext(const Json& context) {
    // Cleared first, so a context without an integer index does not keep the previous one; a
    // missing avUrl becomes empty.
    state_.lastIndex.reset();
    if (const Json* index = member(context, {"index"}); index && index->is_number_integer())
        state_.lastIndex = index->get<int>();
    state_.lastAvUrl = text(context, "avUrl");
}

NowPlaying PlayerModel::info() const {
    NowPlaying n;
    n.state = transportName(state_.transport);
    // Idle reports only the state.
    if (state_.transport == Transport::Idle)
        return n;
    n.title = state_.playing.title;
    n.creator = state_.playing.creator;
    n.icon = state_.playing.icon;
    // Paused and stopped keep title, creator and icon but drop description and subtitle.
    if (state_.transport == Transport::Playing) {
        n.description = state_.playing.description;
        n.subtitle = state_.playing.subtitle;
    }
    return n;
}

// --- the menu -------------------------------------------------------------------------

int PlayerModel::artistCount() const {
    // A positive entries value replaces the count: 3 keeps artists 0 to 2, all built-in; 10 gives
    // the six built-in ones plus "Artist 7" to "Artist 10".
    return options_.entries > 0 ? options_.entries : static_cast<int>(kArtists.size());
}

int PlayerModel::stationCount() const {
    return options_.entries > 0 ? options_.entries : static_cast<int>(kStations.size());
}

// For example kind "cover" and key "album-2-1" give artBase + "/art/cover/album-2-1.png".
std::string PlayerModel::art(std::string_view kind, std::string_view key) const {
    std::string s = options_.artBase;
    s += "/art/";
    s += kind;
    s += '/';
    s += key;
    s += ".png";
    return s;
}

// Generated artists are named by 1-based number: index 6 is "Artist 7".
std::string PlayerModel::artistName(int artist) const {
    if (artist < static_cast<int>(kArtists.size()))
        return kArtists[static_cast<std::size_t>(artist)].name;
    return "Artist " + std::to_string(artist + 1);
}

// Two albums matching FixedArtist::albums for built-in artists, one for generated ones.
int PlayerModel::albumCount(int artist) const {
    return artist < static_cast<int>(kArtists.size()) ? 2 : 1;
}

// album must be below albumCount(artist); callers check it. A generated album is named after its
// artist's number, so artist 6 has "Album 7".
std::string PlayerModel::albumTitle(int artist, int album) const {
    if (artist < static_cast<int>(kArtists.size()))
        return kArtists[static_cast<std::size_t>(artist)].albums[static_cast<std::size_t>(album)];
    return "Album " + std::to_string(artist + 1);
}

int PlayerModel::trackCount(int artist) const {
    return artist < static_cast<int>(kArtists.size()) ? kFixedTracks : kGeneratedTracks;
}

std::string PlayerModel::trackTitle(int artist, int album, int track) const {
    if (artist < static_cast<int>(kArtists.size())) {
        // Example: artist 1, album 1, track 2 give (3) × 4 + 2 = 14, "Silver Lining"; artist 2,
        // album 0, track 0 give 16, which wraps to "Morning Tide".
        const auto i = static_cast<std::size_t>((artist * 2 + album) * kFixedTracks + track);
        return kTrackTitles[i % kTrackTitles.size()];
    }
    return "Track " + std::to_string(track + 1);
}

Entry PlayerModel::trackEntry(int artist, int album, int track) const {
    // Every track of an album shares the album's icon key, such as "album-1-0".
    const std::string key = std::to_string(artist) + '-' + std::to_string(album);
    Entry e;
    e.title = trackTitle(artist, album, track);
    e.subtitle = artistName(artist);
    e.icon = listIcon("skin:song", "album-" + key);
    // The trailing slash is harmless: playable() drops it, leaving six segments.
    e.url = "/stable/library/tracks/" + std::to_string(artist) + '/' + std::to_string(album) + '/' +
            std::to_string(track) + '/';
    e.type = "audio";
    e.playable = true;
    return e;
}

// Four containers whose icons are skin names whatever skinIcons says.
Level PlayerModel::topLevel() const {
    return {"Music",
            "/stable/music/",
            {
                {"Library", {}, "skin:library", "/stable/library/", "container", false},
                {"TuneIn", {}, "skin:tunein", "/stable/tunein/", "container", false},
                {"Line In", {}, "skin:linein", "/stable/linein/", "container", false},
                {"Bluetooth", {}, "skin:bluetooth", "/stable/bluetooth/", "container", false},
            }};
}

// With skinIcons the skin name is used as is; otherwise a picture URL under artBase.
std::string PlayerModel::listIcon(std::string_view skin, std::string_view key) const {
    return options_.skinIcons ? std::string(skin) : art("icon", key);
}

Level PlayerModel::libraryLevel() const {
    Level l{"Library",
            "/stable/library/",
            {
                {"Artists", {}, "skin:artists", "/stable/library/artists/", "container", false},
                {"Albums", {}, "skin:albums", "/stable/library/albums/", "container", false},
                {"Genres", {}, "skin:genres", "/stable/library/genres/", "container", false},
            }};
    // Folders exist only with skinIcons; level() and folderLevel() refuse them otherwise as well.
    if (options_.skinIcons)
        l.entries.push_back(
            {"Folders", {}, "skin:folders", "/stable/library/folders/", "container", false});
    return l;
}

Level PlayerModel::foldersLevel() const {
    Level l{"Folders", "/stable/library/folders/", {}};
    // Folders cover only built-in artists, and no more than artistCount().
    const int n = std::min(artistCount(), static_cast<int>(kArtists.size()));
    for (int a = 0; a < n; ++a) {
        Entry e;
        e.title = artistName(a);
        e.icon = "skin:folder";
        e.url = "/stable/library/folders/" + std::to_string(a) + '/';
        e.type = "container";
        l.entries.push_back(std::move(e));
    }
    return l;
}

std::optional<Level> PlayerModel::folderLevel(int folder) const {
    // A folder lists every track of every album of its artist, without header or footer.
    if (!options_.skinIcons || folder >= std::min(artistCount(), static_cast<int>(kArtists.size())))
        return std::nullopt;
    Level l{artistName(folder), "/stable/library/folders/" + std::to_string(folder) + '/', {}};
    for (int b = 0; b < albumCount(folder); ++b) {
        for (int t = 0; t < trackCount(folder); ++t)
            l.entries.push_back(trackEntry(folder, b, t));
    }
    return l;
}

Level PlayerModel::artistsLevel() const {
    Level l{"Artists", "/stable/library/artists/", {}};
    const int n = artistCount();
    l.entries.reserve(static_cast<std::size_t>(n));
    for (int a = 0; a < n; ++a) {
        Entry e;
        e.title = artistName(a);
        e.icon = listIcon("skin:artist", "artist-" + std::to_string(a));
        e.url = "/stable/library/artists/" + std::to_string(a) + '/';
        e.type = "container";
        l.entries.push_back(std::move(e));
    }
    return l;
}

std::optional<Level> PlayerModel::artistLevel(int artist) const {
    // Each album entry links to /stable/library/albums/A/B/, which level() hands to albumLevel().
    if (artist >= artistCount())
        return std::nullopt;
    Level l{artistName(artist), "/stable/library/artists/" + std::to_string(artist) + '/', {}};
    for (int b = 0; b < albumCount(artist); ++b) {
        Entry e;
        e.title = albumTitle(artist, b);
        e.subtitle = artistName(artist);
        e.icon =
            listIcon("skin:album", "album-" + std::to_string(artist) + '-' + std::to_string(b));
        e.url = "/stable/library/albums/" + std::to_string(artist) + '/' + std::to_string(b) + '/';
        e.type = "container";
        l.entries.push_back(std::move(e));
    }
    return l;
}

Level PlayerModel::albumsLevel() const {
    Level l{"Albums", "/stable/library/albums/", {}};
    for (int a = 0; a < artistCount(); ++a) {
        // The dereference holds a value because a < artistCount() passes artistLevel's check.
        const Level albums = *artistLevel(a);
        l.entries.insert(l.entries.end(), albums.entries.begin(), albums.entries.end());
    }
    return l;
}

std::optional<Level> PlayerModel::albumLevel(int artist, int album) const {
    if (artist >= artistCount() || album >= albumCount(artist))
        return std::nullopt;
    Level l{albumTitle(artist, album),
            "/stable/library/albums/" + std::to_string(artist) + '/' + std::to_string(album) + '/',
            {}};
    // With the header first, the tracks sit at indexes 1 and up, which matters for the index
    // fallback in playContext.
    Entry header;
    header.title = albumTitle(artist, album) + " (" + artistName(artist) + ")";
    header.type = "header";
    l.entries.push_back(std::move(header));
    for (int t = 0; t < trackCount(artist); ++t)
        l.entries.push_back(trackEntry(artist, album, t));
    return l;
}

Level PlayerModel::genresLevel() const {
    Level l{"Genres", "/stable/library/genres/", {}};
    for (std::size_t g = 0; g < kGenres.size(); ++g) {
        Entry e;
        e.title = kGenres[g];
        e.icon = "skin:genre";
        e.url = "/stable/library/genres/" + std::to_string(g) + '/';
        e.type = "container";
        l.entries.push_back(std::move(e));
    }
    return l;
}

std::optional<Level> PlayerModel::genreLevel(int genre) const {
    if (genre >= static_cast<int>(kGenres.size()))
        return std::nullopt;
    Level l{kGenres[static_cast<std::size_t>(genre)],
            "/stable/library/genres/" + std::to_string(genre) + '/',
            {}};
    Entry header;
    header.title = kGenres[static_cast<std::size_t>(genre)];
    header.type = "header";
    l.entries.push_back(std::move(header));
    // Only built-in artists carry a genre, so generated ones add nothing. Example: Jazz (0) takes
    // artists 0 and 3, 2 albums × 4 tracks each, footer "16 tracks"; with entries at 2 only artist
    // 0 remains, giving 8.
    const int fixed = std::min(artistCount(), static_cast<int>(kArtists.size()));
    int tracks = 0;
    for (int a = 0; a < fixed; ++a) {
        if (kArtists[static_cast<std::size_t>(a)].genre != genre)
            continue;
        for (int b = 0; b < albumCount(a); ++b) {
            for (int t = 0; t < trackCount(a); ++t, ++tracks)
                l.entries.push_back(trackEntry(a, b, t));
        }
    }
    Entry footer;
    footer.title = std::to_string(tracks) + " tracks";
    footer.type = "footer";
    l.entries.push_back(std::move(footer));
    return l;
}

Level PlayerModel::stationsLevel() const {
    Level l{"TuneIn", "/stable/tunein/", {}};
    const int n = stationCount();
    // Two extra for the header and footer.
    l.entries.reserve(static_cast<std::size_t>(n) + 2);
    Entry header;
    header.title = "Local Radio";
    header.type = "header";
    l.entries.push_back(std::move(header));
    for (int s = 0; s < n; ++s) {
        Entry e;
        if (s < static_cast<int>(kStations.size())) {
            e.title = kStations[static_cast<std::size_t>(s)].name;
            e.subtitle = kStations[static_cast<std::size_t>(s)].tagline;
            e.icon = listIcon("skin:station", "station-" + std::to_string(s));
        } else {
            // Short entries, so that a list of a thousand stations stays one line the
            // program accepts.
            e.title = "Station " + std::to_string(s + 1);
            e.icon = "skin:radio";
        }
        // No trailing slash here; playable() expects three segments for a station.
        e.url = "/stable/tunein/" + std::to_string(s);
        e.type = "audio";
        e.playable = true;
        l.entries.push_back(std::move(e));
    }
    Entry footer;
    footer.title = std::to_string(n) + " stations";
    footer.type = "footer";
    l.entries.push_back(std::move(footer));
    return l;
}

// One playable entry, whose url playable() recognises.
Level PlayerModel::lineInLevel() const {
    return {"Line In",
            "/stable/linein/",
            {{"Line In", "Analog input", "skin:linein", "/stable/linein/1/", "audio", true}}};
}

Level PlayerModel::bluetoothLevel() const {
    return {"Bluetooth",
            "/stable/bluetooth/",
            {{"Bluetooth Audio", "Paired phone", "skin:bluetooth", "/stable/bluetooth/1/", "audio",
              true}}};
}

// Trailing slashes are optional because segments() drops empty pieces. Only library has levels
// below the second segment; a URL with extra segments, or a track URL, gives no level.
std::optional<Level> PlayerModel::level(std::string_view url) const {
    const auto seg = segments(url);
    if (seg.size() < 2 || seg[0] != "stable")
        return std::nullopt;
    if (seg.size() == 2) {
        if (seg[1] == "music")
            return topLevel();
        if (seg[1] == "library")
            return libraryLevel();
        if (seg[1] == "tunein")
            return stationsLevel();
        if (seg[1] == "linein")
            return lineInLevel();
        if (seg[1] == "bluetooth")
            return bluetoothLevel();
        return std::nullopt;
    }
    if (seg[1] != "library")
        return std::nullopt;
    if (seg.size() == 3) {
        if (seg[2] == "artists")
            return artistsLevel();
        if (seg[2] == "albums")
            return albumsLevel();
        if (seg[2] == "genres")
            return genresLevel();
        if (seg[2] == "folders" && options_.skinIcons)
            return foldersLevel();
        return std::nullopt;
    }
    if (seg.size() == 4 && seg[2] == "folders") {
        const auto f = number(seg[3]);
        return f ? folderLevel(*f) : std::nullopt;
    }
    if (seg.size() == 4 && seg[2] == "artists") {
        const auto a = number(seg[3]);
        return a ? artistLevel(*a) : std::nullopt;
    }
    if (seg.size() == 4 && seg[2] == "genres") {
        const auto g = number(seg[3]);
        return g ? genreLevel(*g) : std::nullopt;
    }
    if (seg.size() == 5 && seg[2] == "albums") {
        const auto a = number(seg[3]);
        const auto b = number(seg[4]);
        return a && b ? albumLevel(*a, *b) : std::nullopt;
    }
    return std::nullopt;
}

// Builds what is playing for a URL, checking every index against the same counts the levels use,
// so only URLs the menu can list play.
std::optional<NowPlaying> PlayerModel::playable(std::string_view url) const {
    const auto seg = segments(url);
    if (seg.size() < 3 || seg[0] != "stable")
        return std::nullopt;
    NowPlaying n;
    n.state = "playing";
    if (seg.size() == 6 && is(seg, {"stable", "library", "tracks"})) {
        const auto a = number(seg[3]);
        const auto b = number(seg[4]);
        const auto t = number(seg[5]);
        // *a is checked against artistCount() before albumCount(*a) and trackCount(*a) use it.
        if (!a || !b || !t || *a >= artistCount() || *b >= albumCount(*a) || *t >= trackCount(*a))
            return std::nullopt;
        n.title = trackTitle(*a, *b, *t);
        n.description = artistName(*a);
        n.creator = artistName(*a);
        n.subtitle = albumTitle(*a, *b);
        n.icon = art("cover", "album-" + std::to_string(*a) + '-' + std::to_string(*b));
        return n;
    }
    if (seg.size() == 3 && seg[1] == "tunein") {
        const auto s = number(seg[2]);
        if (!s || *s >= stationCount())
            return std::nullopt;
        n.description = "TuneIn";
        n.creator = "TuneIn";
        // Beyond the fixed stations a generated one gets a plain title, "Live" and the radio skin
        // icon.
        if (*s < static_cast<int>(kStations.size())) {
            n.title = kStations[static_cast<std::size_t>(*s)].name;
            n.subtitle = kStations[static_cast<std::size_t>(*s)].tagline;
            // Firmware that names its icons by skin shows the radio picture for a station.
            n.icon = options_.skinIcons ? std::string("skin:radio")
                                        : art("cover", "station-" + std::to_string(*s));
        } else {
            n.title = "Station " + std::to_string(*s + 1);
            n.subtitle = "Live";
            n.icon = "skin:radio";
        }
        return n;
    }
    // Only input 1 exists, matching the single entry in lineInLevel().
    if (seg.size() == 3 && seg[1] == "linein" && seg[2] == "1") {
        n.title = "Line In";
        // Line in is credited to the player's configured name.
        n.description = options_.name;
        n.creator = options_.name;
        n.subtitle = "Analog input";
        n.icon = "skin:linein";
        return n;
    }
    // Only input 1 exists, matching the single entry in bluetoothLevel().
    if (seg.size() == 3 && seg[1] == "bluetooth" && seg[2] == "1") {
        n.title = "Bluetooth Audio";
        n.description = "Paired phone";
        n.creator = "Bluetooth";
        n.subtitle = "Bluetooth";
        n.icon = "skin:bluetooth";
        return n;
    }
    return std::nullopt;
}

} // namespace zd::sim
