/*
 * Formats each command's result either as plain text or as JSON, and appends it to text_, which
 * becomes standard output. Every public method checks json_ first and takes one of two paths. In
 * JSON mode, each call appends exactly one compact JSON object on its own line. In text mode, a
 * call appends tab-separated or "Key: value" lines, with player text passed through printable. In
 * text mode, transport and error add nothing, so a failure reaches the user only through the error
 * text that runCommand builds.
 */
#include "ctl/CtlOutput.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zd::ctl {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString onOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

// The header mark is checked before the playable mark, so a row that carries both marks counts as
// "header".
QString entryKind(const BrowseRow& row) {
    if (row.HeaderFooter.value_or(false)) {
        return QStringLiteral("header");
    }
    if (row.Invoke.value_or(false)) {
        return QStringLiteral("playable");
    }
    return QStringLiteral("container");
}

// The check works on UTF-16 code units. C0 controls, DEL and C1 controls each become '?', so
// "A\tB" prints as "A?B". This matters because text mode uses tab as its field separator.
// Characters outside the BMP are stored as surrogates and pass through unchanged.
QString printable(const std::string& utf8) {
    QString text = fromUtf8(utf8);
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f ||
            (c.unicode() >= 0x80 && c.unicode() < 0xa0)) {
            c = QLatin1Char('?');
        }
    }
    return text;
}

// A zone given only by IP address has an empty name, which is written as JSON null rather than "".
QJsonObject CtlOutput::zoneObject(const FoundPlayer& zone) {
    QJsonObject o;
    o.insert(QStringLiteral("zone"), zone.name.isEmpty() ? QJsonValue() : QJsonValue(zone.name));
    o.insert(QStringLiteral("ip"), zone.ip);
    return o;
}

// Compact output contains no newlines, so adding '\n' keeps exactly one object per line.
void CtlOutput::json(QJsonObject object) {
    text_ +=
        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

void CtlOutput::zones(const QList<FoundPlayer>& players) {
    if (json_) {
        QJsonArray list;
        for (const FoundPlayer& p : players) {
            list.append(QJsonObject{{QStringLiteral("name"), p.name},
                                    {QStringLiteral("ip"), p.ip},
                                    {QStringLiteral("mac"), p.mac}});
        }
        json({{QStringLiteral("zones"), list}});
        return;
    }
    for (const FoundPlayer& p : players) {
        // The fields are name, IP and MAC, separated by tabs. Only the name comes through
        // printable, because it is the only field that may hold control characters or tabs.
        text_ += printable(p.name.toStdString()) + QLatin1Char('\t') + p.ip + QLatin1Char('\t') +
                 p.mac + QLatin1Char('\n');
    }
}

void CtlOutput::nowPlaying(const FoundPlayer& zone, const NowPlaying& now, const QString& played) {
    // The playing state is read from pauseShown: if a pause control is shown, the zone is reported
    // as playing.
    const bool playing = now.info.pauseShown;
    if (json_) {
        QJsonObject o = zoneObject(zone);
        // "played" appears only after play-item, where it carries the path that was played.
        if (!played.isEmpty()) {
            o.insert(QStringLiteral("played"), played);
        }
        o.insert(QStringLiteral("title"), fromUtf8(now.info.title));
        o.insert(QStringLiteral("subtitle"), fromUtf8(now.info.subtitle));
        o.insert(QStringLiteral("cover"), fromUtf8(now.info.ImgUrl));
        o.insert(QStringLiteral("playing"), playing);
        o.insert(QStringLiteral("volume"), now.volume.level);
        o.insert(QStringLiteral("muted"), now.volume.muted);
        json(o);
        return;
    }
    text_ += QStringLiteral("Title: ") + printable(now.info.title) + QLatin1Char('\n');
    text_ += QStringLiteral("Subtitle: ") + printable(now.info.subtitle) + QLatin1Char('\n');
    text_ += QStringLiteral("Cover: ") + printable(now.info.ImgUrl) + QLatin1Char('\n');
    text_ += QStringLiteral("State: ") +
             (playing ? QStringLiteral("playing") : QStringLiteral("not playing")) +
             QLatin1Char('\n');
    text_ += QStringLiteral("Volume: ") + QString::number(now.volume.level) + QLatin1Char('\n');
    text_ += QStringLiteral("Mute: ") + onOff(now.volume.muted) + QLatin1Char('\n');
}

void CtlOutput::transport(const FoundPlayer& zone, const QString& command) {
    if (json_) {
        QJsonObject o = zoneObject(zone);
        o.insert(QStringLiteral("command"), command);
        o.insert(QStringLiteral("done"), true);
        json(o);
    }
}

void CtlOutput::volume(const FoundPlayer& zone, const QString& command, int level,
                       std::optional<bool> muted) {
    if (json_) {
        QJsonObject o = zoneObject(zone);
        o.insert(QStringLiteral("command"), command);
        o.insert(QStringLiteral("volume"), level);
        // When mute is unknown (a plain volume set), JSON gets null and text mode leaves out the
        // Mute line.
        o.insert(QStringLiteral("muted"), muted ? QJsonValue(*muted) : QJsonValue());
        json(o);
        return;
    }
    text_ += QStringLiteral("Volume: ") + QString::number(level) + QLatin1Char('\n');
    if (muted) {
        text_ += QStringLiteral("Mute: ") + onOff(*muted) + QLatin1Char('\n');
    }
}

void CtlOutput::entries(const FoundPlayer& zone, const QString& path,
                        const std::vector<BrowseRow>& rows) {
    if (json_) {
        QJsonArray list;
        int index = 0;
        for (const BrowseRow& row : rows) {
            // The index counts every row, headers included, so it equals the row's position in the
            // answer.
            list.append(QJsonObject{{QStringLiteral("index"), index++},
                                    {QStringLiteral("title"), fromUtf8(row.Title)},
                                    {QStringLiteral("subtitle"), fromUtf8(row.Subtitle)},
                                    {QStringLiteral("kind"), entryKind(row)}});
        }
        QJsonObject o = zoneObject(zone);
        o.insert(QStringLiteral("path"), path);
        o.insert(QStringLiteral("entries"), list);
        json(o);
        return;
    }
    for (const BrowseRow& row : rows) {
        text_ += entryKind(row) + QLatin1Char('\t') + printable(row.Title);
        // A text line has two fields, or three when a subtitle is present.
        if (!row.Subtitle.empty()) {
            text_ += QLatin1Char('\t') + printable(row.Subtitle);
        }
        text_ += QLatin1Char('\n');
    }
}

void CtlOutput::error(const QString& zone, const QString& step, const QString& message) {
    // Text mode prints nothing here, because runCommand puts the message into the error text
    // instead.
    if (!json_) {
        return;
    }
    QJsonObject e{{QStringLiteral("step"), step}, {QStringLiteral("message"), message}};
    e.insert(QStringLiteral("zone"), zone.isEmpty() ? QJsonValue() : QJsonValue(zone));
    json({{QStringLiteral("error"), e}});
}

} // namespace zd::ctl
