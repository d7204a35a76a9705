#pragma once

#include <QString>

namespace zd {

// Makes the built-in pictures reachable (they live in a static library, whose resource
// registration the linker would otherwise drop). Safe to call more than once.
void initArtwork();

// Resource path of a built-in picture by its base name, for example artworkPath("play").
QString artworkPath(const QString& name);

} // namespace zd
