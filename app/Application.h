#pragma once

#include "app/StartOptions.h"
#include "platform/net/NetworkProfile.h"

#include <filesystem>
#include <memory>

class TAbout;
class TMainForm;
class TUpdateCheck;

namespace zd {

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
    Application(StartOptions options, std::filesystem::path programFolder);
    // Destroys the main window first (its destruction step still uses the store and the
    // listener), then the others in reverse order of creation.
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const StartOptions& options() const { return options_; }
    const std::filesystem::path& programFolder() const { return programFolder_; }
    const NetworkProfile& profile() const { return profile_; }

    TMainForm& MainForm() { return *mainForm_; }
    TAbout& About() { return *about_; }
    TUpdateCheck& UpdateCheck() { return *updateCheck_; }

    // Shows the main window and runs the event loop until it closes; the loop's exit code.
    int exec();

private:
    // The update area shows the check's verdict from the first tiUpdate tick on.
    void showUpdateState();

    StartOptions options_;
    std::filesystem::path programFolder_;
    NetworkProfile profile_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TAbout> about_;
    std::unique_ptr<TUpdateCheck> updateCheck_;
    bool updateAreaShown_ = false;
};

// The program's entry: the UI toolkit, the command line, the program folder, the application
// objects and the event loop. Returns the process exit code.
int runZonedeck(int argc, char** argv);

} // namespace zd
