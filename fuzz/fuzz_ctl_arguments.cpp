// zonedeck-ctl's command line: the bytes, cut at NUL characters, are the arguments; the whole
// input is also read as a PATH.

#include "ctl/CtlArguments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words(1);
    for (const char c : text) {
        if (c == '\0') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    const auto parsed = zd::ctl::parseArguments(words);
    check(parsed.arguments.has_value() != !parsed.error.empty());
    if (parsed.arguments) {
        const auto& a = *parsed.arguments;
        check(a.waitMs >= 0 && a.waitMs <= 600000);
        check(a.volume.amount >= 0 && a.volume.amount <= 100);
        for (const int current : {-1000, 0, 50, 100, 1000}) {
            const int level = zd::ctl::applyVolume(a.volume, current);
            check(level >= 0 && level <= 100);
        }
        for (const auto& title : a.path) {
            check(!title.empty());
        }
    }
    if (const auto titles = zd::ctl::splitPath(text)) {
        // Written back, the path reads as the same titles.
        check(zd::ctl::splitPath(zd::ctl::joinPath(*titles, titles->size())) == titles);
    }
    return 0;
}
