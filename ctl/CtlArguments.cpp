/*
 * Reads the zonedeck-ctl command line into an Arguments value, or into an error message, without
 * touching anything outside. parseArguments first sorts each argument into option or word,
 * applying options as it meets them, then reads the words as zone, command and the command's own
 * arguments, handing levels to volumeChange and paths to splitPath. kVerbs maps command words to
 * verbs both ways: the parser looks up the typed word, verbName the verb. applyVolume, joinPath
 * and usageText serve the caller afterwards.
 */
#include "ctl/CtlArguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace zd::ctl {

namespace {

// Ten minutes, the upper end of --wait.
constexpr int kMaxWaitMs = 600'000;

struct VerbWord {
    std::string_view word;
    Verb verb;
};
// Help and Version have no word here, so verbName names them itself; the Zones entry serves
// verbName, while the parser refuses it after a zone.
constexpr std::array<VerbWord, 10> kVerbs{{
    {"now", Verb::Now},
    {"play", Verb::Play},
    {"pause", Verb::Pause},
    {"stop", Verb::Stop},
    {"mute", Verb::Mute},
    {"unmute", Verb::Unmute},
    {"volume", Verb::Volume},
    {"browse", Verb::Browse},
    {"play-item", Verb::PlayItem},
    {"zones", Verb::Zones},
}};

std::optional<int> percent(std::string_view digits) {
    // At most three digits, so from_chars cannot overflow; it takes no sign, so "-5" fails, while
    // "007" reads as 7.
    if (digits.empty() || digits.size() > 3) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 100) {
        return std::nullopt;
    }
    return value;
}

std::optional<VolumeChange> volumeChange(std::string_view text) {
    VolumeChange change;
    // Only one sign is taken: "+5" is Up 5, "5" is Set 5, and "+" alone or "++5" fails in percent.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        change.kind = text.front() == '+' ? VolumeChange::Kind::Up : VolumeChange::Kind::Down;
        text.remove_prefix(1);
    }
    const auto amount = percent(text);
    if (!amount) {
        return std::nullopt;
    }
    change.amount = *amount;
    return change;
}

// Seconds with an optional fraction ("2", "0.5"), as milliseconds.
std::optional<int> waitMilliseconds(std::string_view text) {
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // Refused: an empty text, more than three whole digits, and a dot with no digits after it
    // ("2."); ".25" is accepted as 250 ms.
    if ((whole.empty() && fraction.empty()) || whole.size() > 3 ||
        (dot != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    const auto digitsOnly = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digitsOnly(whole) || !digitsOnly(fraction)) {
        return std::nullopt;
    }
    int ms = 0;
    for (const char c : whole) {
        ms = ms * 10 + (c - '0');
    }
    ms *= 1000;
    int scale = 100;
    // Only three fraction digits count; the rest are checked as digits but dropped: "0.5" gives
    // 500, "1.2345" gives 1234.
    for (std::size_t i = 0; i < fraction.size() && i < 3; ++i, scale /= 10) {
        ms += (fraction[i] - '0') * scale;
    }
    // At most 999 seconds reach this point, so the sum fits in int; "600" passes, "600.001" does
    // not.
    if (ms > kMaxWaitMs) {
        return std::nullopt;
    }
    return ms;
}

ParseResult fail(std::string why) {
    return {std::nullopt, std::move(why)};
}

} // namespace

int applyVolume(const VolumeChange& change, int current) {
    // A level outside the range counts as its nearest end, as the volume slider shows it.
    long level = std::clamp(current, 0, 100);
    switch (change.kind) {
    case VolumeChange::Kind::Set:
        level = change.amount;
        break;
    case VolumeChange::Kind::Up:
        level += change.amount;
        break;
    case VolumeChange::Kind::Down:
        level -= change.amount;
        break;
    }
    // With current 95 and Up 10 the sum 105 is kept to 100; with current -3 and Down 5 the level 0
    // - 5 becomes 0.
    return static_cast<int>(std::clamp(level, 0L, 100L));
}

std::optional<std::vector<std::string>> splitPath(std::string_view path) {
    std::vector<std::string> titles;
    std::string title;
    bool escaped = false;
    for (const char c : path) {
        if (escaped) {
            // Only "\/" and "\\" are escapes; any other escaped character keeps its backslash, so
            // "a\b" stays a\b.
            if (c != '/' && c != '\\') {
                title += '\\';
            }
            title += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '/') {
            titles.push_back(std::move(title));
            title.clear();
        } else {
            title += c;
        }
    }
    if (escaped) {
        title += '\\';
    }
    titles.push_back(std::move(title));
    // One empty title at each end is dropped: "/A/" gives A, and "/" gives ["", ""], then [""],
    // then the empty list of the top level.
    if (titles.size() > 1 && titles.front().empty()) {
        titles.erase(titles.begin());
    }
    if (titles.size() > 1 && titles.back().empty()) {
        titles.pop_back();
    }
    if (titles.size() == 1 && titles.front().empty()) {
        return std::vector<std::string>{};
    }
    // An empty title left inside, as in "A//B", makes the whole path unusable.
    if (std::any_of(titles.begin(), titles.end(), [](const std::string& t) { return t.empty(); })) {
        return std::nullopt;
    }
    return titles;
}

std::string joinPath(const std::vector<std::string>& path, std::size_t count) {
    std::string text;
    // count may exceed the path; joinPath(path, 2) writes the first two titles, escaped so that
    // splitPath reads them back.
    for (std::size_t i = 0; i < count && i < path.size(); ++i) {
        if (i > 0) {
            text += '/';
        }
        for (const char c : path[i]) {
            if (c == '/' || c == '\\') {
                text += '\\';
            }
            text += c;
        }
    }
    return text;
}

std::string_view verbName(Verb verb) {
    for (const VerbWord& v : kVerbs) {
        if (v.verb == verb) {
            return v.word;
        }
    }
    return verb == Verb::Help ? "--help" : "--version";
}

ParseResult parseArguments(const std::vector<std::string>& args) {
    Arguments a;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only "-h" and arguments starting with "--" are options, so "-5" reaches the words; after
        // "--" every argument is a word.
        const bool option = !optionsEnded && (arg == "-h" || arg.rfind("--", 0) == 0);
        if (!option) {
            words.push_back(arg);
            continue;
        }
        // Help and version end the reading at once, so later arguments are never checked, though
        // an earlier bad option has already failed.
        if (arg == "-h" || arg == "--help") {
            a.verb = Verb::Help;
            return {a, {}};
        }
        if (arg == "--version") {
            a.verb = Verb::Version;
            return {a, {}};
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--json=1" keeps a value and so matches neither flag, ending as an unknown option.
        const auto eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        std::optional<std::string> value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        }
        // Without "=", the value is the next argument whatever it looks like, and ++i makes the
        // loop skip it: "--home --json" sets the folder to "--json".
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value) {
                return value;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
        if (name == "--json" && !value) {
            a.json = true;
        } else if (name == "--demo" && !value) {
            a.demo = true;
        } else if (name == "--home") {
            const auto dir = takeValue();
            if (!dir || dir->empty()) {
                return fail("--home needs a folder");
            }
            a.home = *dir;
        } else if (name == "--wait") {
            const auto seconds = takeValue();
            const auto ms = seconds ? waitMilliseconds(*seconds) : std::nullopt;
            if (!ms) {
                return fail("--wait needs a number of seconds from 0 to 600");
            }
            a.waitMs = *ms;
        } else {
            return fail("unknown option: " + arg);
        }
    }

    if (words.empty()) {
        return fail("no command given");
    }
    // "zones" alone lists players; followed by more words it is read as a zone name.
    if (words.size() == 1 && words.front() == "zones") {
        a.verb = Verb::Zones;
        return {a, {}};
    }
    if (words.size() < 2) {
        return fail("no command for the zone \"" + words.front() + "\"");
    }
    a.zone = words[0];
    if (a.zone.empty()) {
        return fail("the zone is empty");
    }
    const std::string& command = words[1];
    const auto found = std::find_if(kVerbs.begin(), kVerbs.end(),
                                    [&](const VerbWord& v) { return v.word == command; });
    // zones after a zone is refused, as is any word not in kVerbs.
    if (found == kVerbs.end() || found->verb == Verb::Zones) {
        return fail("unknown command: " + command);
    }
    a.verb = found->verb;
    const std::vector<std::string> rest(words.begin() + 2, words.end());
    switch (a.verb) {
    case Verb::Volume: {
        if (rest.size() != 1) {
            return fail("volume needs one level: N, +N or -N (0 to 100)");
        }
        const auto change = volumeChange(rest.front());
        if (!change) {
            return fail("volume needs one level: N, +N or -N (0 to 100), not \"" + rest.front() +
                        "\"");
        }
        a.volume = *change;
        break;
    }
    case Verb::Browse:
    case Verb::PlayItem: {
        const bool play = a.verb == Verb::PlayItem;
        // browse with no PATH browses the top level; play-item needs one, and a PATH such as "/"
        // that splits into no titles is refused below.
        if (rest.size() > 1 || (play && rest.empty())) {
            return fail(play ? "play-item needs one PATH" : "browse takes at most one PATH");
        }
        if (!rest.empty()) {
            auto path = splitPath(rest.front());
            if (!path) {
                return fail("the path \"" + rest.front() + "\" has an empty title");
            }
            a.path = std::move(*path);
        }
        if (play && a.path.empty()) {
            return fail("play-item needs one PATH");
        }
        break;
    }
    default:
        if (!rest.empty()) {
            return fail(std::string(command) + " takes no further argument, not \"" + rest.front() +
                        "\"");
        }
        break;
    }
    return {a, {}};
}

std::string usageText() {
    return R"(Usage: zonedeck-ctl [OPTIONS] zones
       zonedeck-ctl [OPTIONS] ZONE now
       zonedeck-ctl [OPTIONS] ZONE play|pause|stop|mute|unmute
       zonedeck-ctl [OPTIONS] ZONE volume N|+N|-N
       zonedeck-ctl [OPTIONS] ZONE browse [PATH]
       zonedeck-ctl [OPTIONS] ZONE play-item PATH

Operate the Nuvo players of the house from scripts.

ZONE is a player's friendly name (letter case ignored) or its IPv4 address; an address
needs no search. PATH is entry titles separated by "/", walked from the top level, for
example "Library/Artists/Celine Aubert"; write "\/" for a "/" inside a title.

Options:
  --json          print the result (or the error) as one JSON object
  --wait SECONDS  how long a search listens for players (default 2)
  --home DIR      the program folder (default: the folder of the executable)
  --demo          run against the three simulated players of the demo house
  -h, --help      print this help
  --version       print the version

Exit status: 0 done, 1 the player was not found, refused or did not answer in
time, 2 wrong arguments.
)";
}

} // namespace zd::ctl
