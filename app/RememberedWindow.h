#pragma once

// What the program remembers from one run to the next, in "Window.ini" of the program folder:
// the main window's place and size, and the last chosen zone. Qt-free.
//
//   [Window]  Left, Top, Width, Height (pixels), Maximized (0 or 1)
//   [Zone]    MAC (12 hexadecimal digits), IP (IPv4 address, for a zone without MAC)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zd {

struct WindowPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowPlace&) const = default;
};

struct RememberedWindow {
    static constexpr const char* kFileName = "Window.ini";

    // Nothing when the file gave no sound place: the window opens at its design size.
    std::optional<WindowPlace> place;
    bool maximized = false;
    // The last chosen zone; both empty when none.
    std::string zoneMac;
    std::string zoneIp;

    bool operator==(const RememberedWindow&) const = default;
};

// The values of a file's text; what is not sound gives the defaults for what it concerns.
RememberedWindow rememberedWindowFromText(std::string_view text);
// The file's text for `remembered` (reads back to the same values).
std::string rememberedWindowText(const RememberedWindow& remembered);

// Reads `file`. Never fails: a missing, unreadable, oversized or damaged file, or a value out
// of its range, gives the defaults for what it concerns (no place, not maximized, no zone).
RememberedWindow readRememberedWindow(const std::filesystem::path& file);

// Writes `file` atomically (a reader sees the old or the new file, never half of one).
// Throws std::system_error when it cannot be written; the old file then stays.
void writeRememberedWindow(const std::filesystem::path& file, const RememberedWindow& remembered);

// The same zone: by MAC when the remembered zone has one (without regard to case), else (a
// zone remembered without MAC) by IPv4 address.
bool isRememberedZone(const RememberedWindow& remembered, std::string_view mac,
                      std::string_view ip);

} // namespace zd
