#pragma once

// What zonedeck-ctl prints: plain lines for people and shell pipes, or one JSON object.

#include "browse/BrowseCutter.h"
#include "ctl/ZoneMatch.h"
#include "playback/NowPlayingCut.h"
#include "playback/VolumeCut.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace zd::ctl {

// The kind of a menu entry: "header" for header, footer and untyped rows (shown, not
// choosable), "playable" for rows with the playable mark, "container" for the rest (top-level
// rows, which carry neither mark, included).
QString entryKind(const BrowseRow& row);

// Text from the player, made safe for a terminal: control characters become "?".
QString printable(const std::string& utf8);

struct NowPlaying {
    NowPlayingInfo info;
    VolumeInfo volume;
};

class CtlOutput {
public:
    explicit CtlOutput(bool json) : json_(json) {}

    void zones(const QList<FoundPlayer>& players);
    void nowPlaying(const FoundPlayer& zone, const NowPlaying& now, const QString& played = {});
    void transport(const FoundPlayer& zone, const QString& command);
    // `muted` is not known after a volume set without a query.
    void volume(const FoundPlayer& zone, const QString& command, int level,
                std::optional<bool> muted);
    void entries(const FoundPlayer& zone, const QString& path, const std::vector<BrowseRow>& rows);
    void error(const QString& zone, const QString& step, const QString& message);

    // Everything printed so far (standard output).
    const QString& text() const { return text_; }

private:
    void json(QJsonObject object);
    static QJsonObject zoneObject(const FoundPlayer& zone);

    bool json_;
    QString text_;
};

} // namespace zd::ctl
