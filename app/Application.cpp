#include "app/Application.h"

#include "app/MainForm.h"
#include "app/PictureBox.h"
#include "app/PlayerController.h"
#include "platform/fs/ProgramFolder.h"
#include "app/QuitOnSignal.h"
#include "discovery/TDataModNP.h"
#include "platform/net/BuildConfig.h"
#include "project/TDataModuleMRV.h"
#include "tools/player-sim/DemoHouse.h"
#include "update/About.h"
#include "update/UpdateCheck.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace zd {

Application::Application(StartOptions options, std::filesystem::path programFolder,
                         NetworkProfile profile)
    : options_(std::move(options)), programFolder_(std::move(programFolder)),
      profile_(std::move(profile)) {
    // --- 1. Project data module (TDataModuleMRV) ---
    // Created before everything else; its creation builds the start-up lists.
    dataModuleMRV_ = std::make_unique<project::TDataModuleMRV>(programFolder_);

    MainFormHooks hooks;
    hooks.setProjDir = [this](const QString& projDir) {
        dataModuleMRV_->ProjDir = std::filesystem::path(projDir.toStdString());
    };
    if (options_.demo) {
        startDemo();
    }

    // --- 2. Main window (TMainForm) ---
    mainForm_ = std::make_unique<TMainForm>(programFolder_, profile_, std::move(hooks));
    MainFormHooks& h = mainForm_->hooks();
    // The window's player handlers: search, control connection, browsing, now playing.
    player_ = std::make_unique<PlayerController>(*mainForm_, dataModuleMRV_->cdsNuvoPlayers,
                                                 dataModuleMRV_->cdsNuvoFavorites, profile_);

    // --- 3. About box (TAbout) ---
    about_ = std::make_unique<TAbout>(UrlOpener{});
    h.showAbout = [this] { about_->exec(); };

    // --- 4. Browse data module (TDataModNP) ---
    dataModNP_ = std::make_unique<TDataModNP>(*dataModuleMRV_, programFolder_);
    player_->setTopLevelTable(dataModNP_->cdsTopLevel);
    h.activateStore = [this] {
        project::TDataModuleMRV& dm = *dataModuleMRV_;
        dataModNP_->ActivateDataSet(programFolder_ / TDataModNP::NuvoPlayersFile,
                                    dm.cdsNuvoPlayers);
        dataModNP_->ActivateDataSet(programFolder_ / TDataModNP::NuvoFavoritesFile,
                                    dm.cdsNuvoFavorites);
    };
    h.openDataSets = [this] { dataModNP_->OpenDataSets(); };
    h.setTempDataSet = [this] { player_->setTempDataSet(dataModNP_->cdsNiv1); };
    h.closeMainTemps = [this] { dataModNP_->CloseMainTemps(); };

    // --- 5. Update-check window (TUpdateCheck) ---
    updateCheck_ = std::make_unique<TUpdateCheck>(profile_, programFolder_, UrlOpener{});
    h.check4Update = [this](const QString& app, int release) {
        updateCheck_->Check4Update(app, release);
    };
    h.updateReady = [this] { return updateCheck_->UpdateReady; };
    h.startTheDownload = [this] { updateCheck_->StartTheDownload(); };
    h.showUpdateCheck = [this] { updateCheck_->exec(); };
    h.tiUpdateTimer = [this] {
        mainForm_->tiUpdate->stop();
        updateAreaShown_ = true;
        showUpdateState();
    };
    // A check slower than the first tick still gets its verdict shown when it ends, instead
    // of the area keeping a verdict the check never gave.
    QObject::connect(updateCheck_.get(), &TUpdateCheck::checkFinished, mainForm_.get(), [this] {
        if (updateAreaShown_) {
            showUpdateState();
        }
    });
}

Application::~Application() {
    mainForm_.reset();
    player_.reset();
    updateCheck_.reset();
    dataModNP_.reset();
    about_.reset();
    dataModuleMRV_.reset();
    demo_.reset();
}

void Application::startDemo() {
    demo_ = std::make_unique<sim::DemoHouse>();
    if (!demo_->start({.ownThread = true})) {
        throw std::runtime_error("--demo: the simulated players cannot start: " +
                                 demo_->errorString().toStdString());
    }
    profile_ = demo_->networkProfile(profile_);
    profile_.makerWebServer = demo_->makerWebServer();
}

void Application::showUpdateState() {
    TMainForm& f = *mainForm_;
    updateCheck_->ShowUpdateState(f.lblUpdate, f.imgUpdateOk, f.imgUpdateNOK);
}

int Application::exec() {
    mainForm_->show();
    return QApplication::exec();
}

namespace {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Zonedeck"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZD_VERSION_TEXT));
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane"));
}

bool asksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all" || a == "-v" ||
            a == "--version") {
            return true;
        }
    }
    return false;
}

} // namespace

int runZonedeck(int argc, char** argv) {
    // Help and version need no display.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        nameApplication();
        StartOptionsParser parser;
        parser.process(core); // prints and exits
        return 0;
    }

    QApplication app(argc, argv);
    nameApplication();
    // The desktop matches the window to its menu entry by this name (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("zonedeck"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zonedeck/app.svg")));
    // Screen orientations only matter on devices that rotate; a desktop has nothing to allow.

    StartOptionsParser parser;
    parser.process(app);
    const StartOptions options = parser.options();

    std::optional<std::filesystem::path> home;
    if (options.home) {
        home = std::filesystem::path(options.home->toStdString());
    }
    const std::filesystem::path folder = resolveProgramFolder(
        programFolderInputs(QApplication::applicationDirPath().toStdString(), home));

    try {
        // Made first and so gone last: a second signal while the objects are destroyed (Ctrl+C
        // twice, `timeout` signalling the whole process group) must not end the close halfway.
        const QuitOnSignal quitOnSignal;
        Application zonedeck(options, folder);
        return zonedeck.exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zonedeck: %s\n", e.what());
        return 1;
    }
}

} // namespace zd
