/*
 * Default targets for two hooks: one opens a URL with the desktop's handler, the other shows a
 * critical error box that deletes itself when closed.
 */
#include "app/MainFormHooks.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace zd {

void openUrlWithDesktop(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

void showErrorBox(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Zonedeck"), message,
                                QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the handler that failed is not held in a nested event loop.
    box->open();
}

} // namespace zd
