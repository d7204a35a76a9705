#pragma once

#include "app/StartOptions.h"
#include "platform/net/NetworkProfile.h"

#include <filesystem>
#include <memory>

class QWidget;
class TAbout;
class TDataModNP;
class TMainForm;
class TUpdateCheck;

namespace zd {

class MprisService;
class PlayerController;
struct PlayerStates;
class WindowMemory;

namespace project {
class TDataModuleMRV;
}
namespace sim {
class DemoHouse;
}

// The application objects of one run, created once each in their fixed order:
//   1. the project data module (DataModuleMRV)
//   2. the main window (MainForm)
//   3. the About box (About)
//   4. the browse data module (DataModNP)
//   5. the update-check window (UpdateCheck)
// Each object's creation step has run before the next object is made, so the main window's
// creation sees the project data module and none of the later three. Each is reachable
// through its accessor; the objects reach each other through what this class hands them.
class Application {
public:
    // Creates the objects. Needs a QApplication. `programFolder` holds every file of the run.
    // `profile` gives every address the program talks to; [Servers] of "mrvNuvo.ini" in
    // `programFolder` replaces its two servers (platform/net/ServerSettings.h), a value of
    // the wrong form with a warning on standard error; with --demo the simulated players
    // (started here, on a thread of their own) and their web server replace the player
    // addresses, the vendor's icon server and the maker's web server.
    Application(StartOptions options, std::filesystem::path programFolder,
                NetworkProfile profile = {});
    // Destroys the main window first (its destruction step still uses the store and the
    // listener), then the others in reverse order of creation.
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const StartOptions& options() const { return options_; }
    const std::filesystem::path& programFolder() const { return programFolder_; }
    const NetworkProfile& profile() const { return profile_; }

    project::TDataModuleMRV& DataModuleMRV() { return *dataModuleMRV_; }
    TMainForm& MainForm() { return *mainForm_; }
    TAbout& About() { return *about_; }
    TDataModNP& DataModNP() { return *dataModNP_; }
    TUpdateCheck& UpdateCheck() { return *updateCheck_; }
    // The player controller behind the main window's handlers, and the state objects the
    // window shows (also for other front ends).
    PlayerController& Player() { return *player_; }
    PlayerStates& States() { return *states_; }
    // The window's place and the last zone, remembered across runs ("Window.ini").
    WindowMemory& Memory() { return *memory_; }
    // The player on the desktop's session bus (MPRIS); it is off the bus when there is none.
    MprisService& Mpris() { return *mpris_; }
    // The simulated players of --demo; nullptr without --demo.
    sim::DemoHouse* demoHouse() { return demo_.get(); }

    // Shows the main window and runs the event loop until it closes; the loop's exit code.
    int exec();

private:
    // --demo: the simulated players on a thread of their own, and the profile pointed at them.
    // Throws std::runtime_error when they cannot start.
    void startDemo();
    // The update area shows the check's verdict from the first tiUpdate tick on.
    void showUpdateState();
    // Media keys and the desktop's media controls; without a session bus one log line.
    void startMpris();
    void raiseMainForm();

    StartOptions options_;
    std::filesystem::path programFolder_;
    NetworkProfile profile_;
    // Declared so that, should construction fail part-way, the main window still goes first:
    // its destruction step calls into the player controller and the browse data module.
    std::unique_ptr<sim::DemoHouse> demo_;
    std::unique_ptr<PlayerStates> states_;
    std::unique_ptr<project::TDataModuleMRV> dataModuleMRV_;
    std::unique_ptr<TDataModNP> dataModNP_;
    std::unique_ptr<PlayerController> player_;
    std::unique_ptr<TAbout> about_;
    std::unique_ptr<TUpdateCheck> updateCheck_;
    std::unique_ptr<TMainForm> mainForm_;
    // Both use the main window and the player controller: gone before either.
    std::unique_ptr<WindowMemory> memory_;
    std::unique_ptr<MprisService> mpris_;
    bool updateAreaShown_ = false;
};

// Places `dialog` so that its centre is the centre of `window` (the About box and the
// update-check window open over the main window).
void centreOn(QWidget& dialog, const QWidget& window);

// The program's entry: the UI toolkit, the command line, the program folder, the application
// objects and the event loop. Returns the process exit code.
int runZonedeck(int argc, char** argv);

} // namespace zd
