#pragma once

// The inactivity countdown: seconds left until the program puts itself to sleep.

#include <string>
#include <string_view>

namespace zd {

class SleepCountdown {
public:
    // Seconds a countdown starts from: SleepTimerValue read as a whole number, 120 when it
    // is not one.
    static int startValue(std::string_view SleepTimerValue);

    // Counting from the configured value, running (the timer is enabled from start).
    explicit SleepCountdown(std::string SleepTimerValue);

    struct Tick {
        std::string label;      // what lblSleepTimer shows after the tick
        bool goToSleep = false; // run the sleep step (GoToSleep) now
    };

    // One SleepTimer tick: one second less. When the count drops below 1 the countdown is
    // reloaded and stops, the label reads "SLEEP" and the sleep step is due.
    Tick tick();

    // RestartSleepTimer: back to the full value, running.
    void restart();

    // The countdown's part of the sleep step: reloaded, stopped.
    void sleep();

    int SleepTimerVar() const { return SleepTimerVar_; }
    bool running() const { return running_; }
    const std::string& SleepTimerValue() const { return SleepTimerValue_; }

private:
    std::string SleepTimerValue_;
    int SleepTimerVar_;
    bool running_ = true;
};

} // namespace zd
