#include "ctl/ManualPlayers.h"

#include "discovery/ManualPlayers.h"

namespace zd::ctl {

std::vector<std::string> manualPlayerAddresses(const std::filesystem::path& programFolder) {
    return ManualPlayers(programFolder / "mrvNuvo.ini").addresses();
}

} // namespace zd::ctl
