/*
 * Checks the [Servers] values of the settings file and, when a value has the accepted form, puts
 * it into a NetworkProfile in place of the build-time default. serverBaseAddress splits off the
 * scheme and lower-cases it, drops one final slash and hands the rest to isHostAndPort.
 * isHostAndPort splits off a port and checks the host as a name or as a bracketed IPv6 literal.
 * iconHostAddress takes the same path when a scheme is present and checks the bare host otherwise,
 * while applyServerSettings reads both keys and returns one message per value it refuses.
 */
#include "platform/net/ServerSettings.h"

#include "platform/ini/IniFile.h"
#include "platform/net/HostName.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <charconv>

namespace zd {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Four characters is the shortest accepted form, "[::]"; inside the brackets there must be a
// colon, and only hex digits, colons and dots may appear, so "[::1]" passes and "[abc]" fails.
bool isIpv6Literal(std::string_view s) {
    if (s.size() < 4 || s.front() != '[' || s.back() != ']') {
        return false;
    }
    s = s.substr(1, s.size() - 2);
    return s.find(':') != std::string_view::npos && std::all_of(s.begin(), s.end(), [](char c) {
               return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                      c == '.';
           });
}

// host[:port], the host a name, a dotted address (a name's rules cover it) or [IPv6].
bool isHostAndPort(std::string_view s) {
    std::string_view host = s;
    // The last ':' starts a port only when it lies after the last ']', so "[::1]" keeps its colons
    // in the host while "[::1]:8080" splits at the final one.
    const auto close = s.rfind(']');
    const auto colon = s.rfind(':');
    if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
        host = s.substr(0, colon);
        const std::string_view port = s.substr(colon + 1);
        unsigned value = 0;
        // from_chars stops at the first non-digit, so the end check refuses "80x"; the
        // five-character cap and the range check refuse anything above 65535, and port 0 is
        // refused too.
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || port.size() > 5 || ec != std::errc{} ||
            end != port.data() + port.size() || value == 0 || value > 65535) {
            return false;
        }
    }
    return isHostName(host) || isIpv6Literal(host);
}

} // namespace

std::optional<std::string> serverBaseAddress(std::string_view text) {
    const auto sep = text.find("://");
    if (sep == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string scheme = text::toAsciiLower(text.substr(0, sep));
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    std::string_view rest = text.substr(sep + 3);
    if (rest.ends_with('/')) {
        rest.remove_suffix(1);
    }
    if (!isHostAndPort(rest)) {
        return std::nullopt;
    }
    return scheme + "://" + std::string(rest);
}

std::optional<std::string> iconHostAddress(std::string_view text) {
    if (text.find("://") != std::string_view::npos) {
        return serverBaseAddress(text);
    }
    if (!isHostAndPort(text)) {
        return std::nullopt;
    }
    return std::string(text);
}

std::vector<std::string> applyServerSettings(NetworkProfile& profile, const IniFile& ini) {
    std::vector<std::string> problems;
    // With an empty default, a missing key and an empty value fall into the same case, and both
    // leave the profile unchanged.
    const std::string update = ini.readString(kServersSection, "UpdateServer", "");
    if (!update.empty()) {
        if (const auto base = serverBaseAddress(update)) {
            profile.makerWebServer = *base;
        } else {
            problems.push_back("[Servers] UpdateServer=" + update +
                               " is not used: give a base address such as http://10.0.0.5:8080");
        }
    }
    const std::string icons = ini.readString(kServersSection, "IconHost", "");
    if (!icons.empty()) {
        if (const auto host = iconHostAddress(icons)) {
            profile.vendorIconHost = *host;
        } else {
            problems.push_back("[Servers] IconHost=" + icons +
                               " is not used: give a host name or a base address such as "
                               "http://10.0.0.5:8080");
        }
    }
    return problems;
}

std::vector<std::string> applyServerSettings(NetworkProfile& profile,
                                             const std::filesystem::path& settingsFile) {
    // A missing or unreadable file gives an empty IniFile, so both reads return "" and the profile
    // stays as it was.
    return applyServerSettings(profile, IniFile(settingsFile));
}

} // namespace zd
