/*
 * Sends an address to the given opener, or to QDesktopServices::openUrl when the opener is empty.
 */
#include "update/UrlOpener.h"

#include <QDesktopServices>

namespace zd {

void openAddress(const UrlOpener& opener, const QUrl& address) {
    if (opener) {
        opener(address);
        return;
    }
    QDesktopServices::openUrl(address);
}

} // namespace zd
