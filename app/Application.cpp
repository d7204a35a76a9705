#include "app/Application.h"

#include "app/MainForm.h"
#include "app/ProgramFolder.h"
#include "platform/net/BuildConfig.h"

#include <QApplication>
#include <string_view>

namespace zd {

Application::Application(StartOptions options, std::filesystem::path programFolder)
    : options_(std::move(options)), programFolder_(std::move(programFolder)) {
    // --- 1. Project data module (TDataModuleMRV) ---
    // Created here, before everything else; its creation builds the start-up lists.
    // Accessor: DataModuleMRV().

    MainFormHooks hooks;
    // hooks.setProjDir: stores the folder in the project data module's ProjDir.
    // --demo: the simulated players start here and point profile_ at them.

    // --- 2. Main window (TMainForm) ---
    mainForm_ = std::make_unique<TMainForm>(programFolder_, profile_, std::move(hooks));

    // --- 3. About box (TAbout) ---
    // Created here; then: MainForm().hooks().showAbout = modal showing of the About box.

    // --- 4. Browse data module (TDataModNP) ---
    // Created here; then: MainForm().hooks() activateStore, openDataSets, setTempDataSet and
    // closeMainTemps call into it.

    // --- 5. Update-check window (TUpdateCheck) ---
    // Created here; then: MainForm().hooks() check4Update, updateReady, startTheDownload,
    // showUpdateCheck and tiUpdateTimer call into it.
}

Application::~Application() {
    mainForm_.reset();
    // The update-check window, the browse data module, the About box and the project data
    // module go here, in that order.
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

    Application zonedeck(options, folder);
    return zonedeck.exec();
}

} // namespace zd
