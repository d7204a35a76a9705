/*
 * Converts a status page to UTF-8 and cuts the friendly name cell out of it. A page that is valid
 * UTF-8 is kept as it is. Otherwise each byte is read as Windows-1252: bytes 0x80..0x9F go through
 * kWindows1252High, the others map to the code point of the same value, and appendUtf8 encodes
 * each result.
 */
#include "discovery/StatusPage.h"

#include <array>
#include <cstdint>

namespace zd {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the
// C1 control of the same value, as Windows does.
constexpr std::array<std::uint16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only the one, two and three byte forms are written. That covers every value passed here, since
// all of them are below 0x10000.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // Example: byte 0xE9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::string utf8OrWindows1252(std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    // This is a size hint only; three-byte characters can still make the string grow past it.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else if (b < 0xA0) {
            appendUtf8(out, kWindows1252High[b - 0x80]);
        } else {
            appendUtf8(out, b);
        }
    }
    return out;
}

std::string friendlyNameFromStatusPage(std::string_view page) {
    static constexpr std::string_view nameCell = "Friendly Name</td><td>";
    static constexpr std::string_view cellEnd = "</td";
    // The whole page is converted before the search. The ASCII markers read the same in either
    // encoding, and the cut name is UTF-8 either way.
    const auto text = utf8OrWindows1252(page);
    const auto at = text.find(nameCell);
    if (at == std::string::npos) {
        return {};
    }
    const auto begin = at + nameCell.size();
    const auto end = text.find(cellEnd, begin);
    if (end == std::string::npos) {
        return {};
    }
    return text.substr(begin, end - begin);
}

} // namespace zd
