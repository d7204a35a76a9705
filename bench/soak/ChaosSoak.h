#pragma once

// The chaos soak: the whole program, built as `zonedeck --demo` builds it, driven offscreen
// through its window for many user actions while the simulated players and the icon host
// misbehave underneath at random. The run is drawn from one seed: the same seed gives the
// same actions, pauses and fault switches in the same order (what the program makes of them
// still depends on timing).
//
// The window is driven only as a user drives it: clicks on its widgets under their names (a
// click lands on whatever covers the point, the waiting overlay included), drags of the volume
// bar, resizes, and the countdown's tick through the window's SleepTimerTimer slot. Between
// actions the event loop runs for a short random time; nothing is called from inside the
// program's handlers.

#include "bench/soak/StallMeter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zd::soak {

struct SoakOptions {
    int actions = 20000;
    std::uint64_t seed = 1;
    // Actions before the first figures are taken; -1: a tenth of `actions`, 100 to 500.
    int warmupActions = -1;
    // Called now and then with a line of progress.
    std::function<void(const std::string&)> progress;
};

struct SoakReport {
    std::uint64_t seed = 0;
    int actions = 0;
    int warmupActions = 0;
    double seconds = 0;

    std::map<std::string, int> performed; // user actions by kind
    int redirected = 0;      // the drawn action was not possible; the next possible one was done
    int landedElsewhere = 0; // a click landed on something covering its target
    std::map<std::string, int> faultSwitches; // by knob

    int exceptionCount = 0; // exceptions that escaped an action
    std::vector<std::string> exceptions;
    int reportedErrorCount = 0; // errors the window reported to the user
    std::vector<std::string> reportedErrors;
    int qtCriticals = 0;
    int qtWarnings = 0;
    std::map<std::string, int> messages; // distinct Qt messages (the first few)

    // Resident memory after warm-up and at the end, with the window asleep at its first size
    // and the allocator's free memory handed back; before that hand-back; the heap in use.
    long rssStartKiB = -1;
    long rssEndKiB = -1;
    long rssUntrimmedKiB[2] = {-1, -1};
    long heapInUseKiB[2] = {-1, -1};
    int fdStart = -1;
    int fdEnd = -1;
    std::vector<std::string> fdStartTargets; // what each descriptor is open on
    std::vector<std::string> fdEndTargets;
    std::vector<std::string> fdStartDetail; // sockets with their addresses
    std::vector<std::string> fdEndDetail;

    StallMeter::Gap longestWall;
    StallMeter::Gap longestOwn;
    StallMeter::Gap longestBusy;
    int ownGapsOver50 = 0;

    long linesChecked = 0;
    long linesBad = 0;                 // not a catalogue form, or not ended by CR LF
    std::vector<std::string> badLines; // the first few, with player and connection
    std::map<std::string, long> linesByForm;
    // Context requests with an empty member id: a known fault of the program, counted apart
    // (tests/player/SoakFindingsTest.cpp) so that the soak still finds new ones.
    long linesEmptyMemberId = 0;

    bool roadAfter = false; // with the faults off, the user's road still works
    std::string roadAfterNote;
};

// Runs the soak. Needs a QApplication in this thread and QT_QPA_PLATFORM=offscreen (or a
// display). Throws std::runtime_error when the program or its demo house cannot start.
SoakReport runChaosSoak(const SoakOptions& options);

// What the soak is doing now ("action 123 of 2000: item click"), for a crash report. Safe to
// read from a signal handler.
const char* currentActivity();

} // namespace zd::soak
