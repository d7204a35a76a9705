/*
 * Turns the remembered-window text into values and back, and reads and writes it as a file.
 * Reading parses the text into an IniFile and checks each value on its own, so a damaged place
 * still leaves the zone, and a damaged MAC still leaves the IP. Writing starts from an empty
 * IniFile and adds a section only when it has something to hold, then hands the text to
 * writeFileAtomically. isRememberedZone compares the remembered zone with one zone of the list.
 */
#include "app/RememberedWindow.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace zd {

namespace {

constexpr const char* kWindow = "Window";
constexpr const char* kZone = "Zone";
// The file holds a few lines; anything much larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;
// A window larger or further away than this is a damaged value, not a screen.
constexpr int kMaxCoordinate = 100000;

// Exactly twelve hexadecimal digits in either case; a MAC written with separators such as colons
// is refused.
bool isMac(std::string_view s) {
    return s.size() == 12 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

bool isIpv4(std::string_view s) {
    int parts = 0;
    while (true) {
        const std::size_t dot = s.find('.');
        const std::string_view part = s.substr(0, dot);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // An empty part catches a doubled, leading or trailing dot. The size limit refuses "0001"
        // but lets "001" through. A part that does not end where from_chars stopped, such as "1a",
        // also fails.
        if (part.empty() || part.size() > 3 || ec != std::errc() ||
            end != part.data() + part.size() || value > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            // With "1.2.3.4.5" a dot still follows the fourth part, so a fifth part is parsed and
            // parts is 5 here, which is refused.
            return parts == 4;
        }
        s.remove_prefix(dot + 1);
    }
}

std::optional<WindowPlace> readPlace(const IniFile& ini) {
    // One below the lowest allowed coordinate, so a missing Left or Top fails the range check
    // instead of reading as 0. A missing Width or Height reads as 0 and fails the lower bound of
    // 1.
    constexpr int kMissing = -kMaxCoordinate - 1;
    const WindowPlace p{
        ini.readInteger(kWindow, "Left", kMissing), ini.readInteger(kWindow, "Top", kMissing),
        ini.readInteger(kWindow, "Width", 0), ini.readInteger(kWindow, "Height", 0)};
    // One value out of range drops the whole place, not just that value.
    const auto inRange = [](int v, int low) { return v >= low && v <= kMaxCoordinate; };
    if (!inRange(p.left, -kMaxCoordinate) || !inRange(p.top, -kMaxCoordinate) ||
        !inRange(p.width, 1) || !inRange(p.height, 1)) {
        return std::nullopt;
    }
    return p;
}

} // namespace

RememberedWindow rememberedWindowFromText(std::string_view text) {
    RememberedWindow r;
    const IniFile ini = IniFile::fromText(text);
    r.place = readPlace(ini);
    // Maximized counts only when there is a sound place, and only as exactly 1.
    r.maximized = r.place && ini.readInteger(kWindow, "Maximized", 0) == 1;
    const std::string mac = ini.readString(kZone, "MAC", "");
    const std::string ip = ini.readString(kZone, "IP", "");
    if (isMac(mac)) {
        r.zoneMac = mac;
    }
    if (isIpv4(ip)) {
        r.zoneIp = ip;
    }
    return r;
}

std::string rememberedWindowText(const RememberedWindow& r) {
    // With neither a place nor a zone, the text ends up empty and the newline below is not added.
    IniFile ini = IniFile::fromText({});
    if (r.place) {
        ini.writeInteger(kWindow, "Left", r.place->left);
        ini.writeInteger(kWindow, "Top", r.place->top);
        ini.writeInteger(kWindow, "Width", r.place->width);
        ini.writeInteger(kWindow, "Height", r.place->height);
        ini.writeInteger(kWindow, "Maximized", r.maximized ? 1 : 0);
    }
    // Both keys are written when either one is set. A zone known only by IP gets an empty MAC
    // line, and isMac refuses that when it is read back.
    if (!r.zoneMac.empty() || !r.zoneIp.empty()) {
        ini.writeString(kZone, "MAC", r.zoneMac);
        ini.writeString(kZone, "IP", r.zoneIp);
    }
    std::string text = ini.text();
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    return text;
}

RememberedWindow readRememberedWindow(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // file_size fails on a missing file. The size cap keeps a large file that is not ours from
    // being read into memory.
    if (ec || size > kMaxFileBytes) {
        return {};
    }
    try {
        return rememberedWindowFromText(readWholeFile(file));
    } catch (const std::system_error&) {
        return {};
    }
}

void writeRememberedWindow(const std::filesystem::path& file, const RememberedWindow& r) {
    writeFileAtomically(file, rememberedWindowText(r));
}

bool isRememberedZone(const RememberedWindow& r, std::string_view mac, std::string_view ip) {
    // A remembered MAC decides on its own and the IP is not consulted, so a zone that got a new
    // address is still found. An empty remembered IP never matches.
    if (!r.zoneMac.empty()) {
        return text::equalsIgnoringAsciiCase(r.zoneMac, mac);
    }
    return !r.zoneIp.empty() && r.zoneIp == ip;
}

} // namespace zd
