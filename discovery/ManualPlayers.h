#pragma once

// Players set by hand: section [Players] of "mrvNuvo.ini", one address per key
// (Player1=192.168.1.40, Player2=keuken.local, ...), for players a search does not reach.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

inline constexpr std::string_view kPlayersSection = "Players";

// An address typed by the user, checked for its form only (nothing is looked up).
struct PlayerAddressCheck {
    bool ok = false;
    std::string address; // the input without surrounding blanks, when ok
    std::string message; // why not, in Dutch, for the user
};

// Accepts a dotted IPv4 address that can be a player's (not 0.x.x.x, multicast or broadcast)
// or a host name (letters, digits and hyphens in dot-separated labels of at most 63
// characters, none starting or ending with a hyphen, at most 253 characters). Anything else
// (a scheme, a port, a path, blanks inside, an incomplete address) is refused with a message.
PlayerAddressCheck checkPlayerAddress(std::string_view input);

struct ManualPlayer {
    std::string key;     // as written in the file, e.g. "Player1"
    std::string address; // IPv4 address or host name
};

// The outcome of a change to the list.
struct ManualPlayerChange {
    bool ok = false;
    std::string key;     // the key written or removed
    std::string message; // why not, in Dutch, for the user
};

// The [Players] section of one settings file. Every call reads the file anew, so changes made
// by hand in between are seen and kept.
class ManualPlayers {
public:
    explicit ManualPlayers(std::filesystem::path settingsFile);

    const std::filesystem::path& settingsFile() const { return file_; }

    // The players in file order: keys whose value passes checkPlayerAddress, each address
    // once (letter case ignored). A missing or unreadable file gives none.
    std::vector<ManualPlayer> list() const;
    std::vector<std::string> addresses() const;

    // Checks `input` and, when it is not listed yet, writes it under the first free key
    // Player1, Player2, ... at the end of [Players] (created when missing). The file is
    // replaced atomically; other sections, keys, comments and line ends stay as they were.
    // On refusal or a failed write nothing is changed on disk.
    ManualPlayerChange add(std::string_view input) const;

    // Removes every key of [Players] holding `address` (letter case and surrounding blanks
    // ignored), written as add() writes.
    ManualPlayerChange remove(std::string_view address) const;

private:
    std::filesystem::path file_;
};

} // namespace zd
