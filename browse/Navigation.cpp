#include "browse/Navigation.h"

#include "control/RequestCatalogue.h"
#include "platform/text/AsciiCase.h"

namespace zd {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return text::equalsIgnoringAsciiCase(a, b);
}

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
        click.request = RequestCatalogue::BrowseLibraryCategory(row.Title);
        return click;
    }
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
