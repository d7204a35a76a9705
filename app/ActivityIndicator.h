#pragma once

#include "app/ClickArea.h"

#include <QColor>
#include <QTimer>

namespace zd {

// A ring of spokes that turns while the indicator is enabled and not hidden. The animation
// only ticks while the indicator is actually on screen; isSpinning() tells the state the
// window has set, also while a hidden parent keeps it off screen.
class ActivityIndicator : public ClickArea {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    bool isSpinning() const { return isEnabled() && !isHidden(); }
    void setColor(const QColor& color);
    // The spoke drawn brightest, 0 .. spokeCount-1 (advances once per animation step).
    int phase() const { return phase_; }

    static constexpr int spokeCount = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateAnimation();

    QTimer timer_;
    QColor color_{0x1f, 0x66, 0xb3};
    int phase_ = 0;
};

} // namespace zd
