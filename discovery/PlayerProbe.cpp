/*
 * Turns an address the user typed into one check. checkPlayerAddress validates its form, then a
 * PlayerLookup resolves it and fetches the status page, and the outcome becomes succeeded() or a
 * Dutch failed() message. lookup_ owns the only running lookup. generation_ moves on at every
 * cancel and finish, so a failure queued for an earlier start stays silent once that start is
 * replaced.
 */
#include "discovery/PlayerProbe.h"

#include "discovery/ManualPlayers.h"
#include "discovery/PlayerLookup.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTimer>

namespace zd {

namespace {

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The unresolved case is tested first because such a result also carries Unreachable, which would
// otherwise pick the reachability message.
QString messageFor(const PlayerLookupResult& r, const QString& address, int limitMs) {
    const QString who = quoted(address);
    if (r.unresolved) {
        return QStringLiteral("De naam %1 is op dit netwerk onbekend: controleer de naam, of "
                              "geef het IP-adres van de player in.")
            .arg(who);
    }
    switch (r.failure) {
    case StatusPageFailure::TimedOut:
        return QStringLiteral("%1 gaf geen antwoord binnen %2 seconden. Staat de player aan en "
                              "is hij bereikbaar vanaf deze computer?")
            .arg(who)
            .arg((limitMs + 999) / 1000);
    case StatusPageFailure::Refused:
        return QStringLiteral("%1 weigert de verbinding: dit is geen player, of zijn webserver "
                              "staat uit.")
            .arg(who);
    case StatusPageFailure::Unreachable:
        return QStringLiteral("%1 is niet bereikbaar vanaf deze computer.").arg(who);
    // Every other failure gets the message that the address answers, but not as a player.
    default:
        return QStringLiteral("%1 antwoordt, maar niet als een player.").arg(who);
    }
}

} // namespace

PlayerProbe::PlayerProbe(const NetworkProfile& profile, QObject* parent)
    : QObject(parent), statusPagePort_(profile.statusPagePort),
      network_(new QNetworkAccessManager(this)) {
    // Status pages are fetched directly, never through a system proxy.
    network_->setProxy(QNetworkProxy::NoProxy);
}

PlayerProbe::~PlayerProbe() = default;

bool PlayerProbe::isRunning() const {
    return lookup_ != nullptr;
}

void PlayerProbe::cancel() {
    ++generation_;
    if (lookup_) {
        // Disconnecting first means the abandoned lookup can no longer reach finished().
        // deleteLater leaves the destruction to the event loop, so the lookup is not destroyed
        // during a call of its own.
        lookup_->disconnect(this);
        lookup_.release()->deleteLater();
    }
}

void PlayerProbe::start(const QString& input) {
    cancel();
    const PlayerAddressCheck check = checkPlayerAddress(input.toStdString());
    if (!check.ok) {
        const quint64 generation = generation_;
        const QString message = QString::fromStdString(check.message);
        // The failure is queued to the event loop so failed() comes only after start() returns.
        // The captured generation drops it if cancel() or another start() came in between.
        QTimer::singleShot(0, this, [this, generation, message] {
            if (generation == generation_) {
                Q_EMIT failed(message);
            }
        });
        return;
    }
    lookup_ = std::make_unique<PlayerLookup>(*network_, QString::fromStdString(check.address),
                                             statusPagePort_, limitMs_);
    connect(lookup_.get(), &PlayerLookup::finished, this, &PlayerProbe::finished);
}

void PlayerProbe::finished() {
    // The result and address are copied before the lookup goes to deleteLater. lookup_ is already
    // empty when the signals go out, so isRunning() is false in their handlers and a start() from
    // there begins afresh.
    const PlayerLookupResult result = lookup_->result();
    const QString address = lookup_->address();
    lookup_.release()->deleteLater();
    ++generation_;
    if (result.ok) {
        Q_EMIT succeeded(address, result.ip, result.name);
    } else {
        Q_EMIT failed(messageFor(result, address, limitMs_));
    }
}

} // namespace zd
