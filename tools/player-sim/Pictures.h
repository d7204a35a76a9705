#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zd::sim {

// Small PNG pictures drawn on demand, the same bytes for the same name. Needs no display.
// Pictures.cpp draws them with Qt Gui (zd_playersim); PlainPictures.cpp serves one fixed 1 x 1
// picture for every name (zd_playersim_plain, for programs that do without Qt Gui).
class Pictures {
public:
    // A 64 x 64 list icon.
    QByteArray icon(const QString& key);
    // A 300 x 300 cover picture.
    QByteArray cover(const QString& key);
    // A 64 x 64 light glyph on a transparent ground, as the vendor's "skin:" icons.
    QByteArray skin(const QString& name);

    // True for names made of letters, digits, '-' and '_', at most 64 long.
    static bool validKey(const QString& key) {
        if (key.isEmpty() || key.size() > 64)
            return false;
        for (const QChar c : key) {
            const char16_t u = c.unicode();
            const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                            (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
            if (!ok)
                return false;
        }
        return true;
    }

private:
    QHash<QString, QByteArray> cache_;
};

} // namespace zd::sim
