/*
 * Gives each file number of a project exchange its local name, and copies a stream received from
 * the server into another stream. The four Get functions differ only in the table they pass to one
 * lookup template and in whether number 0 takes the .ini extension. The copy gathers the whole
 * source in a memory stream before it touches the destination, so the destination gets a single
 * write.
 */
#include "projectserver/uFileNames.h"

#include <array>
#include <exception>
#include <string_view>
#include <vector>

namespace zd {
namespace {

// The size comes from the header's last number, so the range that lookup accepts is always the
// length of this table.
constexpr std::array<std::string_view, kLastProjectFileNr + 1> kProjectFiles = {
    "ProjSett", "Members",    "PIR",          "CHM8",       "FDR1",        "HUE",          "SNG",
    "HTD",      "EXTMSG",     "VSN",          "PSH",        "InOld",       "PAD",          "PHO",
    "OldDim",   "OldLogic",   "OldRC5",       "SWC",        "CLK",         "FLG",          "CLS",
    "ANM",      "MTAct",      "MTAddMembers", "MTBut",      "MTCommAct",   "MTCommBut",    "MTNav",
    "MTReact",  "MTSettings", "MTSpeedAct",   "MTSpeedBut", "NuVoPlayers", "NuvoFavorites"};

// Every name in this set takes .xml, including number 0.
constexpr std::array<std::string_view, kLastMobielFileNr + 1> kMobielFiles = {
    "Members", "CLK", "iPhoneAct", "iPhoneBut", "iPhoneNav", "iPhoneSettings"};

// Number 0 gets .ini here, as in the project set.
constexpr std::array<std::string_view, kLastTouchFileNr + 1> kTouchFiles = {
    "ProjSett",     "Members",    "CLK",        "CLS",           "HUE",   "MTAct",
    "MTAddMembers", "MTBut",      "MTCommAct",  "MTCommBut",     "MTNav", "MTReact",
    "MTSettings",   "MTSpeedAct", "MTSpeedBut", "MTSpeedButtons"};

constexpr std::array<std::string_view, kLastServerDataFileNr + 1> kServerDataFiles = {"WOLAct",
                                                                                      "React"};

// Shared by the four lookups; N is the table length, so one range check serves every set.
template <std::size_t N>
std::string lookup(const std::array<std::string_view, N>& names, int index, bool iniAtZero) {
    // The negative test comes before the cast, so a negative number never turns into a huge
    // unsigned index. For example, GetProjectFileName(34) and GetTouchFileName(-1) both return an
    // empty string.
    if (index < 0 || static_cast<std::size_t>(index) >= N) {
        return {};
    }
    std::string name(names[static_cast<std::size_t>(index)]);
    // Only number 0 of a set that asks for it gets .ini. GetProjectFileName(0) gives
    // "ProjSett.ini", GetProjectFileName(1) gives "Members.xml" and GetMobielFileName(0) gives
    // "Members.xml".
    name += (iniAtZero && index == 0) ? ".ini" : ".xml";
    return name;
}

constexpr std::size_t kCopyBlock = 32768;

} // namespace

std::string GetProjectFileName(int index) {
    return lookup(kProjectFiles, index, true);
}
std::string GetMobielFileName(int index) {
    return lookup(kMobielFiles, index, false);
}
std::string GetTouchFileName(int index) {
    return lookup(kTouchFiles, index, true);
}
std::string GetServerDataFileName(int index) {
    return lookup(kServerDataFiles, index, false);
}

void CopyServerStream(rpc::Stream& source, rpc::Stream& destination) {
    rpc::MemoryStream memory;
    // A read error is kept here instead of being thrown at once, so the bytes already received are
    // still written.
    std::exception_ptr readError;
    {
        // The read buffer lives in this inner scope, so it is freed before the destination write.
        std::vector<char> buffer(kCopyBlock);
        try {
            // A network stream may deliver less than asked before its end: only an empty
            // read ends the copy.
            for (;;) {
                const std::size_t n = source.read(buffer.data(), buffer.size());
                if (n == 0) {
                    break;
                }
                memory.write(buffer.data(), n);
            }
        } catch (...) {
            // Any exception is caught, so every failing read takes this route and not only known
            // stream errors.
            readError = std::current_exception();
        }
    }
    // This runs even when nothing was read, as a write of zero bytes. If this write throws, the
    // kept read error is never rethrown.
    destination.write(memory.data().data(), memory.size());
    if (readError) {
        // The error is rethrown only after the destination holds the partial data.
        std::rethrow_exception(readError);
    }
}

} // namespace zd
