/*
 * Parses arbitrary text as an INI file, reads every key of every section as an integer, then
 * writes the text back.
 */
#include "platform/ini/IniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto ini = zd::IniFile::fromText({reinterpret_cast<const char*>(data), size});
    for (const auto& section : ini.sections()) {
        for (const auto& key : ini.keys(section)) {
            (void)ini.readInteger(section, key, 0);
        }
    }
    (void)ini.text();
    return 0;
}
