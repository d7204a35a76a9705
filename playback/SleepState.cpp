/*
 * Wraps a SleepCountdown in a QObject whose signals report each change. Every mutating call runs
 * through update(), which snapshots the count and the running flag, applies the change and emits
 * only for the values that differ. The label is kept apart from the countdown and set only through
 * setLabel(), which skips unchanged text.
 */
#include "playback/SleepState.h"

namespace zd {

SleepState::SleepState(QObject* parent)
    : QObject(parent), value_(QStringLiteral("300")), countdown_("300") {}

template <typename Change> void SleepState::update(Change change) {
    const int count = countdown_.SleepTimerVar();
    const bool running = countdown_.running();
    change();
    if (countdown_.SleepTimerVar() != count) {
        Q_EMIT countChanged(countdown_.SleepTimerVar());
    }
    if (countdown_.running() != running) {
        Q_EMIT runningChanged(countdown_.running());
    }
}

void SleepState::configure(const QString& SleepTimerValue) {
    value_ = SleepTimerValue;
    update([&] { countdown_ = SleepCountdown(value_.toStdString()); });
    Q_EMIT configured();
}

bool SleepState::tick() {
    SleepCountdown::Tick t;
    update([&] { t = countdown_.tick(); });
    // The tick's "SLEEP" label is held back here; asleep() shows it once the sleep step has run.
    if (!t.goToSleep) {
        setLabel(QString::fromStdString(t.label));
    }
    return t.goToSleep;
}

void SleepState::restart() {
    update([&] { countdown_.restart(); });
}

void SleepState::sleep() {
    update([&] { countdown_.sleep(); });
}

void SleepState::asleep() {
    setLabel(QStringLiteral("SLEEP"));
}

void SleepState::setLabel(const QString& label) {
    if (label_ == label) {
        return;
    }
    label_ = label;
    Q_EMIT labelChanged(label_);
}

} // namespace zd
