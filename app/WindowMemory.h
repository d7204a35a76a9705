#pragma once

// Brings back what the last run remembered (RememberedWindow, "Window.ini"): the main
// window's place and size before it is shown, and the last chosen zone, chosen again on its
// own once it answers a search (as long as no zone has been chosen in this run). Keeps the
// file up to date: the zone at every choice, the window's place when the run ends.

#include "app/RememberedWindow.h"

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>

class QWidget;

namespace zd {

class ZoneList;

class WindowMemory : public QObject {
    Q_OBJECT
public:
    // A remembered zone that answers is chosen this long after it is listed, so that the
    // players answering together with it are listed too (a zone choice ends the search).
    static constexpr int kSettleMs = 750;

    // Reads `file`. `window` and `zones` must outlive this object; `chooseZone(row)` is the
    // zone list's click on entry `row`.
    WindowMemory(QWidget& window, ZoneList& zones, std::function<void(int row)> chooseZone,
                 std::filesystem::path file, QObject* parent = nullptr);

    const RememberedWindow& remembered() const { return remembered_; }
    // Sizes and places the window as remembered; a place no screen shows keeps the size
    // only. Call before the window is first shown.
    void restore();
    // Writes the window's place (once it has been shown) and the chosen zone. A file that
    // cannot be written is left as it was; nothing is reported.
    void save();
    // A remembered zone has answered and is about to be chosen.
    bool settling() const { return settle_.isActive(); }

private:
    void zoneAdded(int index);
    void chooseRemembered();
    void selectionChanged();
    // The zone list entry of the remembered zone; -1 when it is not listed.
    int rememberedRow() const;

    QWidget& window_;
    ZoneList& zones_;
    std::function<void(int)> chooseZone_;
    std::filesystem::path file_;
    RememberedWindow remembered_;
    bool zoneChosen_ = false;
    QTimer settle_;
};

} // namespace zd
