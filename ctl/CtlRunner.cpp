/*
 * Carries out one zonedeck-ctl command. runCommand builds a Runner, which turns the verb into
 * request lines sent through a PlayerSession. It awaits the answers it needs, cuts them into
 * structs, and writes the results through CtlOutput. Every user-facing failure is thrown as a
 * CtlFailure. runCommand catches it, adds the error object to the output and sets kExitFailed. It
 * returns whatever was printed, whether the command succeeded or failed. The zones verb only
 * searches and never opens a session.
 */
#include "ctl/CtlRunner.h"

#include "browse/Navigation.h"
#include "control/RequestCatalogue.h"
#include "ctl/CtlFailure.h"
#include "ctl/ZoneSearch.h"
#include "discovery/SsdpProtocol.h"

#include <optional>

namespace zd::ctl {

namespace rq = RequestCatalogue;

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// For example, 2500 gives "2.5 s" and 2000 gives "2 s".
QString seconds(int ms) {
    return QString::number(ms / 1000.0) + QStringLiteral(" s");
}

// The entry of `rows` titled `title`: the first with exactly that title, else the first whose
// title equals it ignoring letter case. -1 when none.
int findEntry(const std::vector<BrowseRow>& rows, const std::string& title) {
    // The exact pass runs first and wins. With rows "jazz" then "Jazz", the title "Jazz" gives
    // index 1, even though the case-insensitive pass alone would stop at 0.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].Title == title) {
            return static_cast<int>(i);
        }
    }
    const QString wanted = fromUtf8(title);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (fromUtf8(rows[i].Title).compare(wanted, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Lists the choosable titles for error messages. Header rows are skipped, each title is quoted,
// and "none" stands for an empty list.
QString titles(const std::vector<BrowseRow>& rows) {
    QStringList list;
    for (const BrowseRow& row : rows) {
        if (!row.HeaderFooter.value_or(false)) {
            list.append(QLatin1Char('"') + printable(row.Title) + QLatin1Char('"'));
        }
    }
    return list.isEmpty() ? QStringLiteral("none") : list.join(QStringLiteral(", "));
}

class Runner {
public:
    // args_ and setup_ are held by reference, so both must outlive the Runner; runCommand keeps
    // them alive for the whole run. The icon base is read once and passed to every cut of an
    // answer.
    Runner(const Arguments& a, const RunSetup& s)
        : args_(a), setup_(s), out_(a.json), iconBase_(s.profile.vendorIconBase()) {}

    void run();
    CtlOutput& output() { return out_; }

private:
    FoundPlayer findZone();
    QString memberId(PlayerSession& session);
    NowPlaying requestNowPlaying(PlayerSession& session);
    void now(PlayerSession& session);
    void transport(PlayerSession& session);
    void mute(PlayerSession& session);
    void volume(PlayerSession& session);
    void walk(PlayerSession& session);

    const Arguments& args_;
    const RunSetup& setup_;
    CtlOutput out_;
    std::string iconBase_;
};

// Listing zones returns before any session exists, so no control connection is opened for it.
void Runner::run() {
    if (args_.verb == Verb::Zones) {
        ZoneSearch search(setup_.profile);
        search.addManualPlayers(setup_.manualPlayers);
        out_.zones(search.findAll(args_.waitMs));
        return;
    }
    PlayerSession session(findZone(), setup_.profile.controlPort, setup_.limits);
    switch (args_.verb) {
    case Verb::Now:
        now(session);
        break;
    case Verb::Play:
    case Verb::Pause:
    case Verb::Stop:
        transport(session);
        break;
    case Verb::Mute:
    case Verb::Unmute:
        mute(session);
        break;
    case Verb::Volume:
        volume(session);
        break;
    case Verb::Browse:
    case Verb::PlayItem:
        walk(session);
        break;
    // Any other verb sends nothing, but finish still runs.
    default:
        break;
    }
    // finish waits for answers still due, including queries that were sent as not required, and
    // then closes the connection.
    session.finish();
}

FoundPlayer Runner::findZone() {
    const QString zone = QString::fromStdString(args_.zone);
    // An IPv4 address skips the search entirely. The zone starts with no name and no MAC, and
    // memberId looks up the MAC later only if it is needed.
    if (isIpv4Address(args_.zone)) {
        return {zone, QString(), QString()};
    }
    ZoneSearch search(setup_.profile);
    search.addManualPlayers(setup_.manualPlayers);
    const QList<FoundPlayer> players = search.findAll(args_.waitMs);
    // The search lasts args_.waitMs. pickZone then decides between one player, several players, or
    // none.
    const ZonePick pick = pickZone(zone, players);
    switch (pick.result) {
    case ZonePick::Result::Found:
        return pick.player;
    case ZonePick::Result::Ambiguous: {
        QStringList names;
        for (const FoundPlayer& p : pick.matches) {
            names.append(p.label());
        }
        throw CtlFailure(zone, QStringLiteral("search"),
                         QStringLiteral("the name matches more than one player: ") +
                             names.join(QStringLiteral(" and ")) +
                             QStringLiteral("; give the IP address instead"));
    }
    // NotFound falls through and lists every player that answered, so the user can see which names
    // exist.
    case ZonePick::Result::NotFound:
        break;
    }
    QStringList names;
    for (const FoundPlayer& p : players) {
        names.append(p.label());
    }
    throw CtlFailure(
        zone, QStringLiteral("search"),
        QStringLiteral("no player of that name answered within ") + seconds(args_.waitMs) +
            QStringLiteral(" (found: ") +
            (names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "))) +
            QLatin1Char(')'));
}

// The zone's MAC for the context requests. A zone given by address has not been searched
// for; it is asked for its MAC with a search sent to it alone, the first time one is needed.
QString Runner::memberId(PlayerSession& session) {
    if (!session.zone().mac.isEmpty()) {
        return session.zone().mac;
    }
    ZoneSearch search(setup_.profile);
    const auto found = search.findAt(session.zone().ip, args_.waitMs);
    if (!found) {
        throw CtlFailure(session.zone().label(), QStringLiteral("search"),
                         QStringLiteral("the player did not answer a search within ") +
                             seconds(args_.waitMs) +
                             QStringLiteral(", so its MAC (the member id of a request with "
                                            "context) is not known"));
    }
    // The found answer goes to session.learn before its MAC is returned.
    session.learn(*found);
    return found->mac;
}

NowPlaying Runner::requestNowPlaying(PlayerSession& session) {
    // RequestNowPlaying: the info query, then the volume query.
    const auto info =
        session.send(rq::QueryInfo(), QStringLiteral("now playing"), AnswerHandler::ShowNowPlaying);
    const auto volume =
        session.send(rq::QueryVolume(), QStringLiteral("volume"), AnswerHandler::ShowVolume);
    NowPlaying now;
    now.info = cutNowPlaying(session.await(info), iconBase_);
    now.volume = cutVolume(session.await(volume));
    return now;
}

void Runner::now(PlayerSession& session) {
    out_.nowPlaying(session.zone(), requestNowPlaying(session));
}

void Runner::transport(PlayerSession& session) {
    std::string request;
    // Only Play, Pause and Stop reach this method, so the default case stands for Stop.
    switch (args_.verb) {
    case Verb::Play:
        request = rq::InvokePlay();
        break;
    case Verb::Pause:
        request = rq::InvokePause();
        break;
    default:
        request = rq::InvokeStop();
        break;
    }
    const QString command = QString::fromUtf8(verbName(args_.verb));
    // The request has no answer handler, so its answer is paired with the oldest request sent
    // without one. The result is ignored, and the await only confirms the request was not refused.
    session.await(session.send(request, command, std::nullopt));
    out_.transport(session.zone(), command);
}

void Runner::mute(PlayerSession& session) {
    // As the mute images: the mute line, then the volume query.
    const bool on = args_.verb == Verb::Mute;
    const QString command = QString::fromUtf8(verbName(args_.verb));
    // The volume query goes out right after the mute line, and its answer is read as the state
    // after the change.
    const auto set = session.send(on ? rq::SetMuteOn() : rq::SetMuteOff(), command, std::nullopt);
    const auto query =
        session.send(rq::QueryVolume(), QStringLiteral("volume"), AnswerHandler::ShowVolume);
    session.await(set);
    const VolumeInfo volume = cutVolume(session.await(query));
    out_.volume(session.zone(), command, volume.level, volume.muted);
}

void Runner::volume(PlayerSession& session) {
    int level = args_.volume.amount;
    std::optional<bool> muted;
    // An absolute set needs no query, so muted stays unknown. A relative change first reads the
    // current level, and applyVolume combines that level with the change.
    if (args_.volume.kind != VolumeChange::Kind::Set) {
        const VolumeInfo now = cutVolume(session.await(
            session.send(rq::QueryVolume(), QStringLiteral("volume"), AnswerHandler::ShowVolume)));
        level = applyVolume(args_.volume, now.level);
        muted = now.muted;
    }
    session.await(session.send(rq::SetVolume(level), QStringLiteral("set volume"), std::nullopt));
    out_.volume(session.zone(), QStringLiteral("volume"), level, muted);
}

// browse and play-item: the clicks a user makes in the window, one per title of the path.
void Runner::walk(PlayerSession& session) {
    const bool play = args_.verb == Verb::PlayItem;
    const std::vector<std::string>& path = args_.path;
    const auto stepName = [&](const QString& verb, std::size_t count) -> QString {
        return verb + QLatin1Char(' ') + QString::fromStdString(joinPath(path, count));
    };

    // The zone click: a fresh connection, the top-level browse, then what plays.
    session.closeConnection();
    // The now-playing and volume queries are sent with required set to false, and their tickets
    // are dropped. Only finish waits for them, and any failure they hit there is ignored.
    const auto top = session.send(rq::BrowseTopLevel(), QStringLiteral("top-level browse"),
                                  AnswerHandler::LoadTopLevel);
    session.send(rq::QueryInfo(), QStringLiteral("now playing"), AnswerHandler::ShowNowPlaying,
                 false);
    session.send(rq::QueryVolume(), QStringLiteral("volume"), AnswerHandler::ShowVolume, false);
    std::vector<BrowseRow> rows =
        cutBrowseAnswer(session.await(top), BrowseLevelKind::TopLevel, iconBase_).rows;
    // Browse channels named in the control state are closed after each browse answer, before the
    // next request.
    session.closeBrowseChannels();
    if (path.empty()) {
        out_.entries(session.zone(), QString(), rows);
        return;
    }

    // A source button: the top-level row with that title (letter case ignored), browsed by
    // its URL.
    const BrowseRow* found = findSourceRow(rows, path.front());
    if (found == nullptr) {
        throw CtlFailure(session.zone().label(), stepName(QStringLiteral("browse"), 1),
                         QStringLiteral("no such source at the top level (there are ") +
                             titles(rows) + QLatin1Char(')'));
    }
    const BrowseRow sourceRow = *found;
    // A single title names only a source, so play-item needs at least two titles.
    if (play && path.size() == 1) {
        throw CtlFailure(session.zone().label(), stepName(QStringLiteral("play"), 1),
                         QStringLiteral("a source is not playable; name an entry in it"));
    }
    bool libItems = false;
    for (const SourceButton& button : kSourceButtons) {
        if (equalsIgnoringCase(button.title, sourceRow.Title)) {
            libItems = button.libItems;
        }
    }
    const auto browsed =
        session.send(rq::BrowseSource(sourceRow.URL), stepName(QStringLiteral("browse"), 1),
                     AnswerHandler::LoadLibraryLevel);
    rows = cutBrowseAnswer(session.await(browsed), BrowseLevelKind::Library, iconBase_).rows;
    session.closeBrowseChannels();

    // Item clicks, one per further title.
    for (std::size_t i = 1; i < path.size(); ++i) {
        // For example, with the path Radio/Jazz/Song, the loop handles "Jazz" at i=1 and "Song" at
        // i=2. The step names are then "browse Radio/Jazz" and "browse Radio/Jazz/Song".
        const bool last = i + 1 == path.size();
        const QString step = stepName(QStringLiteral("browse"), i + 1);
        const int index = findEntry(rows, path[i]);
        if (index < 0) {
            throw CtlFailure(session.zone().label(), step,
                             QStringLiteral("no such entry in ") +
                                 QString::fromStdString(joinPath(path, i)) +
                                 QStringLiteral(" (there are ") + titles(rows) + QLatin1Char(')'));
        }
        const BrowseRow row = rows[static_cast<std::size_t>(index)];
        const bool header = row.HeaderFooter.value_or(false);
        // Rows of a libItems level are never treated as playable, and they skip the address check
        // and the MAC lookup.
        const bool playable = !libItems && row.Invoke.value_or(false);
        if (header) {
            throw CtlFailure(session.zone().label(), step,
                             QStringLiteral("a header entry cannot be chosen"));
        }
        if (!libItems && row.URL == kNoUrl) {
            throw CtlFailure(session.zone().label(), step,
                             QStringLiteral("the entry has no address; it leads nowhere"));
        }
        // A playable row may only be the last title of a play-item. With browse, a last playable
        // row produces the "use play-item" message.
        if (playable && !(last && play)) {
            throw CtlFailure(session.zone().label(), step,
                             last ? QStringLiteral("the entry is playable; use play-item")
                                  : QStringLiteral("the entry is playable; it has no entries"));
        }
        // A play-item whose last title leads to a container or other non-playable row fails here,
        // naming the entry's kind.
        if (!playable && last && play) {
            throw CtlFailure(session.zone().label(), stepName(QStringLiteral("play"), i + 1),
                             QStringLiteral("the entry is not playable (it is a ") +
                                 entryKind(row) + QLatin1Char(')'));
        }
        const bool needsMac = !libItems;
        const ItemClick click =
            itemClick(row, index, libItems, needsMac ? memberId(session).toStdString() : "");
        libItems = false;
        if (click.closeFirst) {
            // Closing the connection marks every request still waiting as lost, and the next send
            // opens a fresh connection.
            session.closeConnection();
        }
        if (playable) {
            const QString playStep = stepName(QStringLiteral("play"), i + 1);
            // After the play request is answered, a fresh now-playing and volume pair reports what
            // is playing. The walk then ends without listing entries.
            session.await(session.send(click.request, playStep, AnswerHandler::OnLibPlayResult));
            // OnLibPlayResult: what plays now.
            out_.nowPlaying(session.zone(), requestNowPlaying(session),
                            QString::fromStdString(joinPath(path, path.size())));
            return;
        }
        const auto level = session.send(click.request, step, AnswerHandler::LoadLibraryLevel);
        rows = cutBrowseAnswer(session.await(level), BrowseLevelKind::Library, iconBase_).rows;
        session.closeBrowseChannels();
    }
    out_.entries(session.zone(), QString::fromStdString(joinPath(path, path.size())), rows);
}

} // namespace

// Only CtlFailure is caught here, and any other exception leaves runCommand. In JSON mode, out
// ends with the error object. In text mode, out holds whatever was printed before the failure.
RunResult runCommand(const Arguments& arguments, const RunSetup& setup) {
    Runner runner(arguments, setup);
    RunResult result;
    try {
        runner.run();
    } catch (const CtlFailure& failure) {
        runner.output().error(failure.zone(), failure.step(), failure.message());
        result.exitCode = kExitFailed;
        result.err = QStringLiteral("zonedeck-ctl: ") + failure.message() + QLatin1Char('\n');
    }
    result.out = runner.output().text();
    return result;
}

} // namespace zd::ctl
