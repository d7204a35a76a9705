/*
 * Adds and removes players set by hand. addPlayer asks for an address through the askAddress seam,
 * shows the waiting overlay and hands the address to a PlayerProbe. The probe's succeeded signal
 * leads to probeSucceeded, which saves the address in the settings file and lists the zone; its
 * failed signal leads to refuse. removePlayer reads the saved addresses, lets the user choose one,
 * removes it from the file and drops its zone, resolving a host name first. Both end with
 * addFinished or removeFinished, except when the user cancels, which emits nothing.
 */
#include "app/ManualPlayerActions.h"

#include "app/PlayerStates.h"
#include "app/ZonesController.h"
#include "discovery/ManualPlayers.h"
#include "discovery/PlayerProbe.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

namespace zd {

namespace {

const QString kTitle = QStringLiteral("Player toevoegen");

// Returns the typed text, even when empty, once the user confirms; nullopt only when the dialog is
// cancelled.
std::optional<QString> askAddressByDialog(QWidget* parent) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        parent, kTitle,
        QStringLiteral("IP-adres of naam van de player (bijvoorbeeld 192.168.1.40):"),
        QLineEdit::Normal, QString(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

// Offers the saved addresses in a list that cannot be edited, with the first entry preselected;
// returns the chosen one, or nullopt on cancel.
std::optional<QString> choosePlayerByDialog(QWidget* parent, const QStringList& addresses) {
    bool ok = false;
    const QString choice = QInputDialog::getItem(parent, QStringLiteral("Player verwijderen"),
                                                 QStringLiteral("Welke player wilt u verwijderen?"),
                                                 addresses, 0, false, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return choice;
}

// A warning box owned by `parent` that does not block and deletes itself when closed; plain text,
// so a message containing angle brackets is shown as written and not read as rich text.
void showMessageBox(QWidget* parent, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Zonedeck"), message,
                                QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->open();
}

// Decodes the bytes as UTF-8 with an explicit length, so a zero byte inside the text does not cut
// it short.
QString fromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The three seams start as the dialog functions above. The probe is a child of this object and is
// deleted with it; its two signals are the only way an add goes on after addPlayer returns.
ManualPlayerActions::ManualPlayerActions(PlayerStates& states, ZonesController& zones,
                                         const NetworkProfile& profile,
                                         std::filesystem::path settingsFile, QObject* parent)
    : QObject(parent), askAddress(askAddressByDialog), choosePlayer(choosePlayerByDialog),
      showMessage(showMessageBox), states_(states), zones_(zones),
      settingsFile_(std::move(settingsFile)), probe_(new PlayerProbe(profile, this)) {
    connect(probe_, &PlayerProbe::succeeded, this, &ManualPlayerActions::probeSucceeded);
    connect(probe_, &PlayerProbe::failed, this, &ManualPlayerActions::refuse);
}

ManualPlayerActions::~ManualPlayerActions() = default;

void ManualPlayerActions::addPlayer(QWidget* parent) {
    // An empty askAddress seam counts as a cancel.
    const std::optional<QString> input = askAddress ? askAddress(parent) : std::nullopt;
    if (!input) {
        return;
    }
    // Kept for refuse, which may run later from the probe's failed signal and needs a parent for
    // its message box.
    dialogParent_ = parent;
    states_.screen.showWaiting();
    // The result arrives later through succeeded or failed, as connected in the constructor.
    probe_->start(*input);
}

void ManualPlayerActions::probeSucceeded(const QString& address, const QString& ip,
                                         const QString& name) {
    // The address as the probe reports it is what gets saved; the resolved ip is used only for the
    // zone list.
    const ManualPlayerChange saved = ManualPlayers(settingsFile_).add(address.toStdString());
    // A failed save goes the same way as a failed probe: overlay hidden, message shown,
    // addFinished(false).
    if (!saved.ok) {
        refuse(fromStd(saved.message));
        return;
    }
    if (states_.zones.IPList().contains(ip)) {
        // Listed already (found by the search, or under another name): once is enough.
        states_.screen.hideWaiting();
        states_.screen.setZonesShown(true);
    } else {
        // The MAC is passed empty; removePlayer relies on that to tell zones set by hand from
        // zones the search found.
        zones_.addZone(ip, QString(), name);
    }
    Q_EMIT addFinished(true, QString());
}

// The single end of every failed add, whether the probe failed or the save did. It shows the
// message under the parent stored by addPlayer, then emits the same text.
void ManualPlayerActions::refuse(const QString& message) {
    states_.screen.hideWaiting();
    if (showMessage) {
        showMessage(dialogParent_, message);
    }
    Q_EMIT addFinished(false, message);
}

void ManualPlayerActions::removePlayer(QWidget* parent) {
    // The list is read once; the same object later removes the choice.
    const ManualPlayers players(settingsFile_);
    QStringList addresses;
    for (const std::string& address : players.addresses()) {
        addresses.append(fromStd(address));
    }
    // With nothing saved, no choice is offered and removeFinished(false) carries the explanation.
    if (addresses.isEmpty()) {
        const QString message = QStringLiteral(
            "Er zijn geen players met de hand toegevoegd. Gebruik eerst \"Player toevoegen...\".");
        if (showMessage) {
            showMessage(parent, message);
        }
        Q_EMIT removeFinished(false, message);
        return;
    }
    const std::optional<QString> choice =
        choosePlayer ? choosePlayer(parent, addresses) : std::nullopt;
    if (!choice) {
        return;
    }
    const ManualPlayerChange removed = players.remove(choice->toStdString());
    // A failed removal leaves the zone list as it was.
    if (!removed.ok) {
        const QString message = fromStd(removed.message);
        if (showMessage) {
            showMessage(parent, message);
        }
        Q_EMIT removeFinished(false, message);
        return;
    }
    // Only a zone without MAC came from the list set by hand; one the search found stays.
    const auto dropZoneAt = [this](const QString& ip) {
        const int index = states_.zones.IPList().indexOf(ip);
        // IPList and MacList are matched by index; value() gives an empty string when MacList is
        // shorter, which also counts as set by hand.
        if (index >= 0 && states_.zones.MacList().value(index).isEmpty()) {
            zones_.removeZone(ip);
        }
    };
    const QHostAddress literal(*choice);
    if (!literal.isNull()) {
        dropZoneAt(literal.toString());
        Q_EMIT removeFinished(true, QString());
        return;
    }
    // A host name: its address is looked up in the background, as the search did.
    QPointer<ManualPlayerActions> self(this);
    // The QPointer check lets a late answer return quietly once this object is gone; dropZoneAt's
    // captured `this` is used only after that check.
    QHostInfo::lookupHost(*choice, this, [self, dropZoneAt](const QHostInfo& info) {
        if (!self) {
            return;
        }
        // Only the first IPv4 address is dropped. If the name no longer resolves, no zone is
        // removed, but the file removal stands and success is still reported.
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                dropZoneAt(a.toString());
                break;
            }
        }
        Q_EMIT self->removeFinished(true, QString());
    });
}

} // namespace zd
