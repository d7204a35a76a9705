/*
 * Turns a found player into a display label, keeps a list of found players free of repeats by
 * address and MAC, and picks the single player whose name matches.
 */
#include "ctl/ZoneMatch.h"

namespace zd::ctl {

QString FoundPlayer::label() const {
    return name.isEmpty() ? ip : name + QStringLiteral(" (") + ip + QLatin1Char(')');
}

void addDistinct(QList<FoundPlayer>& players, const FoundPlayer& player) {
    for (const FoundPlayer& p : players) {
        if (p.ip == player.ip && p.mac.compare(player.mac, Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    players.append(player);
}

ZonePick pickZone(const QString& name, const QList<FoundPlayer>& players) {
    ZonePick pick;
    for (const FoundPlayer& p : players) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            pick.matches.append(p);
        }
    }
    // Only a single match becomes the pick, and `matches` is then emptied, so it holds players
    // only when the result is Ambiguous. No match leaves NotFound.
    if (pick.matches.size() == 1) {
        pick.result = ZonePick::Result::Found;
        pick.player = pick.matches.front();
        pick.matches.clear();
    } else if (pick.matches.size() > 1) {
        pick.result = ZonePick::Result::Ambiguous;
    }
    return pick;
}

} // namespace zd::ctl
