#include "app/Artwork.h"

#include <QtGlobal>

static void registerZonedeckResources() {
    Q_INIT_RESOURCE(zonedeck);
}

namespace zd {

void initArtwork() {
    static const bool once = (registerZonedeckResources(), true);
    Q_UNUSED(once);
}

QString artworkPath(const QString& name) {
    return QStringLiteral(":/zonedeck/") + name + QStringLiteral(".svg");
}

} // namespace zd
