#pragma once

// The check of a player address the user typed: its form first, then its status page, as a
// search answer's is fetched. Gives the zone's IP address and name, or a Dutch message.

#include "platform/net/NetworkProfile.h"

#include <QObject>
#include <QString>
#include <memory>

class QNetworkAccessManager;

namespace zd {

class PlayerLookup;

// Lives on the UI thread; nothing blocks.
class PlayerProbe : public QObject {
    Q_OBJECT
public:
    // The same limit as a search answer's name lookup, host name resolution included.
    static constexpr int kLimitMs = 5000;

    // Copies the status page port of `profile`.
    explicit PlayerProbe(const NetworkProfile& profile, QObject* parent = nullptr);
    ~PlayerProbe() override;

    // Checks `input` (see checkPlayerAddress), resolves a host name to IPv4 and fetches the
    // status page. Ends with exactly one of succeeded() or failed(), always after start()
    // has returned. A start() while one runs, or cancel(), ends the running one silently.
    void start(const QString& input);
    void cancel();
    bool isRunning() const;

    // Tests use a short limit; applies to checks started afterwards.
    void setLimit(int ms) { limitMs_ = ms; }

Q_SIGNALS:
    // `address` is the input as it is to be saved (without surrounding blanks), `ip` the IPv4
    // address reached, `name` the friendly name, or `ip` when the page gives none.
    void succeeded(const QString& address, const QString& ip, const QString& name);
    void failed(const QString& message);

private:
    void finished();

    quint16 statusPagePort_;
    QNetworkAccessManager* network_;
    std::unique_ptr<PlayerLookup> lookup_;
    int limitMs_ = kLimitMs;
    quint64 generation_ = 0;
};

} // namespace zd
