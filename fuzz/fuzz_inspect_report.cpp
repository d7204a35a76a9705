// Texts from project files written in the three report forms: nothing may crash, and the JSON
// form must always parse.
#include "projectserver/tool/ReportWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

namespace pt = zd::projecttool;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<pt::Cell> cells;
    std::size_t start = 0;
    // Splits the input at 0x1F bytes into at most 64 cells. Testing start <= size keeps a trailing
    // empty cell, so empty input still gives one cell and cells[0] always exists.
    while (start <= text.size() && cells.size() < 64) {
        const std::size_t end = std::min(text.find('\x1F', start), text.size());
        cells.push_back(pt::Cell::of(std::string(text.substr(start, end - start))));
        start = end + 1;
    }
    for (const auto format :
         {pt::OutputFormat::Text, pt::OutputFormat::Json, pt::OutputFormat::Csv}) {
        std::ostringstream out;
        // The first cell serves as title, column caption, heading and master key, so one input
        // string reaches every place a writer puts text.
        const auto writer =
            pt::makeReportWriter(format, out, {"fuzz", cells[0].text, {"A", "B"}, true});
        writer->beginSection({.title = cells[0].text,
                              .columns = {{"A", cells[0].text}, {"B", "B"}},
                              .grouped = true});
        writer->beginGroup({.heading = cells[0].text, .master = {{cells[0].text, cells[0]}}});
        // Cells go in pairs as two-column rows; an odd last cell is left out of the rows.
        for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
            writer->row({cells[i], cells[i + 1]});
        }
        writer->endSection();
        // With a single cell, cells.back() is cells[0] again.
        writer->finish({{cells[0].text, "cdsX", cells.back().text}}, cells.back().text);
        if (format == pt::OutputFormat::Json && !nlohmann::json::accept(out.str())) {
            std::abort();
        }
    }
    return 0;
}
