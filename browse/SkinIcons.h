#pragma once

// Which picture a "skin:" icon gets: the program's own drawing when it has one, else the
// vendor's icon host when one is set, else a neutral drawing. For the item list, the source
// strip and the now-playing cover alike.

#include "platform/net/NetworkProfile.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace zd {

struct SkinIcon {
    enum class Source {
        NotSkin,  // no skin icon: fetch `url` (the value itself) as before
        BuiltIn,  // draw `resource`, one of the program's pictures
        IconHost, // fetch `url` from the icon host
        Neutral,  // draw `resource`, the neutral picture
    };
    Source source = Source::NotSkin;
    QString resource; // ":/skin/NAME.svg" for BuiltIn and Neutral
    QString url;      // for NotSkin and IconHost
};

class SkinIcons {
public:
    // `iconBase` is the profile's vendorIconBase(); `askIconHost` says whether names the
    // program has no picture for are fetched from there.
    SkinIcons(QString iconBase, bool askIconHost);
    // Asks the profile's icon host when it is set (iconHostIsSet).
    explicit SkinIcons(const NetworkProfile& profile);

    // The picture for an icon value: "skin:NAME" as the player sent it, or the address the
    // skin rewrite made of it (a browse row's Icon, the cover's ImgUrl). Any other value is
    // NotSkin with the value as its url.
    SkinIcon resolve(const QString& icon) const;

    bool asksIconHost() const { return askIconHost_; }

    // Resource path of a built-in picture by its base name, or of the neutral one.
    static QString resourcePath(const QString& baseName);
    static QString neutralResource();
    // Base names of every built-in picture, the neutral one excluded.
    static QStringList builtInNames();

    // Draws an SVG resource at `size` on a transparent ground; a null image when the resource
    // is missing or no SVG.
    static QImage render(const QString& resource, const QSize& size);

private:
    QString iconBase_;
    bool askIconHost_;
};

// True when the profile names an icon host that can be asked: not empty, and not the
// reserved ".invalid" name the build falls back to when none was configured.
bool iconHostIsSet(const NetworkProfile& profile);

// Makes the pictures reachable from a static library (the linker would drop their
// registration otherwise). SkinIcons calls it; safe to call more than once.
void initSkinIcons();

} // namespace zd
