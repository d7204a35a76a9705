#pragma once

// The inactivity countdown: drives SleepTimer (the one owner of that timer) from the
// countdown state and runs the sleep step when the count runs out.

#include <QObject>
#include <QTimer>
#include <functional>

namespace zd {

class SleepState;

class SleepController : public QObject {
    Q_OBJECT
public:
    // `countdown` must outlive the controller. `goToSleep` is the sleep step (GoToSleep),
    // run when the count runs out; it gets the countdown's own part done by sleep().
    SleepController(SleepState& countdown, std::function<void()> goToSleep,
                    QObject* parent = nullptr);

    // SleepTimer: 1000 ms, runs while the countdown does.
    QTimer& SleepTimer() { return timer_; }

    // One second of the countdown; at its end the sleep step and "SLEEP".
    void SleepTimerTimer();
    // Back to the full count, running. Called after each user action on the player.
    void RestartSleepTimer();
    // The countdown's part of the sleep step: reloaded and stopped.
    void sleep();

private:
    SleepState& countdown_;
    std::function<void()> goToSleep_;
    QTimer timer_;
};

} // namespace zd
