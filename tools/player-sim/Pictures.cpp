/*
 * Draws the simulator's PNG pictures with QPainter on in-memory images and caches the encoded
 * bytes in a QHash keyed by kind and name. The same name therefore returns the same bytes without
 * being drawn again. Colours and the skin's inner shape come from qHash of the key, so they differ
 * by name but stay fixed within a run. icon and cover share one drawing, at 64 and 300 pixels;
 * skin draws a fixed 64-pixel light glyph.
 */
#include "tools/player-sim/Pictures.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace zd::sim {

namespace {

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QColor colourOf(const QString& key, int saturation, int value) {
    // The hue is qHash modulo 360, so it falls in 0..359, and the caller chooses the saturation
    // and value.
    return QColor::fromHsv(static_cast<int>(qHash(key) % 360u), saturation, value);
}

QImage drawIcon(const QString& key, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = colourOf(key, 150, 210);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(1, base.darker(140));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 8.0, size / 8.0);
    // A record: rings around a label in a second colour.
    const QPointF centre(size / 2.0, size / 2.0);
    p.setBrush(QColor(20, 20, 24, 220));
    p.drawEllipse(centre, size * 0.36, size * 0.36);
    p.setPen(QPen(QColor(255, 255, 255, 40), size / 100.0 + 0.5));
    p.setBrush(Qt::NoBrush);
    // Grooves at 0.18, 0.23, 0.28 and 0.33 of the size, all inside the dark disc of radius 0.36.
    for (double r = 0.18; r < 0.36; r += 0.05)
        p.drawEllipse(centre, size * r, size * r);
    p.setPen(Qt::NoPen);
    // Appending '#' gives a second hash and so a second hue derived from the same key.
    p.setBrush(colourOf(key + QStringLiteral("#"), 200, 240));
    p.drawEllipse(centre, size * 0.12, size * 0.12);
    return image;
}

QImage drawSkin(const QString& name) {
    const int size = 64;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor light(236, 236, 240);
    p.setPen(QPen(light, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 32), 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    // A different inner shape per name so that the icons can be told apart.
    switch (qHash(name) % 3u) {
    case 0:
        p.drawRect(QRectF(22, 22, 20, 20));
        break;
    case 1:
        p.drawPolygon(QPolygonF({QPointF(25, 19), QPointF(45, 32), QPointF(25, 45)}));
        break;
    default:
        p.drawEllipse(QPointF(32, 32), 10, 10);
        break;
    }
    return image;
}

} // namespace

QByteArray Pictures::icon(const QString& key) {
    // The kind prefix keeps an icon, a cover and a skin of the same name apart in the one cache.
    const QString id = QStringLiteral("icon/") + key;
    auto it = cache_.find(id);
    if (it == cache_.end())
        it = cache_.insert(id, png(drawIcon(key, 64)));
    return *it;
}

QByteArray Pictures::cover(const QString& key) {
    const QString id = QStringLiteral("cover/") + key;
    auto it = cache_.find(id);
    if (it == cache_.end())
        it = cache_.insert(id, png(drawIcon(key, 300)));
    return *it;
}

QByteArray Pictures::skin(const QString& name) {
    const QString id = QStringLiteral("skin/") + name;
    auto it = cache_.find(id);
    if (it == cache_.end())
        it = cache_.insert(id, png(drawSkin(name)));
    return *it;
}

} // namespace zd::sim
