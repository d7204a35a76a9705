#pragma once

#include <QSlider>

namespace zd {

// A horizontal slider that jumps to where the groove is pressed and reports a finished mouse
// gesture as clicked(): after the release, with the value already where the user left it.
// Value changes from the keyboard or from code raise no click.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace zd
