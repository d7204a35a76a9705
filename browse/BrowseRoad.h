#pragma once

// The back step's memory: the request line behind each level of the road the user walked
// down from a source, kept as the bytes that were sent, so that a back step can send the
// previous level's request again unchanged. Qt-free; used from one thread.
//
// The road changes when a level's answer is shown, not when its request goes out: a request
// whose answer never comes (a lost connection, an error answer) leaves the road as the list
// shows it. Answers are not paired with requests; the latest request waiting for its answer
// is the one the next shown level stands for, since a newer request replaces the older one's
// answer on screen anyway.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zd {

// One level of the road: how to ask for it again.
struct RoadStep {
    std::string request;          // the line as sent, without CR LF
    bool libraryMenu = false;     // a click in this level picks a library category
    bool freshConnection = false; // the line was sent on a new connection (closed first)

    bool operator==(const RoadStep&) const = default;
};

class BrowseRoad {
public:
    // A zone was chosen (or the window went to sleep): no road, no back step, and a request
    // still waiting for its answer is forgotten.
    void clear();

    // A source button sent `step` (its top level). When its answer is shown it becomes the
    // first level of a new road.
    void sourceRequested(RoadStep step);

    // A click in the shown level sent `step`, a request for the next level down (a library
    // category or a row followed with its context). When its answer is shown the road gets
    // one level longer. A play request is no level and must not come here.
    void levelRequested(RoadStep step);

    // A level answer was put in the item list. Applies the request waiting for it; with none
    // waiting (an answer nobody asked for on this road) the road stays as it is.
    void levelShown();

    // True when a back step is possible: the level shown (or the one a back step already
    // waits for) is not the first level of the road.
    bool canGoBack() const;

    // The back step: the request of the level above the one shown (or above the one a back
    // step already waits for), to be sent again exactly as given, with the same connection
    // handling and library menu mode. When its answer is shown the road is cut back to that
    // level. Empty (nothing changes) when canGoBack() is false.
    std::optional<RoadStep> back();

    // The levels of the road as shown, first level first.
    const std::vector<RoadStep>& steps() const { return steps_; }
    std::size_t depth() const { return steps_.size(); }

private:
    enum class Waiting { Nothing, Source, Level, Back };

    std::size_t backBase() const;

    std::vector<RoadStep> steps_;
    Waiting waiting_ = Waiting::Nothing;
    RoadStep waitingStep_;         // Source and Level
    std::size_t waitingDepth_ = 0; // Back: the depth the road is cut to
};

} // namespace zd
