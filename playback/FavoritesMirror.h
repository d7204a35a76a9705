#pragma once

// The favourites table of the store (one row per player, Mac and the six fields of slots 1 to
// 8) kept in step with the favourites file while the program runs. The table's own rules stay:
// its file lives for one run; the row itself is made by discovery.

#include "platform/dataset/Table.h"
#include "playback/Favorites.h"

#include <string_view>

namespace zd {

// Writes the eight slots of the player `mac` into its row of `favorites` (an open table with
// the favourites layout; pass a cursor that sees every row, such as the store's second cursor
// over the favourites table, since the table itself shows only the row of the player table's
// current row). An empty slot leaves its six fields empty. The row is found by its Mac,
// letter case ignored; the cursor ends on it. Returns false, changing nothing, when the table
// is closed, holds no row for `mac` or `mac` is empty (a player added by hand has none), or
// refuses the change (a pending change is then dropped).
bool mirrorFavorites(ds::Table& favorites, std::string_view mac, const FavoriteSlots& slots);

// The slots `mirrorFavorites` would find in the current row of `favorites` (empty fields read
// as an empty slot).
FavoriteSlots slotsInRow(const ds::Table& favorites);

} // namespace zd
