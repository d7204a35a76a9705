// The update file from the maker's web server, read as the update check reads it, and the
// installer address built from it: the address must stay one segment under "/Software/".
#include "update/UpdateInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zd::UpdateInfo info = zd::readUpdateInfo(zd::IniFile::fromText(text), "Zonedeck");
    constexpr std::string_view prefix = "https://updates.zonedeck.invalid/Software/";
    for (const std::string_view name : {std::string_view(info.downloadFile), text}) {
        const std::string address = zd::installerAddress("https://updates.zonedeck.invalid", name);
        const std::string_view segment = std::string_view(address).substr(prefix.size());
        if (address.compare(0, prefix.size(), prefix) != 0 ||
            segment.find_first_of("/?#\\") != std::string_view::npos || segment == "." ||
            segment == "..")
            std::abort();
    }
    return 0;
}
