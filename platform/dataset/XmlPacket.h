#pragma once

#include "platform/dataset/Table.h"

#include <string>
#include <vector>

// The XML data-packet file layout: DATAPACKET / METADATA / FIELDS / FIELD and ROWDATA / ROW.
namespace zd::ds::detail {

struct Store;

// Parses the packet in `buffer` (changed in place) into `store`, which must be empty: its
// columns and rows (no indexes). With `declared` columns, those keep their place and type (file
// values are converted) and columns only the file has follow them; without, the file's columns
// are taken as they are. Throws ds::FileError with a message that says what is wrong (the
// caller adds the file name); `store` is then to be dropped.
void parsePacket(std::string& buffer, const std::vector<FieldDef>& declared, Store& store);

// The whole store as a packet, rows in creation order.
std::string writePacket(const Store& store);

} // namespace zd::ds::detail
