/*
 * Wraps QCommandLineParser with two options, --demo and --home DIR. parse() and process() both end
 * in check() for the rules Qt does not enforce, and options() reads the result once either has
 * succeeded.
 */
#include "app/StartOptions.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace zd {

StartOptionsParser::StartOptionsParser()
    : demo_(QStringLiteral("demo"),
            QStringLiteral("Run against three simulated players on loopback.")),
      home_(QStringLiteral("home"),
            QStringLiteral("Keep every file of the program in <DIR> instead of the program's "
                           "folder."),
            QStringLiteral("DIR")) {
    parser_.setApplicationDescription(
        QStringLiteral("Zonedeck: operate the Nuvo audio players of a house."));
    parser_.addHelpOption();
    parser_.addVersionOption();
    parser_.addOption(demo_);
    parser_.addOption(home_);
}

bool StartOptionsParser::parse(const QStringList& arguments) {
    // Cleared first, so errorText() holds only this call's reason.
    error_.clear();
    if (!parser_.parse(arguments)) {
        // An unknown option, or --home without a value, stops here with Qt's own message.
        error_ = parser_.errorText();
        return false;
    }
    return check();
}

bool StartOptionsParser::check() {
    // "--home=" gets through Qt's parse with an empty value; it is refused here.
    if (parser_.isSet(home_) && parser_.value(home_).isEmpty()) {
        error_ = QStringLiteral("--home needs a folder.");
        return false;
    }
    if (!parser_.positionalArguments().isEmpty()) {
        // Only the first stray argument is named.
        error_ = QStringLiteral("Unexpected argument: ") + parser_.positionalArguments().first();
        return false;
    }
    return true;
}

void StartOptionsParser::process(const QCoreApplication& app) {
    // Qt prints and exits here on --help, --version and its own parse errors; check() then adds
    // this program's rules.
    parser_.process(app);
    if (!check()) {
        // The message, a blank line, then the full usage text.
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error_), qPrintable(parser_.helpText()));
        std::exit(1);
    }
}

StartOptions StartOptionsParser::options() const {
    StartOptions o;
    o.demo = parser_.isSet(demo_);
    if (parser_.isSet(home_)) {
        o.home = parser_.value(home_);
    }
    return o;
}

} // namespace zd
