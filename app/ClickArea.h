#pragma once

#include <QWidget>

namespace zd {

// A plain area that reports a click: a left-button press and release both inside it, or
// Space/Enter while it has the keyboard focus. With setClickable(false) it lets every mouse
// event through to what lies beneath (normally the button it decorates) and takes no focus.
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget* parent = nullptr);

    void setClickable(bool clickable);
    bool isClickable() const { return clickable_; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Draws the focus ring when the focus came from the keyboard; subclasses call it after
    // painting themselves.
    void paintFocus(class QPainter& painter) const;

private:
    bool clickable_ = true;
    bool pressed_ = false;
    bool keyboardFocus_ = false;
};

} // namespace zd
