#pragma once

// "skin:" icons: the names a player gives for icons of the vendor's own set, and which of them
// the program draws itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// The skin name of an icon value: "NAME" for "skin:NAME" as the player sent it, and for
// `iconBase` + "NAME.png", what the skin rewrite made of it. Nothing for any other value
// (an http:// picture of the player, an empty value) or an empty name.
std::optional<std::string> skinNameOf(std::string_view icon, std::string_view iconBase);

// The built-in picture for a skin name, as its base name ("library", "artist", ...): letter
// case, an "icon" in front and the characters "-", "_" and " " do not matter, and common
// other names map to the same picture (tracks and song, station and radio, ...). Nothing
// for a name the program has no picture for.
std::optional<std::string> builtInSkinIcon(std::string_view skinName);

// Base names of every built-in skin picture, the neutral one excluded.
const std::vector<std::string>& builtInSkinIcons();

// The picture for an unknown name when no icon host is asked.
inline constexpr std::string_view kNeutralSkinIcon = "neutral";

} // namespace zd
