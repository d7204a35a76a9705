/*
 * Cuts answer lines apart the way the program does, by finding fixed key texts and taking the
 * characters between them, with positions counted from 1 and 0 meaning not found. pos, span,
 * dropFront and whole are the building blocks; value, row, cutBrowse, channel, cutInfo and
 * cutVolume rely on the keys coming in the order the answers give them. The request namespace
 * composes the lines the tests send, and withContext and playWithContext paste a cut Row and
 * Browse parent back into requests.
 */
#pragma once

// How the program reads the player's answers: fixed texts and positions from 1, never a
// JSON reader. Written here a second time, plainly, so that the simulated player's answers
// are checked against the reading they must survive.

#include <optional>
#include <string>
#include <vector>

namespace zd::sim::testing {

// Position of m in s from position `from` on, counted from 1; 0 when absent.
inline long pos(const std::string& s, const std::string& m, long from = 1) {
    if (from < 1)
        from = 1;
    // find takes a 0-based index, hence from - 1; a start past the end finds nothing. Example:
    // pos("abcb", "b", 3) searches from index 2 and returns 4.
    const auto p = s.find(m, static_cast<std::size_t>(from - 1));
    return p == std::string::npos ? 0 : static_cast<long>(p) + 1;
}

// Characters a..b inclusive; empty when b < a.
inline std::string span(const std::string& s, long a, long b) {
    // Both ends are clamped to the string, so a bad position from pos gives a shorter cut instead
    // of an error. Example: span("hello", 2, 4) is "ell"; span("hello", 4, 9) is "lo".
    if (a < 1)
        a = 1;
    if (b > static_cast<long>(s.size()))
        b = static_cast<long>(s.size());
    if (b < a)
        return {};
    return s.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}

inline void dropFront(std::string& s, long n) {
    if (n > 0)
        s.erase(0, std::min(s.size(), static_cast<std::size_t>(n)));
}

// Accepts only an optional sign followed by ASCII digits; empty text, a bare sign or any other
// character gives nullopt. Digits too many for long make std::stol throw std::out_of_range, which
// is not caught here.
inline std::optional<long> whole(const std::string& s) {
    if (s.empty())
        return std::nullopt;
    std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    if (i == s.size())
        return std::nullopt;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9')
            return std::nullopt;
    }
    return std::stol(s);
}

// The value of a key marker of length key.size().
inline std::string value(const std::string& text, const std::string& key) {
    const long p = pos(text, key);
    const long l = static_cast<long>(key.size());
    // The closing quote is searched from p + l + 1. Example: text "url":"/a/" with the 7-character
    // key "url":" at 1 gives a value from 8; the quote at 11 ends it, so the value is /a/.
    const long q = pos(text, "\"", p + l + 1);
    if (q == 0)
        return {};
    return span(text, p + l, q - 1);
}

// var keeps the entry's whole text without its outer braces, for withContext and playWithContext
// to paste back as the context item; counter is the entry's place counting from 1.
struct Row {
    std::string title, subtitle, icon, url, var;
    bool invoke = false;
    bool headerFooter = false;
    long counter = 0;
};

struct Browse {
    std::string parent;
    long count = 0;
    std::vector<Row> rows;
};

// Subtitle, invoke and type count only when their key is found at position 2 or later; an entry
// with no type key, or typed header or footer, is marked headerFooter.
inline Row row(const std::string& text, long counter) {
    Row r;
    r.title = value(text, "\"title\":\"");
    r.icon = value(text, "icon\":\"");
    r.url = value(text, "\"url\":\"");
    r.var = text;
    r.counter = counter;
    if (pos(text, "\"subtitle\":\"") >= 2)
        r.subtitle = value(text, "\"subtitle\":\"");
    r.invoke = pos(text, "\"av\":true") >= 2;
    if (pos(text, "\"type\":\"") >= 2) {
        const std::string type = value(text, "\"type\":\"");
        r.headerFooter = type == "header" || type == "footer";
    } else {
        r.headerFooter = true;
    }
    return r;
}

inline Browse cutBrowse(const std::string& line) {
    Browse out;
    std::string s = line;
    const long a = pos(s, "{\"item\":{\"title\":\"");
    const long b = pos(s, "\"count\":");
    // {"item": is 8 characters, so the parent starts at the inner brace and ends two before
    // "count", dropping the comma: {"item":{"title":"X"},"count": gives {"title":"X"}, braces
    // kept.
    out.parent = span(s, a + 8, b - 2);
    dropFront(s, b - 1);
    const long c = pos(s, ":");
    const long d = pos(s, ",");
    // The text now starts with "count":, so "count":4, gives 4; anything not a whole number gives
    // 0.
    out.count = whole(span(s, c + 1, d - 1)).value_or(0);
    dropFront(s, pos(s, ":[") + 1);
    const long n = out.count;
    // The count decides how many entries are cut: count 3 cuts two at },{ and the third at }]}}; a
    // count of 0 or 1 still cuts one entry, numbered 1.
    for (long k = 1; k < n; ++k) {
        const long e = pos(s, "},{");
        out.rows.push_back(row(span(s, 2, e - 1), k));
        dropFront(s, e + 1);
    }
    const long e = pos(s, "}]}}");
    out.rows.push_back(row(span(s, 2, e - 1), n >= 2 ? n : 1));
    return out;
}

// Channel number between "channel":"ch and ","result", when both occur.
inline std::optional<std::string> channel(const std::string& line) {
    const long c = pos(line, "\"channel\":\"ch");
    const long r = pos(line, "\",\"result\"");
    if (c < 2 || r < 2)
        return std::nullopt;
    // "channel":"ch is 13 characters, so "channel":"ch12","result" gives 12; the end marker is
    // searched from the line's start.
    return span(line, c + 13, r - 1);
}

inline bool occurs(const std::string& line, const std::string& marker) {
    return pos(line, marker) >= 2;
}

struct Info {
    std::string titleLine, subtitleLine, icon;
    bool pause = false, play = false, stop = false;
};

// With a description the title line is title, " - ", description, and pause is set; without one it
// is the title up to ","creator":. A subtitle sets stop, its absence play, and a subtitle equal to
// the title line is dropped.
inline Info cutInfo(const std::string& s) {
    Info i;
    const long t = pos(s, "\"title\":\"");
    if (occurs(s, "\"description\":\"")) {
        i.pause = true;
        const long e = pos(s, "\",\"description\":");
        const long d = pos(s, "\"description\":\"");
        const long c = pos(s, "\",\"creator\":");
        i.titleLine = span(s, t + 9, e - 1) + " - " + span(s, d + 15, c - 1);
    } else {
        i.titleLine = span(s, t + 9, pos(s, "\",\"creator\":") - 1);
    }
    if (occurs(s, "\"subtitle\":\"")) {
        i.subtitleLine = value(s, "\"subtitle\":\"");
        i.stop = true;
    } else {
        i.play = true;
    }
    if (i.subtitleLine == i.titleLine)
        i.subtitleLine.clear();
    if (occurs(s, "\"icon\":\""))
        i.icon = value(s, "\"icon\":\"");
    return i;
}

struct Volume {
    long level = 0;
    bool muted = false;
};

inline Volume cutVolume(const std::string& s) {
    Volume v;
    const long a = pos(s, "\"level\":");
    const long b = pos(s, "}},\"");
    // "level": is 8 characters, so the level runs from after it to before the first }},"; a
    // non-number gives 0.
    v.level = whole(span(s, a + 8, b - 1)).value_or(0);
    v.muted = occurs(s, "\"mute\":true");
    return v;
}

// The request lines the program sends, composed from the same pieces.
namespace request {
inline const std::string topLevel =
    R"({"id": "req-TopLevel" ,"url":"/stable/music/", "method" : "browse"})";
inline const std::string queryVolume = R"({"url" : "/stable/av/volume" , "method" : "browse"})";
inline const std::string queryInfo = R"({"url" : "/stable/av/info" , "method" : "browse"})";
inline const std::string play = R"({"url" : "/stable/av/play" , "method" : "invoke"})";
inline const std::string pause = R"({"url" : "/stable/av/pause" , "method" : "invoke"})";
inline const std::string stop = R"({"url" : "/stable/av/stop" , "method" : "invoke"})";
inline const std::string muteOn =
    R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : true}}})";
inline const std::string muteOff =
    R"({"url" : "/stable/av/volume" , "method" : "updateValue", "params" : {"value" : {"bool" : false}}})";

inline std::string source(const std::string& url) {
    return R"({"id": "req-Library" ,"url":")" + url + R"(", "method" : "browse"})";
}
inline std::string category(const std::string& word) {
    return R"({"id": "req-Library" ,"url":"/stable/library/)" + word +
           R"(/", "method" : "browse"})";
}
// The row text goes back inside item braces, parent already carries its braces from cutBrowse, and
// mac is placed in avUrl.
inline std::string withContext(const Row& r, long index, const std::string& parent,
                               const std::string& mac) {
    return R"({"id":"req-Library","url":")" + r.url + R"(","method":"browse",)" +
           R"("params":{"context":{"item":{)" + r.var + R"(},"index":)" + std::to_string(index) +
           R"(,"parent":)" + parent + R"(,"avUrl":"nuvoremote:memberId-)" + mac +
           R"(//stable/av/"}}})";
}
inline std::string playWithContext(const Row& r, long index, const std::string& parent,
                                   const std::string& mac) {
    return R"({"id":"req-LibPlay","url":"/stable/contextAv/load","method":"invoke","params":{"context":{"item":{)" +
           r.var + R"(},"index":)" + std::to_string(index) + R"(,"parent":)" + parent +
           R"(,"avUrl":"nuvoremote:memberId-)" + mac + R"(//stable/av/"}}})";
}
inline std::string close(const std::string& n) {
    return R"({"id" : "req-close)" + n + R"(", "method" : "close", "params" : {)" +
           R"("channel" : "ch)" + n + R"("}})";
}
inline std::string setVolume(int v) {
    return R"({"id" : "req-Vol","url" : "nuvoApi:av/volume","method" : "updateValue","params" : {"value" : {"int" : )" +
           std::to_string(v) + "}}}";
}
} // namespace request

} // namespace zd::sim::testing
