/*
 * Works on a copy of the answer that shrinks from the front. cut reads the top-level parent and
 * count, then takes each row between "},{" separators until the final "}]}}". row pulls each field
 * as the quoted value after a key. sameLevel and sameRow compare two cut results field by field,
 * so this cutter's output can be checked against the other's.
 */
#pragma once

// The browse cutting steps done the slow, literal way: positions from 1, spans, and erasing
// from the front of a working copy. ASCII input only (a byte is a character). Tests and the
// fuzzer compare the linear-time cutter against it.

#include "browse/BrowseCutter.h"
#include "control/MarkerCut.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zd::literal {

using Pos = long long;

// Returns the 1-based position of the first match, or 0 when the marker is absent. A missing
// marker therefore acts as position 0 in the arithmetic that callers do with the result.
inline Pos pos(const std::string& marker, const std::string& s) {
    const auto at = s.find(marker);
    return at == std::string::npos ? 0 : static_cast<Pos>(at) + 1;
}

inline Pos len(const std::string& s) {
    return static_cast<Pos>(s.size());
}

// Takes an inclusive 1-based range clamped to the string. The result is empty when the clamped end
// falls before the start.
inline std::string span(const std::string& s, Pos a, Pos b) {
    a = std::max<Pos>(a, 1);
    b = std::min(b, len(s));
    if (b < a) {
        return {};
    }
    return s.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}

inline void removeFront(std::string& s, Pos n) {
    if (n > 0) {
        s.erase(0, static_cast<std::size_t>(std::min(n, len(s))));
    }
}

// When the key is missing p is 0, so the cut starts at position len(key), which is why a missing
// key yields stray characters rather than nothing. The search for the closing quote begins one
// past start, so an empty value runs on to the next quote. Without a closing quote the result is
// empty.
inline std::string value(const std::string& row, const std::string& key) {
    const Pos p = pos(key, row);
    const Pos start = p + len(key);
    for (Pos i = start + 1; i <= len(row); ++i) {
        if (row[static_cast<std::size_t>(i - 1)] == '"') {
            return span(row, start, i - 1);
        }
    }
    return {};
}

// Position 1 is excluded, so a key that begins the text does not count, even if it appears again
// later.
inline bool occurs(const std::string& key, const std::string& text) {
    return pos(key, text) >= 2;
}

inline BrowseRow row(const std::string& text, int counter, const std::string& parent,
                     BrowseLevelKind kind, const std::string& iconBase) {
    // Keeps the first w bytes, matching the ASCII-only rule that a byte is a character.
    const auto width = [](std::string v, std::size_t w) { return v.substr(0, w); };
    BrowseRow r;
    r.Title = width(value(text, R"("title":")"), BrowseRow::kTitleWidth);
    r.Icon = width(marker::skinRewrite(value(text, R"(icon":")"), iconBase), BrowseRow::kIconWidth);
    r.URL = width(value(text, R"("url":")"), BrowseRow::kUrlWidth);
    // Var holds the raw row text itself, cut to its width.
    r.Var = width(text, BrowseRow::kVarWidth);
    r.Parent = width(parent, BrowseRow::kParentWidth);
    r.Counter = counter;
    if (kind == BrowseLevelKind::Library) {
        if (occurs(R"("subtitle":")", text)) {
            r.Subtitle = width(value(text, R"("subtitle":")"), BrowseRow::kSubtitleWidth);
        }
        r.Invoke = occurs(R"("av":true)", text);
        // In library mode a row with no type key counts as a header or footer. In other modes
        // Subtitle, Invoke and HeaderFooter keep their defaults.
        if (occurs(R"("type":")", text)) {
            const auto type = value(text, R"("type":")");
            r.HeaderFooter = type == "header" || type == "footer";
        } else {
            r.HeaderFooter = true;
        }
    }
    return r;
}

inline BrowseLevel cut(const std::string& answer, BrowseLevelKind kind,
                       const std::string& iconBase) {
    BrowseLevel level;
    std::string s = answer;
    // a+8 skips `{"item":`, so the parent begins at the brace before "title". b-2 stops before the
    // comma that precedes "count". For example, `{"item":{"title":"X"},"count":3` gives the parent
    // `{"title":"X"}`.
    const Pos a = pos(R"({"item":{"title":")", s);
    const Pos b = pos(R"("count":)", s);
    level.TopLevelParent = span(s, a + 8, b - 2);
    // Drops everything before the count key, so the next ":" and "," found belong to the count
    // itself.
    removeFront(s, b - 1);
    const Pos c = pos(":", s);
    const Pos d = pos(",", s);
    level.TopLevelCount = marker::wholeNumberOr(span(s, c + 1, d - 1), 0);
    Pos e = pos(":[", s);
    // Drops everything through ":[", so s starts at the first row's opening brace.
    removeFront(s, e + 1);
    const int n = level.TopLevelCount;
    // Rows 1 to n-1 each end at a "},{" separator. span from 2 to e-1 skips the outer braces, and
    // removeFront(e+1) leaves s at the next row's brace. For example, `{a},{b}]}}` gives row "a"
    // and leaves `{b}]}}`.
    for (int k = 1; k < n; ++k) {
        if (s.empty()) {
            break; // past the end of the text every further row is the same empty row
        }
        e = pos("},{", s);
        level.rows.push_back(row(span(s, 2, e - 1), k, level.TopLevelParent, kind, iconBase));
        removeFront(s, e + 1);
    }
    // The last row ends at "}]}}" and gets counter n, or 1 when the count is below 2. A level
    // therefore always has at least one row, even when the count is 0.
    e = pos("}]}}", s);
    level.rows.push_back(
        row(span(s, 2, e - 1), n >= 2 ? n : 1, level.TopLevelParent, kind, iconBase));
    return level;
}

// Compares the nine fields that row sets.
inline bool sameRow(const BrowseRow& x, const BrowseRow& y) {
    return x.Title == y.Title && x.Icon == y.Icon && x.Var == y.Var && x.Counter == y.Counter &&
           x.Parent == y.Parent && x.Subtitle == y.Subtitle && x.URL == y.URL &&
           x.Invoke == y.Invoke && x.HeaderFooter == y.HeaderFooter;
}

// std::equal given both ranges also returns false when the two levels have different numbers of
// rows.
inline bool sameLevel(const BrowseLevel& x, const BrowseLevel& y) {
    return x.TopLevelParent == y.TopLevelParent && x.TopLevelCount == y.TopLevelCount &&
           std::equal(x.rows.begin(), x.rows.end(), y.rows.begin(), y.rows.end(), sameRow);
}

} // namespace zd::literal
