/*
 * Reads and writes the named connection parameters by a linear scan of params that matches names
 * without regard to ASCII case; the first match wins.
 */
#include "project/DataSnapConnectionSettings.h"

#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace zd::project {
namespace {

using text::equalsIgnoringAsciiCase;

} // namespace

std::string DataSnapConnectionSettings::value(std::string_view name) const {
    for (const auto& [key, v] : params) {
        if (equalsIgnoringAsciiCase(key, name)) {
            return v;
        }
    }
    return {};
}

void DataSnapConnectionSettings::setValue(std::string_view name, std::string value) {
    for (auto& [key, v] : params) {
        if (equalsIgnoringAsciiCase(key, name)) {
            v = std::move(value);
            return;
        }
    }
    // An unknown name is appended at the end, spelled as the caller gave it.
    params.emplace_back(std::string(name), std::move(value));
}

} // namespace zd::project
