/*
 * Maps skin icon references to pictures built into the program, to addresses on the icon host, or
 * to a neutral picture, and renders the SVG resources. resolve() falls through three cases in
 * order: built-in picture, icon host, then neutral picture. The host is asked only when
 * iconHostIsSet() accepts the profile's vendorIconHost. Registration of the compiled-in resources
 * runs once, before any constructor or render() uses them.
 */
#include "browse/SkinIcons.h"

#include "browse/SkinNames.h"
#include "platform/text/AsciiCase.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE is called from this function at global scope, outside any namespace.
static void registerSkinIconResources() {
    Q_INIT_RESOURCE(skinicons);
}

namespace zd {

void initSkinIcons() {
    // A function-local static runs its initialiser once, even when several threads call this
    // first.
    static const bool once = (registerSkinIconResources(), true);
    Q_UNUSED(once);
}

bool iconHostIsSet(const NetworkProfile& profile) {
    std::string_view host = profile.vendorIconHost;
    if (const auto scheme = host.find("://"); scheme != std::string_view::npos) {
        host.remove_prefix(scheme + 3);
    }
    // When there is no colon, find() gives npos and substr keeps the whole host.
    host = host.substr(0, host.find(':')); // the port
    while (host.ends_with('/')) {
        host.remove_suffix(1);
    }
    if (host.empty()) {
        return false;
    }
    static constexpr std::string_view reserved = ".invalid";
    // Hosts under the reserved ".invalid" name, in any letter case, and the bare name "invalid"
    // count as unset.
    const bool invalid = text::endsWithIgnoringAsciiCase(host, reserved);
    return !invalid && host != "invalid";
}

SkinIcons::SkinIcons(QString iconBase, bool askIconHost)
    : iconBase_(std::move(iconBase)), askIconHost_(askIconHost) {
    initSkinIcons();
}

SkinIcons::SkinIcons(const NetworkProfile& profile)
    : SkinIcons(QString::fromStdString(profile.vendorIconBase()), iconHostIsSet(profile)) {}

SkinIcon SkinIcons::resolve(const QString& icon) const {
    SkinIcon out;
    const auto name = skinNameOf(icon.toStdString(), iconBase_.toStdString());
    if (!name) {
        // An address that is not a skin reference passes through unchanged, for the loader to
        // fetch as it is.
        out.url = icon;
        return out;
    }
    if (const auto picture = builtInSkinIcon(*name)) {
        out.source = SkinIcon::Source::BuiltIn;
        out.resource = resourcePath(QString::fromStdString(*picture));
        return out;
    }
    if (askIconHost_) {
        out.source = SkinIcon::Source::IconHost;
        // The host address is the icon base plus the skin name plus ".png".
        out.url = iconBase_ + QString::fromStdString(*name) + QStringLiteral(".png");
        return out;
    }
    out.source = SkinIcon::Source::Neutral;
    out.resource = neutralResource();
    return out;
}

QString SkinIcons::resourcePath(const QString& baseName) {
    // A base name "x" becomes ":/skin/x.svg" in the compiled-in resources.
    return QStringLiteral(":/skin/") + baseName + QStringLiteral(".svg");
}

QString SkinIcons::neutralResource() {
    return resourcePath(QString::fromLatin1(kNeutralSkinIcon.data(),
                                            static_cast<qsizetype>(kNeutralSkinIcon.size())));
}

QStringList SkinIcons::builtInNames() {
    QStringList out;
    for (const std::string& name : builtInSkinIcons()) {
        out.append(QString::fromStdString(name));
    }
    return out;
}

QImage SkinIcons::render(const QString& resource, const QSize& size) {
    initSkinIcons();
    QSvgRenderer renderer(resource);
    // A resource that is missing or not SVG, or an empty size, gives a null image, which the
    // loader does not deliver.
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps the parts the SVG leaves undrawn see-through over the row
    // background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace zd
