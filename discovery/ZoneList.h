#pragma once

// The zones the search found, as the window and other front ends see them: the zone list,
// IPList and MacList always in step (entry i of each belongs to one player), and the chosen
// zone. The one owner of these lists; the window only shows them.

#include <QObject>
#include <QString>
#include <QStringList>

namespace zd {

class ZoneList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY zonesChanged)
    Q_PROPERTY(QStringList names READ names NOTIFY zonesChanged)
    Q_PROPERTY(QStringList IPList READ IPList NOTIFY zonesChanged)
    Q_PROPERTY(QStringList MacList READ MacList NOTIFY zonesChanged)
    Q_PROPERTY(int selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(QString SelZoneIP READ SelZoneIP NOTIFY selectionChanged)
public:
    explicit ZoneList(QObject* parent = nullptr) : QObject(parent) {}

    int count() const { return static_cast<int>(names_.size()); }
    const QStringList& names() const { return names_; }
    const QStringList& IPList() const { return ips_; }
    const QStringList& MacList() const { return macs_; }
    // The entry of the last zone choice; -1 before one, and again once the list is emptied.
    int selected() const { return selected_; }
    // The address the control connection talks to. Set by a zone choice only: emptying the
    // list leaves it, so the connection's last zone stays addressable.
    const QString& SelZoneIP() const { return selZoneIP_; }
    // The chosen zone's MAC (the member id of the context requests); empty without a choice.
    QString memberId() const { return macs_.value(selected_); }

    // Adds one zone at the end of all three lists; zoneAdded(index), then zonesChanged().
    void append(const QString& ip, const QString& mac, const QString& name);
    // Empties all three lists and the choice; cleared(), then zonesChanged(). Harmless when
    // already empty (no signal then).
    void clear();
    // Takes entry `index` out of all three lists (out of range: nothing); zoneRemoved(index),
    // then zonesChanged(). A choice of that entry ends (SelZoneIP stays, as after clear());
    // a choice of a later entry moves up with it.
    void remove(int index);
    // Gives entry `index`, listed without a MAC, the MAC the search found for it (out of
    // range or already with a MAC: nothing); zonesChanged().
    void setMac(int index, const QString& mac);
    // Chooses entry `index` (out of range: no zone, SelZoneIP empty); selectionChanged().
    void select(int index);

Q_SIGNALS:
    void zoneAdded(int index);
    void zoneRemoved(int index);
    void cleared();
    void zonesChanged();
    void selectionChanged();

private:
    QStringList names_;
    QStringList ips_;
    QStringList macs_;
    int selected_ = -1;
    QString selZoneIP_;
};

} // namespace zd
