/*
 * Keeps the one-second QTimer in step with SleepState: the state's runningChanged starts or stops
 * the timer, and each timeout ticks the state. When tick() reports that the count ran out, the
 * sleep callback runs, the state is marked asleep and the timer stops.
 */
#include "app/SleepController.h"

#include "control/ControlClient.h"
#include "playback/SleepState.h"

#include <utility>

namespace zd {

SleepController::SleepController(SleepState& countdown, std::function<void()> goToSleep,
                                 QObject* parent)
    : QObject(parent), countdown_(countdown), goToSleep_(std::move(goToSleep)) {
    timer_.setObjectName(QStringLiteral("SleepTimer"));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &SleepController::SleepTimerTimer);
    // Enabling a running timer does not restart its second.
    connect(&countdown_, &SleepState::runningChanged, this, [this](bool running) {
        if (running) {
            enableTimer(timer_);
        } else {
            timer_.stop();
        }
    });
    // runningChanged only reports later changes, so a countdown that is already running when the
    // controller is built gets its timer here.
    if (countdown_.running()) {
        timer_.start();
    }
}

void SleepController::SleepTimerTimer() {
    // Most ticks only count down; tick() returns true only when the count runs out.
    if (!countdown_.tick()) {
        return;
    }
    // goToSleep_ may be empty, and then only the countdown's own state changes.
    if (goToSleep_) {
        goToSleep_();
    }
    countdown_.asleep();
    timer_.stop();
}

void SleepController::RestartSleepTimer() {
    countdown_.restart();
    enableTimer(timer_);
}

void SleepController::sleep() {
    countdown_.sleep();
    timer_.stop();
}

} // namespace zd
