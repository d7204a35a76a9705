// "Window.ini" as the program reads it at start: whatever the file holds, the values are in
// their ranges, and what was read is written back to a text that reads the same.
#include "app/RememberedWindow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zd::RememberedWindow r = zd::rememberedWindowFromText(text);
    if (r.place && (r.place->width < 1 || r.place->height < 1))
        std::abort();
    if (!r.zoneMac.empty() && r.zoneMac.size() != 12)
        std::abort();
    if (zd::rememberedWindowFromText(zd::rememberedWindowText(r)) != r)
        std::abort();
    return 0;
}
