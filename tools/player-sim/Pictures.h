#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zd::sim {

// Small PNG pictures drawn on demand, the same bytes for the same name. Needs no display.
class Pictures {
public:
    // A 64 x 64 list icon.
    QByteArray icon(const QString& key);
    // A 300 x 300 cover picture.
    QByteArray cover(const QString& key);
    // A 64 x 64 light glyph on a transparent ground, as the vendor's "skin:" icons.
    QByteArray skin(const QString& name);

    // True for names made of letters, digits, '-' and '_', at most 64 long.
    static bool validKey(const QString& key);

private:
    QHash<QString, QByteArray> cache_;
};

} // namespace zd::sim
