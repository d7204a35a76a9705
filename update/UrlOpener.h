#pragma once

#include <QUrl>
#include <functional>

// Hands an address to the user's web browser. The program passes QDesktopServices::openUrl;
// tests pass a recorder. An empty opener means QDesktopServices::openUrl.
using UrlOpener = std::function<void(const QUrl&)>;

namespace zd {

// Calls `opener`, or QDesktopServices::openUrl when it is empty; the result is ignored.
void openAddress(const UrlOpener& opener, const QUrl& address);

} // namespace zd
