/*
 * A horizontal QSlider that, on a left press outside the handle, moves the handle under the
 * pointer before QSlider handles the press. It emits clicked() on the left-button release that
 * follows a left press.
 */
#include "app/TrackBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace zd {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        const QPoint pos = event->position().toPoint();
        // A press on the handle itself is left entirely to QSlider.
        if (!handle.contains(pos)) {
            // Move the handle under the pointer; the press below then starts dragging it.
            const int span = width() - handle.width();
            setValue(QStyle::sliderValueFromPosition(
                minimum(), maximum(), pos.x() - handle.width() / 2, span, opt.upsideDown));
        }
    }
    QSlider::mousePressEvent(event);
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
    // The base release runs first, so the value is final by the time clicked() is emitted.
    QSlider::mouseReleaseEvent(event);
    // pressed_ keeps a release without a preceding left press on this widget from emitting a
    // click.
    if (event->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        Q_EMIT clicked();
    }
}

} // namespace zd
