#include "browse/BrowseRoad.h"

#include <utility>

namespace zd {

void BrowseRoad::clear() {
    steps_.clear();
    waiting_ = Waiting::Nothing;
    waitingStep_ = {};
    waitingDepth_ = 0;
}

void BrowseRoad::sourceRequested(RoadStep step) {
    waiting_ = Waiting::Source;
    waitingStep_ = std::move(step);
}

void BrowseRoad::levelRequested(RoadStep step) {
    waiting_ = Waiting::Level;
    waitingStep_ = std::move(step);
}

void BrowseRoad::levelShown() {
    switch (waiting_) {
    case Waiting::Nothing:
        return;
    case Waiting::Source:
        steps_.clear();
        steps_.push_back(std::move(waitingStep_));
        break;
    case Waiting::Level:
        // A level below a source needs a road to stand on; without one (the road was cleared
        // while the request was out) there is nothing to go back to.
        if (!steps_.empty()) {
            steps_.push_back(std::move(waitingStep_));
        }
        break;
    case Waiting::Back:
        if (waitingDepth_ < steps_.size()) {
            steps_.resize(waitingDepth_);
        }
        break;
    }
    waiting_ = Waiting::Nothing;
    waitingStep_ = {};
}

// The depth a back step starts from: the level a pending back step waits for, else the
// level shown.
std::size_t BrowseRoad::backBase() const {
    return waiting_ == Waiting::Back ? waitingDepth_ : steps_.size();
}

bool BrowseRoad::canGoBack() const {
    return backBase() >= 2;
}

std::optional<RoadStep> BrowseRoad::back() {
    if (!canGoBack()) {
        return std::nullopt;
    }
    const std::size_t target = backBase() - 1;
    waiting_ = Waiting::Back;
    waitingStep_ = {};
    waitingDepth_ = target;
    return steps_[target - 1];
}

} // namespace zd
