// Not a test: draws every built-in skin picture with its name, for docs/screenshots.
//   build/tests/browse/zd_skin_sheet docs/screenshots/skin-icons.png

#include "browse/SkinIcons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
    // The offscreen platform is set only when the caller chose none, so no display is needed. It
    // has to be set before QGuiApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // The check comes after the application is made, because QGuiApplication takes the options Qt
    // recognises out of argc and argv first.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zd_skin_sheet OUT.png\n");
        return 2;
    }
    QStringList names = zd::SkinIcons::builtInNames();
    // "neutral" is added as one more cell, drawn after the built-in names.
    names.append(QStringLiteral("neutral"));
    constexpr int cell = 96;
    constexpr int icon = 64;
    constexpr int columns = 6;
    // The row count rounds up: for example, 13 names in 6 columns give 3 rows.
    const int rows = static_cast<int>((names.size() + columns - 1) / columns);
    QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const int x = (i % columns) * cell;
        const int y = (i / columns) * cell;
        // The icon is centred in its 96-pixel cell, (96 − 64) / 2 = 16 pixels in and 6 from the
        // top, and the name goes in the 24-pixel band below it.
        p.drawImage(
            x + (cell - icon) / 2, y + 6,
            zd::SkinIcons::render(zd::SkinIcons::resourcePath(names[i]), QSize(icon, icon)));
        p.drawText(QRect(x, y + icon + 8, cell, cell - icon - 8), Qt::AlignHCenter | Qt::AlignTop,
                   names[i]);
    }
    p.end();
    // Exit status 0 means the image was saved and 1 that saving failed; 2 is kept for wrong usage.
    return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
