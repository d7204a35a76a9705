#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

class QCoreApplication;

namespace zd {

struct StartOptions {
    bool demo = false;           // --demo: talk to simulated players on loopback
    std::optional<QString> home; // --home DIR: keep the program's files in DIR
};

// The program's command line: zonedeck [--demo] [--home DIR].
class StartOptionsParser {
public:
    StartOptionsParser();

    // Parses `arguments` (program name first) without side effects. False on an unknown
    // option, a missing or empty DIR, or a stray argument; errorText() then says why.
    bool parse(const QStringList& arguments);

    // As parse() on the application's arguments, but --help and --version print and exit,
    // and an error prints the message with the usage and exits with status 1.
    void process(const QCoreApplication& app);

    StartOptions options() const;
    QString errorText() const { return error_; }

private:
    bool check();

    QCommandLineParser parser_;
    QCommandLineOption demo_;
    QCommandLineOption home_;
    QString error_;
};

} // namespace zd
