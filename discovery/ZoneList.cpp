/*
 * Keeps three parallel lists of zone names, addresses and MACs plus one chosen entry. Each change
 * emits its specific signal (zoneAdded, zoneRemoved or cleared) before the general zonesChanged.
 */
#include "discovery/ZoneList.h"

namespace zd {

void ZoneList::append(const QString& ip, const QString& mac, const QString& name) {
    ips_.append(ip);
    macs_.append(mac);
    names_.append(name);
    Q_EMIT zoneAdded(count() - 1);
    Q_EMIT zonesChanged();
}

void ZoneList::setMac(int index, const QString& mac) {
    if (index < 0 || index >= count() || !macs_[index].isEmpty()) {
        return;
    }
    macs_[index] = mac;
    Q_EMIT zonesChanged();
}

void ZoneList::clear() {
    const bool hadSelection = selected_ != -1;
    if (names_.isEmpty() && !hadSelection) {
        return;
    }
    names_.clear();
    ips_.clear();
    macs_.clear();
    selected_ = -1;
    Q_EMIT cleared();
    Q_EMIT zonesChanged();
    if (hadSelection) {
        Q_EMIT selectionChanged();
    }
}

void ZoneList::remove(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    ips_.removeAt(index);
    macs_.removeAt(index);
    names_.removeAt(index);
    // Kept so selectionChanged fires only when the index really changed. Removing entry 1 with 3
    // chosen gives 2 and a signal; removing entry 4 with 1 chosen gives none.
    const int wasSelected = selected_;
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
    Q_EMIT zoneRemoved(index);
    Q_EMIT zonesChanged();
    if (selected_ != wasSelected) {
        Q_EMIT selectionChanged();
    }
}

void ZoneList::select(int index) {
    selected_ = index >= 0 && index < count() ? index : -1;
    // ips_.value(-1) yields an empty string, so an out-of-range choice also empties selZoneIP_.
    // selectionChanged fires even when the same index is chosen again.
    selZoneIP_ = ips_.value(selected_);
    Q_EMIT selectionChanged();
}

} // namespace zd
