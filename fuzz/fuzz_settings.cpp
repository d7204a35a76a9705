// The settings a user writes by hand: a player address, the [Servers] values, and the skin
// names of icons.

#include "browse/SkinNames.h"
#include "discovery/ManualPlayers.h"
#include "platform/ini/IniFile.h"
#include "platform/net/ServerSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto check = zd::checkPlayerAddress(text);
    if (check.ok != check.message.empty() || (check.ok && check.address.empty())) {
        __builtin_trap();
    }
    if (const auto base = zd::serverBaseAddress(text); base && base->ends_with('/')) {
        __builtin_trap();
    }
    (void)zd::iconHostAddress(text);
    if (const auto name = zd::skinNameOf(text, "http://icons/")) {
        (void)zd::builtInSkinIcon(*name);
    }
    zd::NetworkProfile profile;
    (void)zd::applyServerSettings(profile, zd::IniFile::fromText(text));
    return 0;
}
