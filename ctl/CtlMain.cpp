/*
 * Runs zonedeck-ctl: reads the arguments, answers help, version and argument errors at once, then
 * sets up Qt, the program folder, the manual player addresses and, with --demo, the simulated
 * house, before handing the work to runCommand and printing its output.
 */
#include "ctl/CtlMain.h"

#include "ctl/CtlArguments.h"
#include "ctl/CtlFailure.h"
#include "ctl/CtlRunner.h"
#include "ctl/ManualPlayers.h"
#include "platform/fs/ProgramFolder.h"
#include "tools/player-sim/DemoHouse.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace zd::ctl {

namespace {

// Writes UTF-8 and flushes after each call, so text sent to stdout and stderr keeps its order.
void print(std::FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to);
}

} // namespace

int ctlMain(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        words.emplace_back(argv[i]);
    }
    // Parsing comes before QCoreApplication, so help, version and argument errors are printed
    // without creating one.
    const ParseResult parsed = parseArguments(words);
    if (!parsed.arguments) {
        print(stderr, QStringLiteral("zonedeck-ctl: ") + QString::fromStdString(parsed.error) +
                          QStringLiteral("\nTry 'zonedeck-ctl --help'.\n"));
        return kExitArguments;
    }
    const Arguments& args = *parsed.arguments;
    if (args.verb == Verb::Help) {
        print(stdout, QString::fromStdString(usageText()));
        return kExitDone;
    }
    if (args.verb == Verb::Version) {
        print(stdout, QStringLiteral("zonedeck-ctl " ZD_CTL_VERSION "\n"));
        return kExitDone;
    }

    QCoreApplication app(argc, argv);
    std::optional<std::filesystem::path> home;
    if (args.home) {
        home = std::filesystem::path(*args.home);
    }
    // resolveProgramFolder gets both the executable's folder and the --home folder, when given.
    const std::filesystem::path folder = resolveProgramFolder(
        programFolderInputs(QCoreApplication::applicationDirPath().toStdString(), home));

    RunSetup setup;
    setup.manualPlayers = manualPlayerAddresses(folder);
    // demo lives until ctlMain returns, so the simulated players keep running throughout
    // runCommand.
    std::unique_ptr<sim::DemoHouse> demo;
    if (args.demo) {
        demo = std::make_unique<sim::DemoHouse>();
        if (!demo->start({.ownThread = true})) {
            print(stderr, QStringLiteral("zonedeck-ctl: --demo: the simulated players cannot "
                                         "start: ") +
                              demo->errorString() + QLatin1Char('\n'));
            return kExitFailed;
        }
        setup.profile = demo->networkProfile(setup.profile);
    }

    const RunResult result = runCommand(args, setup);
    // Standard output is written before standard error; an empty part writes nothing.
    print(stdout, result.out);
    print(stderr, result.err);
    return result.exitCode;
}

} // namespace zd::ctl
