#include "browse/BrowseCutter.h"

#include "control/MarkerCut.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace zd {

namespace {

namespace key {
constexpr std::string_view itemHead = R"({"item":{"title":")";
constexpr std::string_view count = R"("count":)";
constexpr std::string_view colon = ":";
constexpr std::string_view comma = ",";
constexpr std::string_view arrayStart = ":[";
constexpr std::string_view entrySeparator = "},{";
constexpr std::string_view arrayEnd = "}]}}";
constexpr std::string_view title = R"("title":")";
constexpr std::string_view subtitle = R"("subtitle":")";
// No opening quote: it also matches the tail of any longer key ending in icon.
constexpr std::string_view icon = R"(icon":")";
constexpr std::string_view url = R"("url":")";
constexpr std::string_view type = R"("type":")";
constexpr std::string_view playable = R"("av":true)";
} // namespace key

// Offset of the item head up to the opening brace of the item object.
constexpr std::size_t kItemObjectOffset = 8;

std::string fit(std::string_view text, std::size_t width) {
    return std::string(marker::fitToWidth(text, width));
}

void assignFit(std::string& field, std::string_view text, std::size_t width) {
    field.assign(marker::fitToWidth(text, width));
}

void fitInPlace(std::string& text, std::size_t width) {
    text.resize(marker::fitToWidth(text, width).size());
}

// Drops the first character of `s`.
std::string_view dropFirstChar(std::string_view s) {
    return s.substr(marker::charOffset(s, 2));
}

// The entry text between the entry's opening brace (first character) and `end`.
std::string_view entryText(std::string_view s, std::size_t end) {
    if (end == marker::npos) {
        return {};
    }
    return marker::cut(s, marker::charOffset(s, 2), end);
}

// First occurrences of the row keys, found in one pass over the row's colons: every key
// holds a quote and a colon at a fixed offset, so visiting the colons in order visits each
// key's occurrences in order. The letter before the quote tells which keys can end there.
struct RowKeys {
    std::size_t title = marker::npos;
    std::size_t subtitle = marker::npos;
    std::size_t icon = marker::npos;
    std::size_t url = marker::npos;
    std::size_t type = marker::npos;
    std::size_t playable = marker::npos;

    explicit RowKeys(std::string_view row) {
        int missing = 6;
        // `key` has its colon `colonOffset` characters in; the colon found is at `c`.
        const auto note = [&](std::size_t& slot, std::size_t c, std::string_view key) {
            const auto colonOffset = key.find(':');
            if (slot != marker::npos || c < colonOffset) {
                return;
            }
            if (row.substr(c - colonOffset).starts_with(key)) {
                slot = c - colonOffset;
                --missing;
            }
        };
        for (auto c = marker::findChar(row, ':'); c != marker::npos && missing > 0;
             c = marker::findChar(row, ':', c + 1)) {
            if (c < 2 || row[c - 1] != '"') {
                continue;
            }
            switch (row[c - 2]) {
            case 'e':
                note(title, c, key::title);
                note(subtitle, c, key::subtitle);
                note(type, c, key::type);
                break;
            case 'n':
                note(icon, c, key::icon);
                break;
            case 'l':
                note(url, c, key::url);
                break;
            case 'v':
                note(playable, c, key::playable);
                break;
            default:
                break;
            }
        }
    }
};

bool occursAt(std::size_t at) {
    return at != marker::npos && at >= 1;
}

struct RowCutter {
    BrowseLevelKind kind;
    std::string_view iconBase;
    std::string parent; // already cut to the field width

    // Fills a new row at the end of `rows` (built in place: rows are many and wide).
    void append(std::vector<BrowseRow>& rows, std::string_view text, int counter) const {
        const RowKeys keys(text);
        auto& r = rows.emplace_back();
        assignFit(r.Title, marker::valueAt(text, keys.title, key::title.size()),
                  BrowseRow::kTitleWidth);
        r.Icon = marker::skinRewrite(marker::valueAt(text, keys.icon, key::icon.size()), iconBase);
        fitInPlace(r.Icon, BrowseRow::kIconWidth);
        assignFit(r.URL, marker::valueAt(text, keys.url, key::url.size()), BrowseRow::kUrlWidth);
        assignFit(r.Var, text, BrowseRow::kVarWidth);
        r.Parent = parent;
        r.Counter = counter;
        if (kind == BrowseLevelKind::Library) {
            if (occursAt(keys.subtitle)) {
                assignFit(r.Subtitle, marker::valueAt(text, keys.subtitle, key::subtitle.size()),
                          BrowseRow::kSubtitleWidth);
            }
            r.Invoke = occursAt(keys.playable);
            if (occursAt(keys.type)) {
                const auto type = marker::valueAt(text, keys.type, key::type.size());
                r.HeaderFooter = type == "header" || type == "footer";
            } else {
                r.HeaderFooter = true;
            }
        }
    }
};

} // namespace

BrowseLevel cutBrowseAnswer(std::string_view answer, BrowseLevelKind kind,
                            std::string_view iconBase) {
    BrowseLevel level;
    std::string_view s = answer;

    // The item object from its opening brace up to two characters before the count key,
    // dropping the comma that separates them.
    const auto head = marker::find(s, key::itemHead);
    const auto countAt = marker::find(s, key::count);
    if (countAt != marker::npos) {
        const auto begin = head != marker::npos ? head + kItemObjectOffset
                                                : marker::charOffset(s, kItemObjectOffset);
        level.TopLevelParent = std::string(marker::cut(s, begin, marker::stepBack(s, countAt, 1)));
        s.remove_prefix(countAt);
    }

    const auto colon = marker::find(s, key::colon);
    const auto comma = marker::find(s, key::comma);
    if (comma != marker::npos) {
        const auto begin = colon != marker::npos ? colon + 1 : 0;
        level.TopLevelCount = marker::wholeNumberOr(marker::cut(s, begin, comma), 0);
    }

    const auto arrayStart = marker::find(s, key::arrayStart);
    s = arrayStart != marker::npos ? s.substr(arrayStart + key::arrayStart.size())
                                   : dropFirstChar(s);

    const int count = level.TopLevelCount;
    const RowCutter cutter{kind, iconBase, fit(level.TopLevelParent, BrowseRow::kParentWidth)};
    const auto expected = static_cast<std::size_t>(std::max(count, 1));
    level.rows.reserve(std::min(expected, s.size() / key::entrySeparator.size() + 2));

    int k = 1;
    bool separatorsLeft = true;
    for (; k < count; ++k) {
        const auto separator = separatorsLeft ? marker::find(s, key::entrySeparator) : marker::npos;
        if (separator == marker::npos) {
            // Fewer entries than announced: an empty row, and one character less for the rest.
            // Past the end of the text every further row would be the same empty row.
            separatorsLeft = false;
            if (s.empty()) {
                break;
            }
            cutter.append(level.rows, {}, k);
            s = dropFirstChar(s);
            continue;
        }
        cutter.append(level.rows, entryText(s, separator), k);
        // Keep the opening brace of the next entry.
        s.remove_prefix(separator + 2);
    }

    const auto arrayEnd = marker::find(s, key::arrayEnd);
    cutter.append(level.rows, entryText(s, arrayEnd), count >= 2 ? count : 1);
    return level;
}

bool likeMatch(std::string_view text, std::string_view pattern) {
    using text::asciiLower;
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && asciiLower(pattern[p]) == asciiLower(text[t])) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') {
        ++p;
    }
    return p == pattern.size();
}

SourceButtons sourceButtonsFor(const std::vector<BrowseRow>& topLevelRows) {
    const auto any = [&](std::string_view pattern) {
        return std::any_of(topLevelRows.begin(), topLevelRows.end(),
                           [&](const BrowseRow& row) { return likeMatch(row.Title, pattern); });
    };
    SourceButtons buttons;
    buttons.library = any(kLibraryPattern);
    buttons.tuneIn = any(kTuneInPattern);
    buttons.bluetooth = any(kBluetoothPattern);
    buttons.lineIn = any(kLineInPattern);
    return buttons;
}

} // namespace zd
