#include "playback/Favorites.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Any text read back as favourites, written again and read once more gives the same slots.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto players =
        zd::parseFavorites(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto again = zd::parseFavorites(zd::formatFavorites(players));
    if (again != players) {
        __builtin_trap();
    }
    return 0;
}
