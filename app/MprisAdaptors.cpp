/*
 * Adaptor bodies that forward each D-Bus call and property read to the MprisService that owns
 * them. CanPlay and CanPause both report the service's CanControl. Seek, SetPosition and OpenUri
 * accept the call and do nothing.
 */
#include "app/MprisAdaptors.h"

#include "app/MprisService.h"

namespace zd {

// Passing the service as the adaptor's parent makes the service own it, and lets registering with
// ExportAdaptors find it there.
MprisRootAdaptor::MprisRootAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service), service_(service) {}

void MprisRootAdaptor::Raise() {
    service_.Raise();
}

void MprisRootAdaptor::Quit() {
    service_.Quit();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return service_.PlaybackStatus();
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return service_.Metadata();
}

double MprisPlayerAdaptor::Volume() const {
    return service_.Volume();
}

void MprisPlayerAdaptor::setVolume(double volume) {
    service_.setVolume(volume);
}

bool MprisPlayerAdaptor::CanPlay() const {
    return service_.CanControl();
}

bool MprisPlayerAdaptor::CanPause() const {
    return service_.CanControl();
}

bool MprisPlayerAdaptor::CanControl() const {
    return service_.CanControl();
}

void MprisPlayerAdaptor::Pause() {
    service_.Pause();
}

void MprisPlayerAdaptor::PlayPause() {
    service_.PlayPause();
}

void MprisPlayerAdaptor::Stop() {
    service_.Stop();
}

void MprisPlayerAdaptor::Play() {
    service_.Play();
}

// Accepted and ignored, matching CanSeek being false.
void MprisPlayerAdaptor::Seek(qlonglong) {}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

// Ignored, matching the empty lists of URI schemes and MIME types.
void MprisPlayerAdaptor::OpenUri(const QString&) {}

} // namespace zd
