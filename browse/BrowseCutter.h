#pragma once

// Cuts a browse answer (one line describing a level of the player's menu) into browse rows.
// No JSON reader: fixed markers and offsets, with the odd results for missing keys, counts
// that disagree with the entries, separators inside an entry and undecoded escape sequences
// that the rest of the program relies on (a row without url gets the URL text "\":").

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// One row of cdsTopLevel or cdsNiv1, in the tables' field order, values cut to the fields'
// widths (in characters).
struct BrowseRow {
    static constexpr std::size_t kTitleWidth = 100;
    static constexpr std::size_t kIconWidth = 200;
    static constexpr std::size_t kVarWidth = 4000;
    static constexpr std::size_t kParentWidth = 4000;
    static constexpr std::size_t kSubtitleWidth = 200;
    static constexpr std::size_t kUrlWidth = 400;

    std::string Title;
    std::string Icon;   // after the skin rewrite
    std::string Var;    // the entry object without its outer braces
    int Counter = 0;    // position in the answer, from 1
    std::string Parent; // the item object heading the answer, with its braces
    std::string Subtitle;
    std::string URL;
    // Left empty (no value) at the top level.
    std::optional<bool> Invoke;       // playable
    std::optional<bool> HeaderFooter; // header, footer or untyped: shown, not choosable
};

enum class BrowseLevelKind {
    TopLevel, // answer to BrowseTopLevel: Subtitle, Invoke and HeaderFooter left empty
    Library,  // answer to a req-Library browse: all nine fields
};

struct BrowseLevel {
    std::string TopLevelParent; // the level parent, as cut (not limited to a field width)
    int TopLevelCount = 0;      // the count the answer announces; 0 when it is no number
    std::vector<BrowseRow> rows;
};

// Cuts `answer` into rows. Always yields at least one row; normally max(count, 1) rows,
// following the announced count rather than the entries found. An announced count larger
// than the text could hold stops producing rows once the text is used up (the further rows
// would all be empty). `iconBase` is the vendor icon base for "skin:" icons. Linear in the
// answer's size.
BrowseLevel cutBrowseAnswer(std::string_view answer, BrowseLevelKind kind,
                            std::string_view iconBase);

// Which source buttons a set of top-level titles enables.
struct SourceButtons {
    bool library = false;
    bool tuneIn = false;
    bool bluetooth = false;
    bool lineIn = false;
};

// The patterns, in the order the buttons are checked.
inline constexpr std::string_view kLibraryPattern = "%Library%";
inline constexpr std::string_view kTuneInPattern = "%TuneIn%";
inline constexpr std::string_view kBluetoothPattern = "%Bluetooth%";
inline constexpr std::string_view kLineInPattern = "%Line%In%";

// A filter "Like" match ignoring (ASCII) case: % stands for any run of characters, every
// other character for itself.
bool likeMatch(std::string_view text, std::string_view pattern);

// A button is enabled when at least one title matches its pattern. Top-level rows of every
// answer of the run count, so two zones enable the union of their sources.
SourceButtons sourceButtonsFor(const std::vector<BrowseRow>& topLevelRows);

} // namespace zd
