/*
 * Registers this folder's pictures once and draws an SVG file as a widget; a file that fails to
 * load gives a zero size hint and paints nothing.
 */
#include "update/SvgPicture.h"

#include <QPainter>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void initUpdateResourcesOnce() {
    Q_INIT_RESOURCE(update);
}

namespace zd {

void initUpdateResources() {
    // The comma expression runs the registration while this static is initialised, which happens
    // on the first call only.
    static const bool done = (initUpdateResourcesOnce(), true);
    (void)done;
}

SvgPicture::SvgPicture(const QString& file, QWidget* parent) : QWidget(parent) {
    initUpdateResources();
    renderer_.load(file);
    renderer_.setAspectRatioMode(Qt::KeepAspectRatio);
}

QSize SvgPicture::sizeHint() const {
    return renderer_.isValid() ? renderer_.defaultSize() : QSize(0, 0);
}

void SvgPicture::paintEvent(QPaintEvent*) {
    if (!renderer_.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer_.render(&painter, QRectF(rect()));
}

} // namespace zd
