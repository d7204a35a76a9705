#include "playback/SleepCountdown.h"

#include "control/MarkerCut.h"

#include <limits>
#include <utility>

namespace zd {

int SleepCountdown::startValue(std::string_view SleepTimerValue) {
    return marker::wholeNumberOr(SleepTimerValue, 120);
}

SleepCountdown::SleepCountdown(std::string SleepTimerValue)
    : SleepTimerValue_(std::move(SleepTimerValue)), SleepTimerVar_(startValue(SleepTimerValue_)) {}

SleepCountdown::Tick SleepCountdown::tick() {
    // A value at the bottom of the int range cannot go lower; it is below 1 all the same.
    if (SleepTimerVar_ > std::numeric_limits<int>::min()) {
        --SleepTimerVar_;
    }
    if (SleepTimerVar_ >= 1) {
        return {std::to_string(SleepTimerVar_), false};
    }
    sleep();
    return {"SLEEP", true};
}

void SleepCountdown::restart() {
    SleepTimerVar_ = startValue(SleepTimerValue_);
    running_ = true;
}

void SleepCountdown::sleep() {
    SleepTimerVar_ = startValue(SleepTimerValue_);
    running_ = false;
}

} // namespace zd
