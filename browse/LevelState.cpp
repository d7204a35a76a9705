/*
 * Holds the values of the level the window shows and signals their changes. Most setters emit only
 * when something actually changes, while setLevelHead() and setSourceIcons() always emit.
 * showRows() turns browse rows into item-list entries and returns their icon addresses in the same
 * order, so an icon loader's row i is entry i.
 */
#include "browse/LevelState.h"

namespace zd {

namespace {

QString fromUtf8(const std::string& text) {
    // Passing the size converts the whole std::string rather than stopping at an embedded null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool sameSources(const SourceButtons& a, const SourceButtons& b) {
    return a.library == b.library && a.tuneIn == b.tuneIn && a.bluetooth == b.bluetooth &&
           a.lineIn == b.lineIn;
}

} // namespace

// The model is a QObject child, so the state deletes it.
LevelState::LevelState(QObject* parent) : QObject(parent), items_(new ItemListModel(this)) {}

void LevelState::setLibItems(bool on) {
    if (libItems_ == on) {
        return;
    }
    libItems_ = on;
    Q_EMIT libItemsChanged(on);
}

void LevelState::setLevelHead(const QString& parent, int count) {
    topLevelParent_ = parent;
    topLevelCount_ = count;
    // No equality check here, so a repeated answer still refreshes the window.
    Q_EMIT levelChanged();
}

void LevelState::setSources(bool barEnabled, SourceButtons sources) {
    if (barEnabled == sourceBarEnabled_ && sameSources(sources, sources_)) {
        return;
    }
    sourceBarEnabled_ = barEnabled;
    sources_ = sources;
    Q_EMIT sourcesChanged();
}

void LevelState::setSourceBarEnabled(bool on) {
    // The buttons keep their current values; only the bar flag can change.
    setSources(on, sources_);
}

void LevelState::setCanGoBack(bool on) {
    if (canGoBack_ == on) {
        return;
    }
    canGoBack_ = on;
    Q_EMIT canGoBackChanged(on);
}

void LevelState::setSourceIcons(const std::array<QImage, 4>& icons) {
    sourceIcons_ = icons;
    Q_EMIT sourceIconsChanged();
}

QStringList LevelState::showRows(const std::vector<BrowseRow>& rows) {
    std::vector<ItemEntry> entries;
    entries.reserve(rows.size());
    QStringList iconUrls;
    iconUrls.reserve(static_cast<qsizetype>(rows.size()));
    for (const BrowseRow& row : rows) {
        ItemEntry e;
        // A missing HeaderFooter counts as a normal, selectable row.
        e.enabled = !row.HeaderFooter.value_or(false);
        // Title "Rock" with Subtitle "Radio" shows as "Rock - Radio"; a header row shows just
        // "Rock".
        e.label = e.enabled ? fromUtf8(row.Title + " - " + row.Subtitle) : fromUtf8(row.Title);
        e.iconUrl = fromUtf8(row.Icon);
        iconUrls.append(e.iconUrl);
        entries.push_back(std::move(e));
    }
    items_->setEntries(std::move(entries));
    // Emitted after the reset, so listeners already see the new rows.
    Q_EMIT rowsReplaced();
    return iconUrls;
}

void LevelState::clearRows() {
    items_->clear();
    Q_EMIT rowsReplaced();
}

} // namespace zd
