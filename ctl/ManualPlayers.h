#pragma once

// The seam for players given by address in the program folder's "mrvNuvo.ini".

#include <filesystem>
#include <string>
#include <vector>

namespace zd::ctl {

// The addresses of the players listed under [Players] of "mrvNuvo.ini" in `programFolder`.
// Empty until the discovery library reads that section; zonedeck-ctl hands the list to its
// search (RunSetup::manualPlayers).
std::vector<std::string> manualPlayerAddresses(const std::filesystem::path& programFolder);

} // namespace zd::ctl
