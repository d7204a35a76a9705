#include "platform/dataset/Table.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ds = zd::ds;

// Loads the bytes as a table file, into a table without declarations (structure from the
// file) and into a declared one with indexes; what loads must read, save and load again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    ds::Table bare({.name = "bare"});
    ds::Table declared(
        {.name = "declared",
         .fields = {ds::text("A", 8), ds::integer("B"), ds::boolean("C"), ds::date("D"),
                    ds::time("E"), ds::memo("F"), ds::integer("G").calculated()},
         .indexes = {{.name = "AB", .fields = "A;B", .caseInsensitive = true},
                     {.name = "U", .fields = "B", .unique = true}},
         .indexName = "AB"});
    for (ds::Table* t : {&bare, &declared}) {
        try {
            t->loadFromXml(xml);
        } catch (const ds::FileError&) {
            if (t->isOpen())
                __builtin_trap(); // a refused file must leave the table closed
            continue;
        }
        for (t->first(); !t->eof(); t->next()) {
            for (int i = 0; i < t->fieldCount(); ++i)
                (void)t->field(i).asString();
        }
        const std::string saved = t->saveToXml();
        ds::Table again({.name = "again"});
        again.loadFromXml(saved); // what we wrote must load
        if (again.recordCount() != t->recordCount())
            __builtin_trap();
    }
    return 0;
}
