#include "project/DataSnapConnectionSettings.h"

#include <algorithm>

namespace zd::project {
namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::string DataSnapConnectionSettings::value(std::string_view name) const {
    for (const auto& [key, v] : params) {
        if (equalsNoCase(key, name)) {
            return v;
        }
    }
    return {};
}

void DataSnapConnectionSettings::setValue(std::string_view name, std::string value) {
    for (auto& [key, v] : params) {
        if (equalsNoCase(key, name)) {
            v = std::move(value);
            return;
        }
    }
    params.emplace_back(std::string(name), std::move(value));
}

} // namespace zd::project
