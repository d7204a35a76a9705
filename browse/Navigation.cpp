/*
 * Holds the menu-walking rules as plain functions over BrowseRow. Matching source titles ignores
 * ASCII letter case only. itemClick() decides in a fixed order: header or footer rows first, then
 * library menu mode, then rows without a URL, then play versus browse.
 */
#include "browse/Navigation.h"

#include "control/RequestCatalogue.h"

namespace zd {

namespace {

char lowerAscii(char c) {
    // Only A to Z is lowered; UTF-8 bytes above 127 compare as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The pointer points into `rows` and is valid only while that vector is unchanged.
const BrowseRow* findSourceRow(const std::vector<BrowseRow>& rows, std::string_view title) {
    for (const BrowseRow& row : rows) {
        if (equalsIgnoringCase(row.Title, title)) {
            return &row;
        }
    }
    return nullptr;
}

ItemClick itemClick(const BrowseRow& row, int index, bool libItems, std::string_view memberId) {
    ItemClick click;
    if (row.HeaderFooter.value_or(false)) {
        return click;
    }
    click.selectable = true;
    if (libItems) {
        // Library menu mode sends the category request without closing the connection first.
        click.request = RequestCatalogue::BrowseLibraryCategory(row.Title);
        return click;
    }
    // Such a row is still selectable, so it ends library menu mode, but it sends nothing.
    if (row.URL == kNoUrl) {
        return click;
    }
    click.closeFirst = true;
    if (row.Invoke.value_or(false)) {
        click.request = RequestCatalogue::PlayWithContext(row.Var, index, row.Parent, memberId);
    } else {
        click.request =
            RequestCatalogue::BrowseWithContext(row.URL, row.Var, index, row.Parent, memberId);
        click.browsesWithContext = true;
    }
    return click;
}

} // namespace zd
