#pragma once

// What the control connection's answer poll holds, for the window and other front ends: the
// browse channel of the last answer naming one, the channels still to close, whether the
// poll runs, and the last answer line of each kind. The one owner of these values: the bytes
// live here once (they go back to the player unchanged), the text accessors convert on read.

#include "control/AnswerRouter.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace zd {

class ConnectionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ChannelNr READ ChannelNr NOTIFY channelsChanged)
    Q_PROPERTY(QStringList ClosingChannels READ ClosingChannels NOTIFY channelsChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY pollingChanged)
    Q_PROPERTY(QString NowPlOriginal READ NowPlOriginal)
    Q_PROPERTY(QString VolumeOriginal READ VolumeOriginal)
    Q_PROPERTY(QString TopLevelString READ TopLevelString)
public:
    explicit ConnectionState(QObject* parent = nullptr) : QObject(parent) {}

    // The bytes, written by the answer poll (and by CloseBrowseChannels); call publish()
    // after changing them so that listeners hear of it.
    ControlState& raw() { return raw_; }
    const ControlState& raw() const { return raw_; }

    QString ChannelNr() const;
    QStringList ClosingChannels() const;
    QString NowPlOriginal() const;
    QString VolumeOriginal() const;
    QString TopLevelString() const;
    // DataTimer runs: answers are read.
    bool polling() const { return polling_; }

    // Emits channelsChanged() when the channel or the close queue differ from what was last
    // published. The answer lines change with every routed line and are read on demand.
    void publish();
    void setPolling(bool on);

Q_SIGNALS:
    void channelsChanged();
    void pollingChanged(bool polling);

private:
    ControlState raw_;
    std::string publishedChannel_;
    std::vector<std::string> publishedClosing_;
    bool polling_ = false;
};

} // namespace zd
