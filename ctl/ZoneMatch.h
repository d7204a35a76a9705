#pragma once

// Which of the players a search found the user means.

#include <QList>
#include <QString>

namespace zd::ctl {

struct FoundPlayer {
    QString ip;
    QString mac;
    QString name;

    // "Woonkamer (127.0.0.2)", or the address alone when the name is not known.
    QString label() const;
};

// Adds `player` unless the same address and MAC (letter case ignored) are already listed: a
// player that answers twice, or on two interfaces, is one zone here.
void addDistinct(QList<FoundPlayer>& players, const FoundPlayer& player);

struct ZonePick {
    enum class Result { Found, NotFound, Ambiguous };
    Result result = Result::NotFound;
    FoundPlayer player;         // Found
    QList<FoundPlayer> matches; // Ambiguous: every player the name matches
};

// The player whose friendly name equals `name`, ignoring letter case (also of accented
// letters). Two players with that name are ambiguous, however their addresses differ.
ZonePick pickZone(const QString& name, const QList<FoundPlayer>& players);

} // namespace zd::ctl
