#pragma once

// How long the UI thread went without running its event loop: a heartbeat timer beats every
// few milliseconds, and the gap between two beats is the time the thread was busy elsewhere
// (a handler, an event, a blocking call). Each gap is also given without the time the thread
// spent runnable but waiting for a CPU core, so that a loaded machine does not pass for a
// slow program.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>

namespace zd::soak {

class StallMeter : public QObject {
public:
    struct Gap {
        double wallMs = 0;  // between the two beats
        double ownMs = 0;   // wall less the wait for a CPU core
        double cpuMs = 0;   // on a CPU
        std::string during; // what the thread was doing (the labels set in the gap)
    };

    explicit StallMeter(int beatMs = 5, QObject* parent = nullptr);

    void start();
    void stop();
    // The caller's own bookkeeping follows: the time until resume() is not counted.
    void pause();
    void resume();
    // What the thread does from now on, reported with a gap it falls into.
    void setLabel(const std::string& label);

    const Gap& longestWall() const { return longestWall_; }
    const Gap& longestOwn() const { return longestOwn_; }
    // The gap with the most CPU time: the longest the thread worked without a beat.
    const Gap& longestBusy() const { return longestBusy_; }
    // Gaps whose own time exceeded `ms` (counted for 50 ms).
    int ownGapsOver50() const { return over50_; }

private:
    void beat();
    void rebase();

    QTimer timer_;
    bool paused_ = false;
    std::int64_t lastWall_ = 0;
    std::int64_t lastCpu_ = 0;
    std::int64_t lastWait_ = 0;
    std::string label_;
    std::string during_;
    Gap longestWall_;
    Gap longestOwn_;
    Gap longestBusy_;
    int over50_ = 0;
};

} // namespace zd::soak
