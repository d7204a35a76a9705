#pragma once

#include "platform/dataset/Store.h"

#include <cstdint>
#include <vector>

namespace zd::ds::detail {

// The row being edited or inserted, and what cancel() goes back to.
struct PendingRow {
    std::vector<Value> editBuf;  // one value per column
    RowId editRow = kNoRow;      // the row edited; kNoRow while inserting
    RowId insertBefore = kNoRow; // insert(): the row the new one goes before
    RowId savedCur = kNoRow;     // the cursor before an insert
    bool savedBof = true;
    bool savedEof = true;
    std::uint64_t editGeneration = 0; // of the store when edit() began

    void clear() {
        editBuf.clear();
        editRow = kNoRow;
    }
};

} // namespace zd::ds::detail
