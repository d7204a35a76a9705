#pragma once

// The player store's side of a discovery answer.

#include "platform/dataset/Table.h"

#include <string>

namespace zd {

// The filter that selects a player's row: "Mac=" and the MAC in single quotes (a quote inside
// doubled).
std::string playerFilter(const std::string& mac);

// Records a player that answered the search. The player table is filtered to the MAC (letter
// case ignored) and stays filtered to it afterwards. A new player gets a row with Mac, IP and
// NuvoName, and `favorites` a row with only its Mac; a known player gets IP and NuvoName
// updated and no second favourites row. Both tables must be open.
// Throws (zd::ds::Error or what a table handler throws) when the store cannot be updated; a
// row left half-written by the failure is discarded, so the next answer starts clean.
void StorePlayer(zd::ds::Table& players, zd::ds::Table& favorites, const std::string& mac,
                 const std::string& ip, const std::string& friendlyName);

} // namespace zd
