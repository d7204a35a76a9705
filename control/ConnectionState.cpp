/*
 * Presents the answer poll's raw ControlState bytes as Qt text, converting on every read. It
 * signals channel changes only when publish() finds them different from the copy it last
 * published.
 */
#include "control/ConnectionState.h"

namespace zd {

namespace {

// Decodes with an explicit length, so the whole string is converted, including any NUL bytes.
QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString ConnectionState::ChannelNr() const {
    return text(raw_.ChannelNr);
}

QStringList ConnectionState::ClosingChannels() const {
    QStringList channels;
    channels.reserve(static_cast<qsizetype>(raw_.ClosingChannels.size()));
    for (const std::string& channel : raw_.ClosingChannels) {
        channels.append(text(channel));
    }
    return channels;
}

QString ConnectionState::NowPlOriginal() const {
    return text(raw_.NowPlOriginal);
}

QString ConnectionState::VolumeOriginal() const {
    return text(raw_.VolumeOriginal);
}

QString ConnectionState::TopLevelString() const {
    return text(raw_.TopLevelString);
}

void ConnectionState::publish() {
    // Compares against the stored copies, so writing the same channel and queue again emits
    // nothing.
    if (raw_.ChannelNr == publishedChannel_ && raw_.ClosingChannels == publishedClosing_) {
        return;
    }
    publishedChannel_ = raw_.ChannelNr;
    publishedClosing_ = raw_.ClosingChannels;
    Q_EMIT channelsChanged();
}

void ConnectionState::setPolling(bool on) {
    if (polling_ == on) {
        return;
    }
    polling_ = on;
    Q_EMIT pollingChanged(on);
}

} // namespace zd
