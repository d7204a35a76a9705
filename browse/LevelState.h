#pragma once

// The level of the player's menu the window shows: the item list's entries, library menu
// mode, the level parent and count of the last browse answer, and which sources the top
// level offers. The one owner of these values; the window shows them, the browse controller
// writes them.

#include "browse/BrowseCutter.h"
#include "browse/ItemListModel.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace zd {

class LevelState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool LibItems READ LibItems WRITE setLibItems NOTIFY libItemsChanged)
    Q_PROPERTY(QString TopLevelParent READ TopLevelParent NOTIFY levelChanged)
    Q_PROPERTY(int TopLevelCount READ TopLevelCount NOTIFY levelChanged)
    Q_PROPERTY(bool sourceBarEnabled READ sourceBarEnabled NOTIFY sourcesChanged)
    Q_PROPERTY(bool library READ library NOTIFY sourcesChanged)
    Q_PROPERTY(bool tuneIn READ tuneIn NOTIFY sourcesChanged)
    Q_PROPERTY(bool bluetooth READ bluetooth NOTIFY sourcesChanged)
    Q_PROPERTY(bool lineIn READ lineIn NOTIFY sourcesChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
public:
    explicit LevelState(QObject* parent = nullptr);

    // The item list's entries (entry i shows row i + 1 of cdsNiv1). Owned here; a view may
    // show it but must not change it.
    ItemListModel& items() { return *items_; }
    const ItemListModel& items() const { return *items_; }

    // Library menu mode: the next click on a selectable row picks a library category.
    bool LibItems() const { return libItems_; }
    void setLibItems(bool on);

    const QString& TopLevelParent() const { return topLevelParent_; }
    int TopLevelCount() const { return topLevelCount_; }
    // The parent and count of a browse answer just cut; levelChanged().
    void setLevelHead(const QString& parent, int count);

    // The source bar and the four source buttons.
    bool sourceBarEnabled() const { return sourceBarEnabled_; }
    bool library() const { return sources_.library; }
    bool tuneIn() const { return sources_.tuneIn; }
    bool bluetooth() const { return sources_.bluetooth; }
    bool lineIn() const { return sources_.lineIn; }
    void setSources(bool barEnabled, SourceButtons sources);
    void setSourceBarEnabled(bool on);
    // The pictures of the four source buttons (library, TuneIn, Bluetooth, line in), drawn
    // from the top level's "skin:" icons; a null picture keeps the button's own artwork.
    const QImage& sourceIcon(int button) const { return sourceIcons_[button]; }
    void setSourceIcons(const std::array<QImage, 4>& icons);

    // A back step is possible: the level shown is below its source's top level.
    bool canGoBack() const { return canGoBack_; }
    void setCanGoBack(bool on);

    // Replaces the entries with `rows`, as the item list shows them: a header/footer row
    // with its Title alone and not selectable, any other row "Title - Subtitle". Emits
    // rowsReplaced() after the model reset. Returns the icon address of each entry.
    QStringList showRows(const std::vector<BrowseRow>& rows);
    // Empties the list (the sleep step); rowsReplaced().
    void clearRows();

Q_SIGNALS:
    void libItemsChanged(bool on);
    void levelChanged();
    void sourcesChanged();
    void sourceIconsChanged();
    void rowsReplaced();
    void canGoBackChanged(bool on);

private:
    ItemListModel* items_;
    bool libItems_ = false;
    QString topLevelParent_;
    int topLevelCount_ = 0;
    // As the window is designed: bar and buttons enabled, until a search disables the bar and
    // a top level decides the buttons.
    bool sourceBarEnabled_ = true;
    SourceButtons sources_{true, true, true, true};
    bool canGoBack_ = false;
    std::array<QImage, 4> sourceIcons_;
};

} // namespace zd
