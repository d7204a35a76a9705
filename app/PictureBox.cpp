/*
 * Implements PictureBox. A picture loaded from bytes is kept either as a QSvgRenderer, when its
 * opening bytes contain an svg tag, with the source bytes kept for copying, or as a decoded
 * QImage. Every loader clears first, so at most one of the two is set. paintPicture fits the
 * picture into the padded rect and serves both paintEvent and renderedImage.
 */
#include "app/PictureBox.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace zd {

namespace {

bool looksLikeSvg(const QByteArray& bytes) {
    // Only the first 4096 bytes are searched, so a large bitmap is not scanned whole; an SVG whose
    // tag comes later goes down the bitmap path.
    return bytes.left(4096).contains("<svg");
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : ClickArea(parent) {}

PictureBox::~PictureBox() = default;

bool PictureBox::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened also empties the box.
        clear();
        return false;
    }
    return loadFromData(file.readAll());
}

bool PictureBox::loadFromData(const QByteArray& bytes) {
    clear();
    // Vector drawings stay vectors (a bitmap reader would flatten them at their design size).
    if (looksLikeSvg(bytes)) {
        // Parented to the box; deleted here when invalid, otherwise by clear.
        auto* renderer = new QSvgRenderer(bytes, this);
        if (!renderer->isValid()) {
            delete renderer;
            return false;
        }
        svg_ = renderer;
        svgBytes_ = bytes;
        update();
        return true;
    }
    QImage image;
    // On failure the box stays empty, since clear already ran.
    if (!image.loadFromData(bytes) || image.isNull()) {
        return false;
    }
    image_ = image;
    update();
    return true;
}

void PictureBox::setImage(const QImage& image) {
    clear();
    image_ = image;
    update();
}

void PictureBox::copyPictureFrom(const PictureBox& other) {
    if (&other == this) {
        return;
    }
    if (other.svg_) {
        // An SVG is copied by reloading its source bytes, giving this box its own renderer.
        loadFromData(other.svgBytes_);
    } else {
        clear();
        image_ = other.image_;
        update();
    }
}

void PictureBox::clear() {
    delete svg_;
    svg_ = nullptr;
    svgBytes_.clear();
    image_ = QImage();
    update();
}

bool PictureBox::hasPicture() const {
    return svg_ != nullptr || !image_.isNull();
}

void PictureBox::setPadding(int padding) {
    padding_ = padding;
    update();
}

QImage PictureBox::renderedImage() const {
    QImage out(size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paintPicture(painter);
    return out;
}

QSize PictureBox::sizeHint() const {
    return QSize(34, 34);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!isEnabled()) {
        // A disabled box draws its picture at 35 % opacity; the focus frame is drawn afterwards at
        // full opacity.
        painter.setOpacity(0.35);
    }
    paintPicture(painter);
    painter.setOpacity(1.0);
    paintFocus(painter);
}

void PictureBox::paintPicture(QPainter& painter) const {
    // A 34 by 34 box with padding 4 gives the rect (4, 4, 26, 26); a 52 by 26 picture fits as 26
    // by 13, centred at (17, 17), so it is drawn at (4, 10.5).
    const QRectF box = QRectF(rect()).adjusted(padding_, padding_, -padding_, -padding_);
    if (box.isEmpty() || !hasPicture()) {
        return;
    }
    const QSizeF natural = svg_ ? QSizeF(svg_->viewBoxF().size()) : QSizeF(image_.size());
    // An image or viewBox with zero width or height is not drawn.
    if (natural.isEmpty()) {
        return;
    }
    const QSizeF fitted = natural.scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - fitted.width() / 2,
                        box.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (svg_) {
        svg_->render(&painter, target);
    } else {
        painter.drawImage(target, image_);
    }
}

} // namespace zd
