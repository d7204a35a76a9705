#pragma once

// The command line of zonedeck-ctl, read without side effects. Qt-free, so that it can be
// fuzzed: every argument is outside input.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd::ctl {

enum class Verb {
    Zones,
    Now,
    Play,
    Pause,
    Stop,
    Mute,
    Unmute,
    Volume,
    Browse,
    PlayItem,
    Help,
    Version,
};

// "N", "+N" or "-N": a level, or a step up or down from the level the player reports.
struct VolumeChange {
    enum class Kind { Set, Up, Down };
    Kind kind = Kind::Set;
    int amount = 0; // 0..100
};

// The level `change` gives from `current` (first kept to 0..100 itself), kept to 0..100.
int applyVolume(const VolumeChange& change, int current);

struct Arguments {
    Verb verb = Verb::Help;
    std::string zone;              // friendly name or IPv4 address
    std::vector<std::string> path; // browse and play-item: entry titles from the top level
    VolumeChange volume;
    bool json = false;
    bool demo = false;
    std::optional<std::string> home;
    int waitMs = 2000; // how long a search listens for answers
};

struct ParseResult {
    std::optional<Arguments> arguments; // set when the line is usable
    std::string error;                  // why not, otherwise
};

// Reads the arguments that follow the program name. Options may stand anywhere before "--";
// a word starting with a single "-" is an argument (volume -5), one starting with "--" an
// option. The first argument is "zones" (alone) or the zone, followed by the command.
ParseResult parseArguments(const std::vector<std::string>& args);

// Splits PATH into entry titles at "/". "\/" stands for a "/" inside a title and "\\" for a
// backslash; a "/" at either end is ignored. Nothing when a title between two "/" is empty.
std::optional<std::vector<std::string>> splitPath(std::string_view path);

// The path as written back: titles joined with "/" (a "/" or "\" inside a title escaped).
std::string joinPath(const std::vector<std::string>& path, std::size_t count);

// The name of a command as typed ("play-item").
std::string_view verbName(Verb verb);

std::string usageText();

} // namespace zd::ctl
