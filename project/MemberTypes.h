#pragma once

#include <string>
#include <string_view>

// Translations between the three ways the project model names the kind of a bus member: its
// module-type code ("SWC"), its member type number (1) and its version number (3 in "SWC_3").
// Pure and total: an input outside the tables gives a fixed answer, never an error.
namespace zd::project {

// Member type number of a module-type code or member value, compared exactly (letter case
// included): "SWC" gives 1, "Q" 228, "Yfad" 19. Any other text gives 300.
int FindMemberType(std::string_view MemberVal);

// Module-type code at a factory address: 2 gives "PSH", 46 and 47 give "PSH6X". Any other
// address gives the empty text.
std::string FindFactoryMemberText(int FactAddress);

// Module-type code whose version numbers include `IncMemberVersion`: 1..10 give "SWC", 21..30
// "PSH", 41..50 "PDX". Numbers in no range (0, negatives, 121..150, above 210) give "".
std::string ClearFactoryMemberType(int IncMemberVersion);

// Name of the dimmer add member at a bus address: 219 "GroepsReset Dim", 220 "Stop Dim",
// 221..228 "Sfeer1 Dim".."Sfeer8 Dim", 229 "Record Sfeer Dim", 254 "Groepssturing Dim".
// Any other address gives "".
std::string FindFdr1AddMemberText(int address);

// The whole number written by everything after the first `marker` in `version`: an optional
// sign and decimal digits in 32-bit range, nothing else. 0 when the marker is absent or the
// rest is not such a number ("SWC_3" with "_" gives 3; "btn_1.12" with "_" gives 0, with
// "_1." gives 12; "Q_20/6" gives 0).
int versionNumberAfter(std::string_view version, std::string_view marker);

// The version number of a version name by its first "_" ("MRA8_175" gives 175).
int GetActionVersionNr(std::string_view SelVersion);

// Member types from this number on belong to the old generation, whose version names read
// "btn_1.12": their number follows "_1." rather than the first "_".
inline constexpr int kFirstOldGenerationMemberType = 200;

// The version number of a member of type `memberType` with version name `version`: below
// kFirstOldGenerationMemberType as GetActionVersionNr; from it on, the whole number after
// "_1." ("btn_1.12" gives 12, "rmt_1.220" gives 220), 0 when "_1." is absent ("fad_160") or
// not followed by a whole number.
int memberVersionNumber(int memberType, std::string_view version);

} // namespace zd::project
