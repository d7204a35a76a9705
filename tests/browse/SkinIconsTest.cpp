// The program's own pictures for "skin:" icons: which names get which picture, when the icon
// host is asked, and that every name the simulated players send is drawn.

#include "browse/SkinIcons.h"

#include "browse/SkinNames.h"
#include "tools/player-sim/PlayerModel.h"

#include <QFile>
#include <gtest/gtest.h>
#include <set>
#include <string>

using zd::SkinIcon;
using zd::SkinIcons;

namespace {

// Icon-host addresses under this base name a picture by file stem, so tunein.png is expected to
// map to the built-in tunein picture and podcast.png to stay on the host.
const QString kBase = QStringLiteral("http://icons.example.com/icons/png/light/");

// Every "skin:" name a player's menu holds, walking it from the top level, plus the covers.
std::set<std::string> skinNamesOf(const zd::sim::PlayerModel& model) {
    std::set<std::string> names;
    std::set<std::string> seen;
    std::vector<std::string> todo{"/stable/music/"};
    while (!todo.empty()) {
        const std::string url = todo.back();
        todo.pop_back();
        if (!seen.insert(url).second) {
            continue;
        }
        const auto level = model.level(url);
        // A URL the model has no level for is skipped, not treated as an error.
        if (!level) {
            continue;
        }
        for (const auto& e : level->entries) {
            if (e.icon.starts_with("skin:")) {
                // substr(5) drops the five characters of "skin:", keeping only the name.
                names.insert(e.icon.substr(5));
            }
            // Playable rows are not descended into; the icon of what would play is collected
            // instead. Container rows are queued for the walk.
            if (e.playable) {
                const auto playing = model.playable(e.url);
                if (playing && playing->icon.starts_with("skin:")) {
                    names.insert(playing->icon.substr(5));
                }
            } else if (e.type == "container") {
                todo.push_back(e.url);
            }
        }
    }
    return names;
}

} // namespace

TEST(SkinIcons, NamesGetTheirPictureAndUnknownOnesTheHostOrTheNeutralOne) {
    // The second argument says whether the icon host may be asked for pictures the program does
    // not draw itself.
    const SkinIcons withHost(kBase, true);
    const SkinIcons withoutHost(kBase, false);
    struct Case {
        QString icon;
        SkinIcon::Source withHost;
        QString picture; // resource, or the address to fetch
    };
    const QString neutral = SkinIcons::neutralResource();
    // Names are expected to be matched through aliases, so iconLibrary, Line-In, tracks, station
    // and favourites map onto library, linein, song, radio and favorites. An unknown name such as
    // podcast becomes base plus name plus ".png". A plain address passes through unchanged, and
    // "skin:" with no name or an empty icon is not a skin icon.
    const std::vector<Case> cases = {
        {QStringLiteral("skin:library"), SkinIcon::Source::BuiltIn,
         QStringLiteral(":/skin/library.svg")},
        {kBase + QStringLiteral("tunein.png"), SkinIcon::Source::BuiltIn,
         QStringLiteral(":/skin/tunein.svg")},
        {QStringLiteral("skin:iconLibrary"), SkinIcon::Source::BuiltIn,
         QStringLiteral(":/skin/library.svg")},
        {QStringLiteral("skin:Line-In"), SkinIcon::Source::BuiltIn,
         QStringLiteral(":/skin/linein.svg")},
        {QStringLiteral("skin:tracks"), SkinIcon::Source::BuiltIn,
         QStringLiteral(":/skin/song.svg")},
        {QStringLiteral("skin:station"), SkinIcon::Source::BuiltIn,
         QStringLiteral(":/skin/radio.svg")},
        {QStringLiteral("skin:favourites"), SkinIcon::Source::BuiltIn,
         QStringLiteral(":/skin/favorites.svg")},
        {QStringLiteral("skin:podcast"), SkinIcon::Source::IconHost,
         kBase + QStringLiteral("podcast.png")},
        {kBase + QStringLiteral("podcast.png"), SkinIcon::Source::IconHost,
         kBase + QStringLiteral("podcast.png")},
        {QStringLiteral("http://127.0.0.2:8080/art/icon/artist-1.png"), SkinIcon::Source::NotSkin,
         QStringLiteral("http://127.0.0.2:8080/art/icon/artist-1.png")},
        {QStringLiteral("skin:"), SkinIcon::Source::NotSkin, QStringLiteral("skin:")},
        {QString(), SkinIcon::Source::NotSkin, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon.toStdString());
        const SkinIcon a = withHost.resolve(c.icon);
        EXPECT_EQ(a.source, c.withHost);
        // A built-in picture is checked by its resource path; every other source is checked by its
        // address.
        EXPECT_EQ(a.source == SkinIcon::Source::BuiltIn ? a.resource : a.url, c.picture);

        // Without a host, what would be asked of it gets the neutral picture instead.
        const SkinIcon b = withoutHost.resolve(c.icon);
        if (c.withHost == SkinIcon::Source::IconHost) {
            EXPECT_EQ(b.source, SkinIcon::Source::Neutral);
            EXPECT_EQ(b.resource, neutral);
            EXPECT_TRUE(b.url.isEmpty());
        } else {
            EXPECT_EQ(b.source, a.source);
            EXPECT_EQ(b.resource, a.resource);
            EXPECT_EQ(b.url, a.url);
        }
    }
}

// An empty host, and any host under .invalid in any letter case, with or without a port or scheme,
// counts as no host. Any other host, loopback with a port included, counts as set.
TEST(SkinIcons, TheBuildDefaultIconHostIsNoHost) {
    zd::NetworkProfile p;
    struct Case {
        std::string host;
        bool set;
    };
    for (const Case& c :
         {Case{"icons.nuvo.invalid", false}, Case{"ICONS.INVALID:8080", false}, Case{"", false},
          Case{"http://x.invalid/", false}, Case{"icons.example.com", true},
          Case{"127.0.0.1:40123", true}, Case{"https://icons.example.com", true}}) {
        SCOPED_TRACE(c.host);
        p.vendorIconHost = c.host;
        EXPECT_EQ(zd::iconHostIsSet(p), c.set);
        EXPECT_EQ(SkinIcons(p).asksIconHost(), c.set);
    }
    p.vendorIconHost = "icons.example.com";
    EXPECT_EQ(SkinIcons(p).resolve(QStringLiteral("skin:podcast")).url,
              QStringLiteral("http://icons.example.com/icons/png/light/podcast.png"));
}

TEST(SkinIcons, EveryPictureIsDrawn) {
    QStringList all = SkinIcons::builtInNames();
    // These are the names the program is expected to draw whatever its aliases are.
    for (const char* required : {"library", "tunein", "linein", "bluetooth", "folder", "artist",
                                 "album", "genre", "radio", "song"}) {
        EXPECT_TRUE(all.contains(QLatin1String(required))) << required;
    }
    QStringList resources;
    for (const QString& name : all) {
        resources.append(SkinIcons::resourcePath(name));
    }
    resources.append(SkinIcons::neutralResource());
    for (const QString& resource : resources) {
        SCOPED_TRACE(resource.toStdString());
        ASSERT_TRUE(QFile::exists(resource));
        // The rendered tile is tested at 48 by 48: near the top middle the pixel must be fully
        // opaque, and the very corner pixel fully transparent.
        const QImage image = SkinIcons::render(resource, QSize(48, 48));
        ASSERT_FALSE(image.isNull());
        // A tile: opaque in the middle, transparent in the corner.
        EXPECT_EQ(qAlpha(image.pixel(24, 4)), 255);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // And a glyph on it: more than one colour.
        std::set<QRgb> colours;
        // Only the inner 32 by 32 square is sampled, away from the tile's edge, so more than one
        // colour there means a glyph is drawn on the tile.
        for (int y = 8; y < 40; ++y) {
            for (int x = 8; x < 40; ++x) {
                colours.insert(image.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 1u);
    }
    // A resource that does not exist must render as a null image rather than as a blank tile.
    EXPECT_TRUE(SkinIcons::render(QStringLiteral(":/skin/none.svg"), QSize(48, 48)).isNull());
}

TEST(SkinIcons, EveryNameTheSimulatedPlayersSendHasItsOwnPicture) {
    std::set<std::string> names;
    // Both firmware kinds are walked and their names are merged, since the set of names sent may
    // differ with skinIcons on and off.
    for (const bool skinFirmware : {false, true}) {
        zd::sim::ModelOptions options;
        options.skinIcons = skinFirmware;
        zd::sim::PlayerModel model(options);
        const auto found = skinNamesOf(model);
        names.insert(found.begin(), found.end());
    }
    for (const char* expected :
         {"library", "tunein", "linein", "bluetooth", "artists", "albums", "genres", "genre",
          "folders", "folder", "artist", "album", "song", "station"}) {
        EXPECT_TRUE(names.contains(expected)) << expected;
    }
    // Every collected name must map to a built-in picture, so a name the simulator starts to send
    // fails here until it is given one.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(zd::builtInSkinIcon(name).has_value());
    }
}
