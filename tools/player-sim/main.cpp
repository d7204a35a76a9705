// zonedeck-player-sim: one simulated player, or the three players of the demo house, running
// until the process is stopped.

#include "tools/player-sim/DemoHouse.h"
#include "tools/player-sim/IconServer.h"
#include "tools/player-sim/Player.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <optional>

using namespace zd::sim;

namespace {

// Prints one line to standard output and flushes at once, so a process reading the pipe sees each
// line as soon as it is written.
void out(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Writes the message with the program's prefix to standard error and ends the process. This file
// uses code 2 for bad command lines and 1 when a player or the demo house fails to start.
[[noreturn]] void fail(const QString& message, int code) {
    const QString text = QStringLiteral("zonedeck-player-sim: ") + message + QLatin1Char('\n');
    std::fputs(text.toUtf8().constData(), stderr);
    std::exit(code);
}

// An unset option gives nothing, so callers pick their default with value_or. A set value that is
// not a whole number in 0..max ends the program with code 2 instead of being clamped: with max
// 100, "--nuvo-answers 250" fails, while an absent option yields nothing.
std::optional<int> number(const QCommandLineParser& p, const QString& name, int max) {
    if (!p.isSet(name))
        return std::nullopt;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < 0 || v > max)
        fail(QStringLiteral("--") + name + QStringLiteral(" wants a number from 0 to ") +
                 QString::number(max),
             2);
    return v;
}

// One line per player, read from its config and its port getters; the ssdp part appears only when
// an SSDP address is configured.
QString describe(const Player& p) {
    QString s = QStringLiteral("listening name=") + QString::fromStdString(p.config().name) +
                QStringLiteral(" address=") + QString::fromStdString(p.config().address) +
                QStringLiteral(" control=") + QString::number(p.controlPort()) +
                QStringLiteral(" http=") + QString::number(p.httpPort());
    if (!p.config().ssdpAddress.empty())
        s += QStringLiteral(" ssdp=") + QString::fromStdString(p.config().ssdpAddress) +
             QLatin1Char(':') + QString::number(p.ssdpPort());
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zonedeck-player-sim"));

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("A simulated Nuvo player: SSDP answers, status page, pictures and the "
                       "control port, on loopback or any local address."));
    p.addHelpOption();
    const auto opt = [&p](const char* name, const char* help, const char* value = nullptr) {
        p.addOption(value
                        ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                             QString::fromLatin1(value))
                        : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help)));
    };
    opt("address", "IPv4 address of the player (default 127.0.0.1).", "A");
    opt("name", "Friendly name (default Woonkamer).", "N");
    opt("mac", "MAC, 12 hex characters (default 001122AABBCC).", "M");
    opt("control-port", "Control port (default 4747, 0 picks one).", "P");
    opt("http-port", "Web server port (default 0: picks one).", "P");
    opt("ssdp",
        "SSDP responder address and port, e.g. 239.255.255.250:1900 (multicast) or "
        "127.0.0.2:1900 (unicast). Default: none.",
        "ADDR:PORT");
    opt("entries", "Artists and stations in the library (default: built-in 6 and 8).", "N");
    opt("nuvo-answers", "SSDP answers carrying the Nuvo search target per search (default 1).",
        "N");
    opt("latin1-status-page", "Send the status page in Latin-1 instead of UTF-8.");
    opt("skin-icons", "List icons as skin: names (artist, album, song, station, folder) and "
                      "add a Folders category.");
    opt("close-after", "Close a control connection after this many request lines.", "N");
    opt("answer-delay", "Wait this many ms before each answer line.", "MS");
    opt("pieces", "Write each answer line in this many parts.", "N");
    opt("piece-delay", "Pause between the parts of an answer line, in ms.", "MS");
    opt("oversized", "Send a line of more than 100000 characters before each answer.");
    opt("refuse",
        "Answer requests with this id or url (trailing * matches a prefix, * alone "
        "every request) with an error. Repeatable.",
        "ID|URL");
    opt("page-delay", "Wait this many ms before sending the status page.", "MS");
    opt("picture-delay", "Spread each picture over this many ms.", "MS");
    opt("missing-pictures", "Answer every picture with 404.");
    opt("failing-status-page", "Answer the status page with 500.");
    opt("garbled-status-page", "Send a status page broken off inside the friendly name.");
    opt("unanswered-pictures", "Read picture requests and never answer them.");
    opt("log-requests", "Print every request line as it arrives.");
    opt("demo-house", "Run the three players of the demo house and the vendor icon server on "
                      "127.0.0.2-4 and 127.0.0.1, and print the network profile to use.");
    p.process(app);
    // Any positional argument ends the program with code 2.
    if (!p.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument ") + p.positionalArguments().first(), 2);

    // The faults go to every player, in the demo house as well as alone; each number falls back to
    // 0, except pieces, which falls back to 1.
    Faults faults;
    faults.closeAfterLines = number(p, QStringLiteral("close-after"), 1000000).value_or(0);
    faults.answerDelayMs = number(p, QStringLiteral("answer-delay"), 600000).value_or(0);
    faults.answerPieces = number(p, QStringLiteral("pieces"), 100000).value_or(1);
    faults.pieceDelayMs = number(p, QStringLiteral("piece-delay"), 600000).value_or(0);
    faults.oversizedLine = p.isSet(QStringLiteral("oversized"));
    // Each --refuse adds one pattern, kept in the order given.
    for (const QString& r : p.values(QStringLiteral("refuse")))
        faults.refuse.push_back(r.toStdString());
    faults.pageDelayMs = number(p, QStringLiteral("page-delay"), 600000).value_or(0);
    faults.pictureDelayMs = number(p, QStringLiteral("picture-delay"), 600000).value_or(0);
    faults.picturesMissing = p.isSet(QStringLiteral("missing-pictures"));
    faults.statusPageFails = p.isSet(QStringLiteral("failing-status-page"));
    faults.statusPageGarbled = p.isSet(QStringLiteral("garbled-status-page"));
    faults.picturesUnanswered = p.isSet(QStringLiteral("unanswered-pictures"));
    // entries is read once and used by both the demo house and the single player.
    const int entries = number(p, QStringLiteral("entries"), 1000000).value_or(0);
    const bool logRequests = p.isSet(QStringLiteral("log-requests"));

    // With --log-requests, prints each request line a player receives, prefixed with its name and
    // connection number. The player is the connection's context, so the printing stops when the
    // player is destroyed.
    const auto watch = [logRequests](Player* player) {
        if (!logRequests)
            return;
        QObject::connect(player, &Player::requestReceived, player,
                         [player](const QByteArray& line, int connection) {
                             out(QString::fromStdString(player->config().name) +
                                 QStringLiteral(" #") + QString::number(connection) +
                                 QStringLiteral(" ") + QString::fromUtf8(line));
                         });
    };

    // The demo house takes only the faults, entries and request logging from the command line; the
    // single player's address, name, port, SSDP and icon options are not read on this path.
    if (p.isSet(QStringLiteral("demo-house"))) {
        auto* house = new DemoHouse(&app);
        if (!house->start(DemoHouseOptions{false, entries}))
            fail(house->errorString(), 1);
        for (int i = 0; i < house->playerCount(); ++i) {
            house->player(i)->setFaults(faults);
            watch(house->player(i));
            out(describe(*house->player(i)));
        }
        out(QStringLiteral("icons host=") + house->iconServer()->host());
        // The house is owned by the application object and runs until the event loop ends.
        return app.exec();
    }

    PlayerConfig c;
    if (p.isSet(QStringLiteral("address")))
        c.address = p.value(QStringLiteral("address")).toStdString();
    if (p.isSet(QStringLiteral("name")))
        c.name = p.value(QStringLiteral("name")).toStdString();
    if (p.isSet(QStringLiteral("mac")))
        c.mac = p.value(QStringLiteral("mac")).toStdString();
    // The HTTP port falls back to 0, but the control port keeps the PlayerConfig default when its
    // option is absent.
    c.controlPort = static_cast<quint16>(
        number(p, QStringLiteral("control-port"), 65535).value_or(c.controlPort));
    c.httpPort = static_cast<quint16>(number(p, QStringLiteral("http-port"), 65535).value_or(0));
    if (p.isSet(QStringLiteral("ssdp"))) {
        const QString v = p.value(QStringLiteral("ssdp"));
        const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
        bool ok = colon > 0;
        const uint port = ok ? v.mid(colon + 1).toUInt(&ok) : 0;
        if (!ok || port > 65535)
            fail(QStringLiteral("--ssdp wants ADDRESS:PORT"), 2);
        c.ssdpAddress = v.left(colon).toStdString();
        c.ssdpPort = static_cast<quint16>(port);
    }
    c.entries = entries;
    // Up to 100 answers of the vendor device type per search, default 1.
    c.nuvoAnswers = number(p, QStringLiteral("nuvo-answers"), 100).value_or(1);
    c.statusPageLatin1 = p.isSet(QStringLiteral("latin1-status-page"));
    c.skinIcons = p.isSet(QStringLiteral("skin-icons"));

    auto* player = new Player(c, &app);
    player->setFaults(faults);
    // A player that cannot start ends the program with code 1 and its error text.
    if (!player->start())
        fail(player->errorString(), 1);
    watch(player);
    out(describe(*player));
    // The player belongs to the application object, and the event loop runs until the process is
    // stopped.
    return app.exec();
}
