/*
 * Checks the built-in pictures and PictureBox. Every resource under :/zonedeck must load and draw
 * something. A decoded PNG is scaled without losing its proportions, a copied picture renders like
 * its source, and data that is not a picture is refused and leaves the box empty.
 */
#include "app/Artwork.h"

#include "app/PictureBox.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Returns true at the first pixel that is not fully transparent. A picture that draws nothing
// scans every pixel and gives false.
bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

TEST(Artwork, EveryPictureLoadsAndDraws) {
    zd::initArtwork();
    const QStringList names = QDir(QStringLiteral(":/zonedeck")).entryList();
    // A lower bound, so an empty or missing resource folder fails here instead of passing with an
    // empty loop.
    ASSERT_GE(names.size(), 15);
    for (const QString& file : names) {
        SCOPED_TRACE(file.toStdString());
        zd::PictureBox box;
        box.resize(40, 40);
        ASSERT_TRUE(box.loadFromFile(QStringLiteral(":/zonedeck/") + file));
        EXPECT_TRUE(hasInk(box.renderedImage()));
    }
}

TEST(Artwork, BitmapsAndCopies) {
    QImage red(8, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    zd::PictureBox a;
    a.resize(16, 16);
    ASSERT_TRUE(a.loadFromData(png));
    // Keeps its proportions: an 8x4 picture in a 16x16 box leaves the top rows empty.
    const QImage shown = a.renderedImage();
    EXPECT_EQ(qAlpha(shown.pixel(8, 0)), 0);
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red));

    zd::PictureBox b;
    b.resize(16, 16);
    // b first gets a picture of its own, so the copy must replace a picture that is already there.
    b.loadFromFile(zd::artworkPath(QStringLiteral("app")));
    b.copyPictureFrom(a);
    EXPECT_EQ(b.renderedImage(), shown);

    // The failed load must also drop the PNG that a already held.
    EXPECT_FALSE(a.loadFromData(QByteArray("not a picture")));
    EXPECT_FALSE(a.hasPicture());
}

} // namespace
