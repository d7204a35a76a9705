// Texts the project model reads from outside: log file lines, e-mail addresses, version names
// and file name patterns.
#include "project/LogFiles.h"
#include "project/MemberTypes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)zd::project::splitLines(text);
    (void)zd::project::isEmailValid(text);
    (void)zd::project::GetActionVersionNr(text);
    (void)zd::project::memberVersionNumber(222, text);
    const auto cut = text.find('\n');
    if (cut != std::string_view::npos) {
        (void)zd::project::matchesWildcard(text.substr(0, cut), text.substr(cut + 1));
    }
    return 0;
}
