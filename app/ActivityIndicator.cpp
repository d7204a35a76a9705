/*
 * Draws a ring of spokeCount spokes whose brightness trails a moving phase, and a timer advances
 * that phase every 80 ms. The show, hide and enabled-change events all go through updateAnimation,
 * so the timer runs only while the widget is both enabled and visible. Painting reads phase_ and
 * color_ and finishes with ClickArea's focus drawing.
 */
#include "app/ActivityIndicator.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zd {

ActivityIndicator::ActivityIndicator(QWidget* parent) : ClickArea(parent) {
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps at spokeCount: with 12 spokes the phase runs 0..11, and a full turn takes 12
        // ticks, about 0.96 s.
        phase_ = (phase_ + 1) % spokeCount;
        update();
    });
}

void ActivityIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // The ring fits the smaller side with 2 px to spare. A 44x44 widget gives outer 20, inner 9
    // and thickness 4.
    const qreal outer = side / 2 - 2;
    const qreal inner = outer * 0.45;
    const qreal thickness = std::max<qreal>(2.0, side / 11);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokeCount; ++i) {
        // The brightest spoke leads; the ones behind it fade out.
        const int behind = (phase_ - i + spokeCount) % spokeCount;
        QColor c = color_;
        // With phase 3, spoke 3 gets 1.0 and spoke 2 gets 11/12. Spoke 4 is eleven behind, so it
        // gets 1/12, which the clamp raises to 0.12.
        const qreal strength = isEnabled() ? 1.0 - behind / static_cast<qreal>(spokeCount) : 0.3;
        c.setAlphaF(static_cast<float>(std::clamp(strength, 0.12, 1.0)));
        QPen pen(c, thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        // Minus 90 degrees puts spoke 0 at twelve o'clock.
        painter.rotate(360.0 * i / spokeCount - 90.0);
        // The end pulls in by half the pen width so the round cap stays inside outer.
        painter.drawLine(QPointF(inner, 0), QPointF(outer - thickness / 2, 0));
        painter.restore();
    }
    // The focus is drawn in untranslated widget coordinates.
    painter.resetTransform();
    paintFocus(painter);
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    ClickArea::showEvent(event);
    updateAnimation();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
    ClickArea::hideEvent(event);
    updateAnimation();
}

void ActivityIndicator::changeEvent(QEvent* event) {
    ClickArea::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        updateAnimation();
        update();
    }
}

void ActivityIndicator::updateAnimation() {
    if (isEnabled() && isVisible()) {
        timer_.start();
    } else {
        timer_.stop();
    }
}

} // namespace zd
