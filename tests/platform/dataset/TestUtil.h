#pragma once

#include "platform/dataset/Table.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dstest {

namespace ds = zd::ds;
namespace fs = std::filesystem;

inline void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Appends and posts one row; values by field name.
inline void addRow(ds::Table& t, const std::vector<std::pair<std::string, ds::Value>>& values) {
    t.append();
    for (const auto& [name, v] : values)
        t.fieldByName(name).setValue(v);
    t.post();
}

// The named field of every visible row, in cursor order (leaves the cursor at the end).
inline std::vector<std::string> column(ds::Table& t, const std::string& field) {
    std::vector<std::string> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.fieldByName(field).asString());
    return out;
}

using Strings = std::vector<std::string>;

} // namespace dstest
