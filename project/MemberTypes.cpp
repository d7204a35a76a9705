/*
 * Answers the lookups declared in MemberTypes.h. Most of them scan constant tables front to back,
 * so the first matching entry wins and a miss gives a fixed fallback (300 or the empty text). The
 * version-number functions share wholeNumberOrZero, which accepts only a whole, optionally signed
 * decimal text. memberVersionNumber chooses which marker versionNumberAfter searches for by
 * comparing the member type with kFirstOldGenerationMemberType.
 */
#include "project/MemberTypes.h"

#include <array>
#include <charconv>
#include <utility>

namespace zd::project {
namespace {

struct TypeByValue {
    std::string_view value;
    int type;
};

// Two entries carry the same number 19, so FindMemberType maps both texts to 19; the texts
// themselves are all distinct.
constexpr std::array kMemberTypes{
    TypeByValue{"SWC", 1},    TypeByValue{"FDR1", 2},
    TypeByValue{"PSH", 3},    TypeByValue{"Virt", 4},
    TypeByValue{"PIR", 5},    TypeByValue{"PAD", 6},
    TypeByValue{"CLS", 7},    TypeByValue{"HTD", 8},
    TypeByValue{"SNG", 9},    TypeByValue{"PDX", 10},
    TypeByValue{"PHO", 11},   TypeByValue{"CLK", 12},
    TypeByValue{"ANM", 13},   TypeByValue{"QXD", 14},
    TypeByValue{"MRN", 15},   TypeByValue{"MRA8", 16},
    TypeByValue{"VSN", 17},   TypeByValue{"HUE", 18},
    TypeByValue{"Shade", 20}, TypeByValue{"PSH6X", 21},
    TypeByValue{"MZX", 22},   TypeByValue{"MRA24", 23},
    TypeByValue{"PSH4", 24},  TypeByValue{"ZTR", 25},
    TypeByValue{"STRM", 26},  TypeByValue{"FLG", 27},
    TypeByValue{"CHM8", 28},  TypeByValue{"Toegevoegd aan module", 19},
    TypeByValue{"Yfad", 19},  TypeByValue{"fad", 219},
    TypeByValue{"btn", 222},  TypeByValue{"Q", 228},
    TypeByValue{"rmt", 223},
};
// Returned by FindMemberType for any text not in kMemberTypes. Because it lies above
// kFirstOldGenerationMemberType, an unknown type makes memberVersionNumber look for "_1.".
constexpr int kUnknownMemberType = 300;

struct CodeByAddress {
    int address;
    std::string_view code;
};

// Addresses absent from this table, such as 1 or 8, make FindFactoryMemberText return the empty
// text; 46 and 47 both give "PSH6X".
constexpr std::array kFactoryAddresses{
    CodeByAddress{2, "PSH"},    CodeByAddress{3, "PIR"},    CodeByAddress{4, "PAD"},
    CodeByAddress{5, "CLS"},    CodeByAddress{6, "HTD"},    CodeByAddress{7, "SNG"},
    CodeByAddress{9, "PHO"},    CodeByAddress{11, "ANM"},   CodeByAddress{13, "PDX"},
    CodeByAddress{14, "CHM8"},  CodeByAddress{15, "MRN"},   CodeByAddress{35, "MRA8"},
    CodeByAddress{46, "PSH6X"}, CodeByAddress{47, "PSH6X"}, CodeByAddress{48, "MZX"},
    CodeByAddress{49, "MRA24"},
};

struct CodeByVersionRange {
    int from;
    int to; // inclusive
    std::string_view code;
};

// Ranges shared by several version lists name one code here (21..30 PSH, 41..50 PDX);
// 121..150 name none.
constexpr std::array kVersionRanges{
    CodeByVersionRange{1, 10, "SWC"},     CodeByVersionRange{11, 20, "FDR1"},
    CodeByVersionRange{21, 30, "PSH"},    CodeByVersionRange{31, 40, "PIR"},
    CodeByVersionRange{41, 50, "PDX"},    CodeByVersionRange{51, 60, "CLS"},
    CodeByVersionRange{61, 70, "HTD"},    CodeByVersionRange{71, 80, "SNG"},
    CodeByVersionRange{81, 90, "CLK"},    CodeByVersionRange{91, 100, "PHO"},
    CodeByVersionRange{101, 110, "CHM8"}, CodeByVersionRange{111, 120, "ANM"},
    CodeByVersionRange{151, 160, "MRN"},  CodeByVersionRange{161, 170, "MZX"},
    CodeByVersionRange{171, 180, "MRA8"}, CodeByVersionRange{181, 190, "MRA24"},
    CodeByVersionRange{191, 200, "VSN"},  CodeByVersionRange{201, 210, "HUE"},
};

// An optional sign and at least one decimal digit, in 32-bit range, and nothing else.
int wholeNumberOrZero(std::string_view text) {
    // std::from_chars rejects a leading '+', so it is stripped here. A '-' right after it is
    // refused so that "+-5" gives 0 rather than -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return 0;
        }
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A parse error, a value outside int range and any trailing character all give 0: "12" gives
    // 12, "1.12" stops at '.' and gives 0, and the empty text fails outright.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

} // namespace

int FindMemberType(std::string_view MemberVal) {
    for (const auto& entry : kMemberTypes) {
        if (entry.value == MemberVal) {
            return entry.type;
        }
    }
    return kUnknownMemberType;
}

std::string FindFactoryMemberText(int FactAddress) {
    for (const auto& entry : kFactoryAddresses) {
        if (entry.address == FactAddress) {
            return std::string(entry.code);
        }
    }
    return {};
}

std::string ClearFactoryMemberType(int IncMemberVersion) {
    for (const auto& entry : kVersionRanges) {
        // The ranges do not overlap, so at most one matches: 175 falls in 171..180 and gives
        // "MRA8", while 135 lies in the 121..150 gap and gives "".
        if (IncMemberVersion >= entry.from && IncMemberVersion <= entry.to) {
            return std::string(entry.code);
        }
    }
    return {};
}

std::string FindFdr1AddMemberText(int address) {
    switch (address) {
    case 219:
        return "GroepsReset Dim";
    case 220:
        return "Stop Dim";
    case 229:
        return "Record Sfeer Dim";
    case 254:
        return "Groepssturing Dim";
    default:
        break;
    }
    // Checked after the switch, which has no case for 221..228: 223 gives "Sfeer" plus 223 − 220 =
    // 3, so "Sfeer3 Dim".
    if (address >= 221 && address <= 228) {
        return "Sfeer" + std::to_string(address - 220) + " Dim";
    }
    return {};
}

int versionNumberAfter(std::string_view version, std::string_view marker) {
    // Only the first occurrence counts. In "btn_1.12" the marker "_" leaves the rest "1.12", which
    // fails to parse and gives 0.
    const auto at = version.find(marker);
    if (at == std::string_view::npos) {
        return 0;
    }
    return wholeNumberOrZero(version.substr(at + marker.size()));
}

int GetActionVersionNr(std::string_view SelVersion) {
    return versionNumberAfter(SelVersion, "_");
}

int memberVersionNumber(int memberType, std::string_view version) {
    // FindMemberType gives 219, 222, 223, 228 and 300 for "fad", "btn", "rmt", "Q" and unknown
    // texts, so all of these take the "_1." branch, and "fad_160" then gives 0.
    if (memberType < kFirstOldGenerationMemberType) {
        return versionNumberAfter(version, "_");
    }
    return versionNumberAfter(version, "_1.");
}

} // namespace zd::project
