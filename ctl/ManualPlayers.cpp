#include "ctl/ManualPlayers.h"

namespace zd::ctl {

std::vector<std::string> manualPlayerAddresses(const std::filesystem::path& programFolder) {
    (void)programFolder; // read by discovery/ManualPlayers once it exists
    return {};
}

} // namespace zd::ctl
