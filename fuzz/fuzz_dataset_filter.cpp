/*
 * Compiles arbitrary text as a filter over a fixed twelve-row table. It checks that walking the
 * rows that pass counts exactly recordCount().
 */
#include "platform/dataset/Table.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ds = zd::ds;

// Compiles the bytes as a filter text over a table with every field type, then walks the
// rows that pass.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and kept across runs; each run only changes the filter options and text, so the
    // rows stay the same for every input.
    static ds::Table* table = [] {
        auto* t = new ds::Table(
            {.name = "t",
             .fields = {ds::text("Name", 20), ds::integer("Group"), ds::smallInt("Small"),
                        ds::boolean("On_Off"), ds::date("Day"), ds::time("At"), ds::memo("Notes"),
                        ds::integer("Calc").calculated()},
             .indexes = {{.name = "N", .fields = "Name"}},
             .indexName = "N"});
        t->createDataSet();
        const char* names[] = {"Dimmer Hall", "dimmer", "", "O'Brien", "\xC3\xA9t\xC3\xA9"};
        for (int i = 0; i < 12; ++i) {
            t->append();
            // Rows 0 and 6 keep a null Name, and i % 5 repeats the five names (row 5 gets "Dimmer
            // Hall"). Group is null on rows 0, 4 and 8, and Day is set only on rows 0, 3, 6 and 9
            // (row 9 gets month 10, day 10).
            if (i % 6)
                t->fieldByName("Name").setAsString(names[i % 5]);
            if (i % 4)
                t->fieldByName("Group").setAsInteger(i - 3);
            t->fieldByName("On_Off").setAsBoolean(i % 2 == 0);
            if (i % 3 == 0)
                t->fieldByName("Day").setAsDate({2020, 1 + i, 1 + i});
            t->post();
        }
        return t;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    table->setFiltered(false);
    table->setFilterOptions({.caseInsensitive = size % 2 == 0});
    // An input whose filter throws ends the run here, with filtering left off.
    try {
        table->setFilter(text);
        table->setFiltered(true);
    } catch (const ds::FilterError&) {
        return 0;
    }
    int n = 0;
    for (table->first(); !table->eof(); table->next())
        ++n;
    if (n != table->recordCount())
        __builtin_trap();
    return 0;
}
