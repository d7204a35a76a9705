#pragma once

// "Player toevoegen..." and "Player verwijderen": players set by hand in [Players] of
// "mrvNuvo.ini". The address is checked by its status page before it is saved; the zone list
// changes go through ZonesController. The questions to the user are seams, so that tests (and
// other front ends) answer them without a modal dialog.

#include "platform/net/NetworkProfile.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace zd {

class PlayerProbe;
class ZonesController;
struct PlayerStates;

class ManualPlayerActions : public QObject {
    Q_OBJECT
public:
    // `settingsFile` is "mrvNuvo.ini" of the program folder. Everything handed in must outlive
    // this object.
    ManualPlayerActions(PlayerStates& states, ZonesController& zones, const NetworkProfile& profile,
                        std::filesystem::path settingsFile, QObject* parent = nullptr);
    ~ManualPlayerActions() override;

    // The address the user typed; nullopt when cancelled. Default: an input dialog.
    std::function<std::optional<QString>(QWidget* parent)> askAddress;
    // The player to remove, one of `addresses`; nullopt when cancelled. Default: a list dialog.
    std::function<std::optional<QString>(QWidget* parent, const QStringList& addresses)>
        choosePlayer;
    // A message for the user (a refusal, or nothing to remove). Default: a message box that
    // does not block.
    std::function<void(QWidget* parent, const QString& message)> showMessage;

    // "Player toevoegen...": asks, shows the waiting overlay, checks; on success saves and
    // lists the zone; otherwise shows why and saves nothing. Ends with addFinished.
    void addPlayer(QWidget* parent);
    // "Player verwijderen": the user picks one of the players set by hand; it is removed from
    // the file and its zone from the list. Ends with removeFinished.
    void removePlayer(QWidget* parent);

    PlayerProbe& probe() { return *probe_; }
    const std::filesystem::path& settingsFile() const { return settingsFile_; }

Q_SIGNALS:
    // `message` is empty on success, else what the user was shown.
    void addFinished(bool ok, const QString& message);
    void removeFinished(bool ok, const QString& message);

private:
    void probeSucceeded(const QString& address, const QString& ip, const QString& name);
    void refuse(const QString& message);

    PlayerStates& states_;
    ZonesController& zones_;
    std::filesystem::path settingsFile_;
    PlayerProbe* probe_;
    QWidget* dialogParent_ = nullptr;
};

} // namespace zd
