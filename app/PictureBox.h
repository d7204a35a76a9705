#pragma once

#include "app/ClickArea.h"

#include <QByteArray>
#include <QImage>

class QSvgRenderer;

namespace zd {

// Shows one picture, scaled to fit inside the box less its padding and centred, keeping its
// proportions. The picture is either a vector drawing (SVG, sharp at any size) or a bitmap in
// any format Qt reads. Clickable by default; see ClickArea.
class PictureBox : public ClickArea {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Loads a picture from a file or resource path. On failure the box is left empty and
    // false is returned.
    bool loadFromFile(const QString& path);
    // Loads a picture from bytes (SVG or a bitmap format). On failure the box is left empty
    // and false is returned.
    bool loadFromData(const QByteArray& bytes);
    // Shows a picture already decoded (an empty one empties this box).
    void setImage(const QImage& image);
    // Shows the same picture as `other` (an empty one empties this box).
    void copyPictureFrom(const PictureBox& other);
    void clear();
    bool hasPicture() const;

    // Room kept free between the edge of the box and the picture.
    void setPadding(int padding);
    int padding() const { return padding_; }

    // What a picture of the box's own size looks like (for tests and screenshots).
    QImage renderedImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPicture(class QPainter& painter) const;

    QByteArray svgBytes_;
    QSvgRenderer* svg_ = nullptr;
    QImage image_;
    int padding_ = 0;
};

} // namespace zd
