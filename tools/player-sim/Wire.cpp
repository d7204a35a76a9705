/*
 * Reads the two kinds of outside text the simulated player receives on the wire and writes its
 * SSDP answers. A datagram is split into lines, headers are split at their first colon and
 * trimmed, and a search counts only with both a discovery MAN header and an ST. Answers are
 * complete HTTP-style response texts whose LOCATION comes from descriptionLocation().
 * parseRequestHead checks only the first line of an HTTP head and splits its target into path and
 * query.
 */
#include "tools/player-sim/Wire.h"

#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <cctype>

namespace zd::sim {

namespace {

using text::startsWithIgnoringAsciiCase;

// Only spaces and tabs are trimmed in front; at the back a stray carriage return goes too.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits at each newline and drops one carriage return per line. Empty lines stay in, but text
// ending in a newline yields no empty last line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
        if (lf == std::string_view::npos)
            break;
        text.remove_prefix(lf + 1);
    }
    return out;
}

std::string uuid(const SsdpIdentity& id) {
    return "uuid:4e75766f-0000-1000-8000-" + text::toAsciiLower(id.mac);
}

std::string answer(const SsdpIdentity& id, std::string_view st, std::string_view usn) {
    std::string a = "HTTP/1.1 200 OK\r\n"
                    "CACHE-CONTROL: max-age=1800\r\n"
                    "EXT:\r\n"
                    "LOCATION: ";
    a += descriptionLocation(id);
    a += "\r\nSERVER: Linux/5.10 UPnP/1.0 NuvoPlayer/1.0\r\nST: ";
    a += st;
    a += "\r\nUSN: ";
    a += usn;
    a += "\r\n\r\n";
    return a;
}

} // namespace

std::optional<std::string> parseSearch(std::string_view datagram) {
    const auto ls = lines(datagram);
    if (ls.empty() || !startsWithIgnoringAsciiCase(ls[0], "M-SEARCH "))
        return std::nullopt;
    bool discover = false;
    std::optional<std::string> st;
    for (std::size_t i = 1; i < ls.size(); ++i) {
        const std::size_t colon = ls[i].find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trim(ls[i].substr(0, colon));
        const std::string_view value = trim(ls[i].substr(colon + 1));
        // The size check turns the prefix test into an exact, case-insensitive name match. The MAN
        // value must be the quoted token exactly, and a repeated header overwrites the earlier
        // one.
        if (name.size() == 3 && startsWithIgnoringAsciiCase(name, "MAN"))
            discover = value == "\"ssdp:discover\"";
        else if (name.size() == 2 && startsWithIgnoringAsciiCase(name, "ST"))
            st = std::string(value);
    }
    if (!discover || !st)
        return std::nullopt;
    return st;
}

std::string descriptionLocation(const SsdpIdentity& id) {
    return "http://" + id.address + ':' + std::to_string(id.port) + "/upnp/" + id.mac + ".xml";
}

std::vector<std::string> ssdpAnswers(const SsdpIdentity& id, std::string_view st) {
    const bool all = st == "ssdp:all";
    const std::string u = uuid(id);
    std::vector<std::string> out;
    // An ST that matches none of the three targets leaves the list empty, and read() then sends
    // nothing.
    if (all || st == "upnp:rootdevice")
        out.push_back(answer(id, "upnp:rootdevice", u + "::upnp:rootdevice"));
    if (all || st == u)
        out.push_back(answer(id, u, u));
    if (all || st == kNuvoDeviceType) {
        const std::string usn = u + "::" + std::string(kNuvoDeviceType);
        // A nuvoAnswers of 0 or below sends no answer of this type.
        for (int i = 0; i < id.nuvoAnswers; ++i)
            out.push_back(answer(id, kNuvoDeviceType, usn));
    }
    return out;
}

std::optional<HttpHead> parseRequestHead(std::string_view head) {
    // Only the text before the first CRLF is looked at; with none, the whole head is taken as the
    // request line.
    const std::string_view first = head.substr(0, head.find("\r\n"));
    const std::size_t sp1 = first.find(' ');
    if (sp1 == std::string_view::npos || sp1 == 0)
        return std::nullopt;
    const std::size_t sp2 = first.find(' ', sp1 + 1);
    // Two spaces in a row would leave an empty target, so the target checked below always has a
    // first character.
    if (sp2 == std::string_view::npos || sp2 == sp1 + 1)
        return std::nullopt;
    if (!startsWithIgnoringAsciiCase(first.substr(sp2 + 1), "HTTP/"))
        return std::nullopt;
    const std::string_view target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    if (target.front() != '/')
        return std::nullopt;
    HttpHead h;
    h.method = std::string(first.substr(0, sp1));
    // For "/a?b?c" the path is "/a" and the query is "b?c"; without a "?" the query stays empty.
    const std::size_t q = target.find('?');
    h.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos)
        h.query = std::string(target.substr(q + 1));
    return h;
}

} // namespace zd::sim
