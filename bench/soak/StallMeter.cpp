/*
 * Measures UI-thread stalls with a precise QTimer. On each beat it compares the monotonic clock,
 * thread CPU time and run-queue wait with their values at the previous beat, and keeps the longest
 * gaps. rebase resets those baselines, which start and resume call before beats count again; while
 * paused, beat returns without moving them.
 */
#include "bench/soak/StallMeter.h"

#include "bench/soak/ProcessFigures.h"

namespace zd::soak {

StallMeter::StallMeter(int beatMs, QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(beatMs);
    connect(&timer_, &QTimer::timeout, this, [this] { beat(); });
}

void StallMeter::start() {
    rebase();
    timer_.start();
}

void StallMeter::stop() {
    timer_.stop();
}

void StallMeter::pause() {
    paused_ = true;
}

void StallMeter::resume() {
    paused_ = false;
    rebase();
}

void StallMeter::setLabel(const std::string& label) {
    label_ = label;
    // The 200-character cap bounds the string when many labels fall into one long gap. Once the
    // cap is passed, further labels are dropped from it.
    if (during_.size() < 200) {
        during_ += during_.empty() ? label : ", then " + label;
    }
}

void StallMeter::rebase() {
    lastWall_ = monotonicNs();
    lastCpu_ = threadCpuNs();
    lastWait_ = threadRunQueueWaitNs();
    during_ = label_;
}

void StallMeter::beat() {
    if (paused_) {
        return;
    }
    const std::int64_t wall = monotonicNs();
    const std::int64_t cpu = threadCpuNs();
    const std::int64_t wait = threadRunQueueWaitNs();
    Gap gap;
    gap.wallMs = static_cast<double>(wall - lastWall_) / 1e6;
    gap.cpuMs = static_cast<double>(cpu - lastCpu_) / 1e6;
    // When either reading is -1 (no scheduler statistics), the wait is taken as zero, so own time
    // equals wall time.
    const double waitMs =
        wait >= 0 && lastWait_ >= 0 ? static_cast<double>(wait - lastWait_) / 1e6 : 0.0;
    gap.ownMs = gap.wallMs - waitMs;
    gap.during = during_;
    // Counts own time, so a 60 ms gap of which 20 ms was spent waiting for a CPU gives 40 ms and
    // is not counted.
    if (gap.ownMs > 50) {
        ++over50_;
    }
    if (gap.wallMs > longestWall_.wallMs) {
        longestWall_ = gap;
    }
    if (gap.ownMs > longestOwn_.ownMs) {
        longestOwn_ = gap;
    }
    if (gap.cpuMs > longestBusy_.cpuMs) {
        longestBusy_ = gap;
    }
    lastWall_ = wall;
    lastCpu_ = cpu;
    lastWait_ = wait;
    // The next gap starts with only the current label, so the label in force now also names the
    // next gap.
    during_ = label_;
}

} // namespace zd::soak
