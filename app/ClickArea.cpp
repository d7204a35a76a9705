/*
 * Turns mouse, key and focus events into one clicked() signal and a focus ring. A press only arms
 * pressed_, and the release emits only when armed and inside the area. keyboardFocus_ is set at
 * focus-in and read by paintFocus.
 */
#include "app/ClickArea.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zd {

// Goes through setClickable so that the cursor, focus policy and mouse transparency match
// clickable_ from the start.
ClickArea::ClickArea(QWidget* parent) : QWidget(parent) {
    setClickable(true);
}

void ClickArea::setClickable(bool clickable) {
    clickable_ = clickable;
    setAttribute(Qt::WA_TransparentForMouseEvents, !clickable);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void ClickArea::mousePressEvent(QMouseEvent* event) {
    // An ignored mouse event goes on to the parent, so right and middle presses reach whatever
    // lies under the area.
    if (!clickable_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    event->accept();
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickable_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // pressed_ is cleared even when the release falls outside, so a press dragged off the area
    // cancels the click.
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    if (wasPressed && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
    }
}

void ClickArea::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (clickable_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    // Other keys, and every key while not clickable, go to QWidget's handler, which passes them on
    // to the parent.
    QWidget::keyPressEvent(event);
}

void ClickArea::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason r = event->reason();
    // Only Tab, Backtab and shortcut focus count, so focus gained any other way draws no ring.
    keyboardFocus_ =
        r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void ClickArea::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
    update();
}

void ClickArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFocus(painter);
}

void ClickArea::paintFocus(QPainter& painter) const {
    if (!hasFocus() || !keyboardFocus_) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 1.5, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    painter.restore();
}

} // namespace zd
