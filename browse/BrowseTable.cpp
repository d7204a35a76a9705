/*
 * Moves browse rows between BrowseRow values and a ds::Table: appendBrowseRows writes each row as
 * one appended and posted record, and readItemRows reads the whole unfiltered table back into the
 * four fields the item list shows.
 */
#include "browse/BrowseTable.h"

namespace zd {

// The nine fields are looked up once, before the loop; each record then writes its values through
// these references after append() and before post().
void appendBrowseRows(ds::Table& table, const std::vector<BrowseRow>& rows) {
    ds::Field& title = table.fieldByName("Title");
    ds::Field& icon = table.fieldByName("Icon");
    ds::Field& var = table.fieldByName("Var");
    ds::Field& counter = table.fieldByName("Counter");
    ds::Field& parent = table.fieldByName("Parent");
    ds::Field& subtitle = table.fieldByName("Subtitle");
    ds::Field& url = table.fieldByName("URL");
    ds::Field& invoke = table.fieldByName("Invoke");
    ds::Field& headerFooter = table.fieldByName("HeaderFooter");
    for (const BrowseRow& row : rows) {
        table.append();
        title.setAsString(row.Title);
        icon.setAsString(row.Icon);
        var.setAsString(row.Var);
        counter.setAsInteger(row.Counter);
        parent.setAsString(row.Parent);
        subtitle.setAsString(row.Subtitle);
        url.setAsString(row.URL);
        // Only a value that is present is written, so a top-level row leaves Invoke and
        // HeaderFooter null in its record.
        if (row.Invoke) {
            invoke.setAsBoolean(*row.Invoke);
        }
        if (row.HeaderFooter) {
            headerFooter.setAsBoolean(*row.HeaderFooter);
        }
        table.post();
    }
}

std::vector<ItemRow> readItemRows(ds::Table& table) {
    std::vector<ItemRow> rows;
    if (!table.isOpen()) {
        return rows;
    }
    // The filter is switched off so every record is read, not just those a filter would let
    // through.
    table.setFiltered(false);
    const ds::Field& title = table.fieldByName("Title");
    const ds::Field& subtitle = table.fieldByName("Subtitle");
    const ds::Field& icon = table.fieldByName("Icon");
    const ds::Field& headerFooter = table.fieldByName("HeaderFooter");
    rows.reserve(static_cast<std::size_t>(table.recordCount()));
    for (table.first(); !table.eof(); table.next()) {
        rows.push_back(
            {title.asString(), subtitle.asString(), icon.asString(), headerFooter.asBoolean()});
    }
    // The cursor is left on the first record.
    table.first();
    return rows;
}

} // namespace zd
