#pragma once

#include <QString>
#include <QSvgRenderer>
#include <QWidget>

namespace zd {

// Registers the pictures of this folder (":/update/ok.svg", ":/update/nok.svg",
// ":/update/logo.svg", ":/update/app.svg", ":/update/check.svg"). The windows of this folder
// call it themselves; others call it before loading one of these pictures. Safe to repeat.
void initUpdateResources();

// A picture drawn from an SVG file, scaled to the widget with its aspect ratio kept and
// centred. Drawn by Qt SVG itself, so it does not depend on the image format plug-ins.
class SvgPicture : public QWidget {
    Q_OBJECT
public:
    // `file` is a path or a resource path; a file that does not load leaves the widget empty.
    explicit SvgPicture(const QString& file, QWidget* parent = nullptr);

    bool isLoaded() const { return renderer_.isValid(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer renderer_;
};

} // namespace zd
