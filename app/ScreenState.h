#pragma once

// Which parts of the main window show: the zone panel, the item panel, and the waiting
// overlay with its activity indicator. The one owner of these values; controllers change
// them, the window shows them.

#include <QObject>

namespace zd {

class ScreenState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool zonesShown READ zonesShown NOTIFY changed)
    Q_PROPERTY(bool itemsShown READ itemsShown NOTIFY changed)
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY changed)
    Q_PROPERTY(bool indicatorShown READ indicatorShown NOTIFY changed)
public:
    explicit ScreenState(QObject* parent = nullptr) : QObject(parent) {}

    bool zonesShown() const { return zones_; }
    bool itemsShown() const { return items_; }
    bool overlayShown() const { return overlay_; }
    bool indicatorShown() const { return indicator_; }

    void setZonesShown(bool on) { set(zones_, on); }
    void setItemsShown(bool on) { set(items_, on); }
    // The overlay panel alone; the indicator keeps its state.
    void setOverlayShown(bool on) { set(overlay_, on); }
    // ShowWaiting: the overlay, then its indicator.
    void showWaiting() {
        set(overlay_, true);
        set(indicator_, true);
    }
    // HideWaiting: the indicator, then the overlay.
    void hideWaiting() {
        set(indicator_, false);
        set(overlay_, false);
    }

Q_SIGNALS:
    // One of the values changed; the window shows them all again.
    void changed();

private:
    void set(bool& field, bool on) {
        if (field == on) {
            return;
        }
        field = on;
        Q_EMIT changed();
    }

    bool zones_ = false;
    bool items_ = false;
    bool overlay_ = false;
    bool indicator_ = true; // on at design; the hidden overlay keeps it off screen
};

} // namespace zd
