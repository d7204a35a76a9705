/*
 * Turns an icon value into a skin name, and a skin name into one of the program's own pictures.
 * skinNameOf strips either the "skin:" prefix or the iconBase prefix together with the ".png"
 * suffix. builtInSkinIcon normalises the name and looks it up in one fixed alias table.
 * builtInSkinIcons lists the distinct pictures of that same table, so an alias whose picture is
 * new also adds a built-in name.
 */
#include "browse/SkinNames.h"

#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <utility>

namespace zd {

namespace {

// Other names a player may use, after normalising, and the picture each one gets.
const std::vector<std::pair<std::string_view, std::string_view>>& aliases() {
    // Lookup is a linear scan where the first matching alias wins, so a repeated alias would
    // resolve to its earlier entry. The order of first appearance of each picture is the order
    // builtInSkinIcons returns.
    static const std::vector<std::pair<std::string_view, std::string_view>> table{
        {"library", "library"},      {"music", "library"},        {"musiclibrary", "library"},
        {"tunein", "tunein"},        {"internetradio", "tunein"}, {"linein", "linein"},
        {"aux", "linein"},           {"analog", "linein"},        {"bluetooth", "bluetooth"},
        {"bt", "bluetooth"},         {"folder", "folder"},        {"folders", "folder"},
        {"directory", "folder"},     {"artist", "artist"},        {"albumartist", "artist"},
        {"composer", "artist"},      {"artists", "artists"},      {"albumartists", "artists"},
        {"composers", "artists"},    {"album", "album"},          {"albums", "albums"},
        {"genre", "genre"},          {"genres", "genres"},        {"radio", "radio"},
        {"station", "radio"},        {"stations", "radio"},       {"radiostation", "radio"},
        {"radiostations", "radio"},  {"localradio", "radio"},     {"song", "song"},
        {"songs", "song"},           {"track", "song"},           {"tracks", "song"},
        {"playlist", "playlist"},    {"playlists", "playlist"},   {"favorites", "favorites"},
        {"favourites", "favorites"}, {"favorite", "favorites"},   {"favourite", "favorites"},
        {"presets", "favorites"},    {"search", "search"},
    };
    return table;
}

// Drops '-', '_' and ' ' and lowercases ASCII before stripping "icon". So "Icon_Album-Artist"
// becomes "iconalbumartist" and then "albumartist", and "icon-library" becomes "library".
std::string normalised(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == ' ') {
            continue;
        }
        out.push_back(text::asciiLower(c));
    }
    static constexpr std::string_view icon = "icon";
    // The strict size check keeps a name that is just "icon" from becoming empty; it stays "icon",
    // which the table does not hold.
    if (out.size() > icon.size() && out.starts_with(icon)) {
        out.erase(0, icon.size());
    }
    return out;
}

} // namespace

std::optional<std::string> skinNameOf(std::string_view icon, std::string_view iconBase) {
    static constexpr std::string_view skin = "skin:";
    static constexpr std::string_view png = ".png";
    std::string_view name;
    if (icon.starts_with(skin)) {
        name = icon.substr(skin.size());
    } else if (!iconBase.empty() && icon.starts_with(iconBase) && icon.ends_with(png) &&
               icon.size() >= iconBase.size() + png.size()) {
        name = icon.substr(iconBase.size(), icon.size() - iconBase.size() - png.size());
    } else {
        return std::nullopt;
    }
    // "skin:" alone, or iconBase followed directly by ".png", leaves an empty name and yields
    // nothing.
    if (name.empty()) {
        return std::nullopt;
    }
    return std::string(name);
}

std::optional<std::string> builtInSkinIcon(std::string_view skinName) {
    // "Tracks" normalises to "tracks" and maps to "song"; a name not in the table gives nothing.
    const std::string key = normalised(skinName);
    for (const auto& [alias, picture] : aliases()) {
        if (alias == key) {
            return std::string(picture);
        }
    }
    return std::nullopt;
}

const std::vector<std::string>& builtInSkinIcons() {
    // Built once on first call, with duplicates removed in table order; the neutral picture is not
    // in the table, so it never appears.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : aliases()) {
            const std::string picture(entry.second);
            if (std::find(out.begin(), out.end(), picture) == out.end()) {
                out.push_back(picture);
            }
        }
        return out;
    }();
    return names;
}

} // namespace zd
