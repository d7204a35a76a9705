/*
 * Keeps up to eight favourites per player key in memory and in a JSON file. The file holds a
 * format number and a "players" object, in which each player maps slot keys "1" to "8" to objects
 * with six fields. formatFavorites and parseFavorites convert between the map and that text;
 * textValue and readText carry text fields that are not valid UTF-8 as hex. A Favorites object
 * reads the file once when it is built, and every store() or clear() rewrites the whole file
 * atomically through save(). favoriteFromEntry and favoriteRequests convert between an item-list
 * position (from 0) and the stored Counter (from 1).
 */
#include "playback/Favorites.h"

#include "control/RequestCatalogue.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>

namespace zd {

namespace {

using nlohmann::json;

// Written into every file; parseFavorites does not check it.
constexpr int kFormat = 1;

// Texts are kept as the bytes the player sent. Bytes that are no UTF-8 cannot stand in a JSON
// string, so such a text is written as {"hex": "..."}.
json textValue(const std::string& text) {
    // dump() throws on bytes that are not UTF-8, so this tells a text that can stay a plain JSON
    // string from one that must be hex-encoded.
    try {
        (void)json(text).dump();
        return text;
    } catch (const json::exception&) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        hex.reserve(text.size() * 2);
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            // Two lowercase digits per byte, high nibble first: byte 0xC3 gives "c3".
            hex += kDigits[b >> 4U];
            hex += kDigits[b & 0x0FU];
        }
        return json{{"hex", hex}};
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Undoes textValue. It takes a plain string, or an object whose "hex" is a string of digits in
// either letter case. Anything else gives nothing, which drops the whole slot.
std::optional<std::string> readText(const json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (!value.is_object() || !value.contains("hex") || !value["hex"].is_string()) {
        return std::nullopt;
    }
    const auto& hex = value["hex"].get_ref<const std::string&>();
    // Every byte takes two digits, so an odd length such as "abc" cannot be decoded.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "4F", high is 4 and low is 15, so the byte is 4*16+15 = 79.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::optional<int> readInt(const json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    // JSON integers can exceed int: a Counter of 3000000000 gives nothing instead of wrapping.
    const auto n = value.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(n);
}

std::optional<Favorite> readSlot(const json& slot) {
    if (!slot.is_object()) {
        return std::nullopt;
    }
    const auto text = [&](const char* key) -> std::optional<std::string> {
        return slot.contains(key) ? readText(slot[key]) : std::nullopt;
    };
    const auto number = [&](const char* key) -> std::optional<int> {
        return slot.contains(key) ? readInt(slot[key]) : std::nullopt;
    };
    auto title = text("Title");
    auto var = text("Var");
    auto parent = text("Parent");
    auto url = text("URL");
    const auto counter = number("Counter");
    const auto vol = number("Vol");
    // All six fields must be present and readable; a slot missing any of them is read as empty.
    if (!title || !var || !parent || !url || !counter || !vol) {
        return std::nullopt;
    }
    // A stored Vol of 150 reads back as 100, and -5 as 0.
    return Favorite{.Title = std::move(*title),
                    .Var = std::move(*var),
                    .Counter = *counter,
                    .Parent = std::move(*parent),
                    .URL = std::move(*url),
                    .Vol = std::clamp(*vol, 0, 100)};
}

bool validSlot(int n) {
    return n >= 1 && n <= Favorites::kSlots;
}

} // namespace

// An empty mac falls back to the address as given. Otherwise the MAC is upper-cased, so "aa:bb"
// and "AA:BB" share one key.
std::string favoritesKey(std::string_view mac, std::string_view address) {
    if (mac.empty()) {
        return std::string(address);
    }
    std::string key(mac);
    key = text::toAsciiUpper(key);
    return key;
}

Favorite favoriteFromEntry(std::string_view title, std::string_view var, std::string_view parent,
                           std::string_view url, int index, int volume) {
    return Favorite{.Title = std::string(title),
                    .Var = std::string(var),
                    .Counter = index + 1,
                    .Parent = std::string(parent),
                    .URL = std::string(url),
                    .Vol = std::clamp(volume, 0, 100)};
}

FavoriteRequests favoriteRequests(const Favorite& favorite, std::string_view memberId) {
    return {RequestCatalogue::SetVolume(favorite.Vol),
            RequestCatalogue::PlayWithContext(favorite.Var, favorite.Counter - 1, favorite.Parent,
                                              memberId)};
}

// Slot index i is written under key "i+1", so slot index 0 becomes "1". Empty slots are left out,
// and so is a player with no filled slot.
std::string formatFavorites(const FavoritesByPlayer& players) {
    json all = json::object();
    for (const auto& [player, slots] : players) {
        json entry = json::object();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i]) {
                continue;
            }
            const Favorite& f = *slots[i];
            entry[std::to_string(i + 1)] = json{
                {"Title", textValue(f.Title)},   {"Var", textValue(f.Var)}, {"Counter", f.Counter},
                {"Parent", textValue(f.Parent)}, {"URL", textValue(f.URL)}, {"Vol", f.Vol},
            };
        }
        if (!entry.empty()) {
            all[player] = std::move(entry);
        }
    }
    // Player keys are MACs or addresses; a key that is no UTF-8 cannot be written and is
    // dropped rather than losing the whole file.
    json kept = json::object();
    // The player key itself may hold bytes that are not UTF-8, which would make the final dump()
    // throw; such a player is skipped so the other players are still written.
    for (auto& [player, entry] : all.items()) {
        try {
            (void)json(player).dump();
            kept[player] = std::move(entry);
        } catch (const json::exception&) {
        }
    }
    // Two-space indenting and a trailing newline.
    return json{{"format", kFormat}, {"players", std::move(kept)}}.dump(2) + "\n";
}

FavoritesByPlayer parseFavorites(std::string_view text) {
    FavoritesByPlayer players;
    // Parsing with exceptions off yields a discarded value for broken text, so bad input gives an
    // empty map instead of throwing.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("players") ||
        !doc["players"].is_object()) {
        return players;
    }
    for (const auto& [player, entry] : doc["players"].items()) {
        if (!entry.is_object()) {
            continue;
        }
        FavoriteSlots slots;
        bool any = false;
        // Only keys "1" to "8" are looked at; other keys in a player's object are ignored.
        for (int n = 1; n <= Favorites::kSlots; ++n) {
            const std::string key = std::to_string(n);
            if (entry.contains(key)) {
                slots[static_cast<std::size_t>(n - 1)] = readSlot(entry[key]);
                any = any || slots[static_cast<std::size_t>(n - 1)].has_value();
            }
        }
        // A player whose slots all failed to read is not added, matching formatFavorites, which
        // never writes such a player.
        if (any) {
            players[player] = std::move(slots);
        }
    }
    return players;
}

// readWholeFile can throw, for instance on a missing file; the catch leaves the map empty, and
// nothing is written until the next change.
Favorites::Favorites(std::filesystem::path file) : file_(std::move(file)) {
    try {
        players_ = parseFavorites(readWholeFile(file_));
    } catch (const std::exception&) {
        players_.clear();
    }
}

std::optional<Favorite> Favorites::slot(std::string_view player, int n) const {
    const auto it = players_.find(player);
    // The range check comes first, so an n outside 1..8 never indexes the array.
    if (!validSlot(n) || it == players_.end()) {
        return std::nullopt;
    }
    return it->second[static_cast<std::size_t>(n - 1)];
}

FavoriteSlots Favorites::slots(std::string_view player) const {
    const auto it = players_.find(player);
    return it == players_.end() ? FavoriteSlots{} : it->second;
}

std::vector<Favorites::Filled> Favorites::filledSlots(std::string_view player) const {
    std::vector<Filled> filled;
    const auto it = players_.find(player);
    if (it == players_.end()) {
        return filled;
    }
    for (int n = 1; n <= kSlots; ++n) {
        if (const auto& f = it->second[static_cast<std::size_t>(n - 1)]) {
            filled.push_back({n, *f});
        }
    }
    return filled;
}

bool Favorites::store(std::string_view player, int n, Favorite favorite) {
    if (!validSlot(n)) {
        return false;
    }
    favorite.Vol = std::clamp(favorite.Vol, 0, 100);
    auto it = players_.find(player);
    if (it == players_.end()) {
        // The first store for an unknown player creates its eight empty slots.
        it = players_.emplace(std::string(player), FavoriteSlots{}).first;
    }
    it->second[static_cast<std::size_t>(n - 1)] = std::move(favorite);
    // The memory change stays even when the write fails, so the next successful save writes it
    // too.
    return save();
}

bool Favorites::clear(std::string_view player, int n) {
    if (!validSlot(n)) {
        return false;
    }
    const auto it = players_.find(player);
    if (it != players_.end()) {
        it->second[static_cast<std::size_t>(n - 1)].reset();
        // A player left with no filled slot is removed, so the map never keeps a player with all
        // slots empty.
        if (std::none_of(it->second.begin(), it->second.end(),
                         [](const auto& s) { return s.has_value(); })) {
            players_.erase(it);
        }
    }
    // Writes even when the player was unknown and nothing changed.
    return save();
}

bool Favorites::save() const {
    try {
        writeFileAtomically(file_, formatFavorites(players_));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zd
