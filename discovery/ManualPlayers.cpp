/*
 * Checks the form of player addresses typed by the user, and reads, adds and removes them in the
 * [Players] section of a settings file. Each call opens the file through IniFile anew. Before
 * writing, add and remove make sure that an existing file can be read, so a write never replaces
 * it with a file holding only this section. Refusals and write errors come back as a
 * ManualPlayerChange with a Dutch message rather than as exceptions.
 */
#include "discovery/ManualPlayers.h"

#include "discovery/SsdpProtocol.h"
#include "platform/ini/IniFile.h"
#include "platform/net/HostName.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace zd {

namespace {

// Only space, tab, CR and LF are stripped, and only at both ends; blanks inside stay for the later
// checks.
std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int firstOctet(std::string_view ip) {
    int n = 0;
    for (const char c : ip.substr(0, ip.find('.'))) {
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// A file that exists but cannot be read would be replaced by one holding only our section.
bool readableOrMissing(const std::filesystem::path& file) {
    // A missing file counts as fine, but an error while finding out whether the file exists does
    // not.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return !ec;
    }
    // An existing path must be a regular file that an ifstream can open.
    return std::filesystem::is_regular_file(file, ec) && std::ifstream(file).good();
}

ManualPlayerChange refused(std::string message) {
    ManualPlayerChange c;
    c.message = std::move(message);
    return c;
}

std::string unreadable(const std::filesystem::path& file) {
    return inQuotes(file.filename().string()) + " kan niet gelezen worden; er is niets bewaard.";
}

std::string notWritten(const std::filesystem::path& file, const std::system_error& e) {
    return inQuotes(file.filename().string()) + " kan niet bewaard worden: " + e.what();
}

} // namespace

PlayerAddressCheck checkPlayerAddress(std::string_view input) {
    PlayerAddressCheck check;
    const std::string_view text = trimmed(input);
    if (text.empty()) {
        check.message = "Geef het IP-adres of de naam van de player in.";
        return check;
    }
    // Any colon or slash is refused, which covers a scheme, a port such as ":80", and a path.
    if (text.find("://") != std::string_view::npos || text.find(':') != std::string_view::npos ||
        text.find('/') != std::string_view::npos) {
        check.message = inQuotes(text) +
                        " is geen adres van een player: geef alleen het IP-adres of de naam in, "
                        "zonder http:// en zonder poort.";
        return check;
    }
    // Text made only of digits and dots must pass as a full IPv4 address, so numeric text is never
    // judged as a host name.
    const bool numeric =
        std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; });
    if (numeric) {
        if (!isIpv4Address(text)) {
            check.message = inQuotes(text) + " is geen geldig IP-adres (zoals 192.168.1.40).";
            return check;
        }
        const int first = firstOctet(text);
        if (first == 0 || first >= 224) {
            check.message = inQuotes(text) + " kan geen adres van een player zijn.";
            return check;
        }
    } else if (!isHostName(text)) {
        check.message = inQuotes(text) +
                        " is geen geldig IP-adres of geldige naam (zoals 192.168.1.40 of "
                        "keuken.local).";
        return check;
    }
    check.ok = true;
    check.address = std::string(text);
    return check;
}

ManualPlayers::ManualPlayers(std::filesystem::path settingsFile) : file_(std::move(settingsFile)) {}

std::vector<ManualPlayer> ManualPlayers::list() const {
    const IniFile ini(file_);
    std::vector<ManualPlayer> out;
    // Invalid values are skipped silently. When an address appears under two keys (ASCII case
    // ignored), the first key is kept.
    for (const std::string& key : ini.keys(kPlayersSection)) {
        const PlayerAddressCheck check =
            checkPlayerAddress(ini.readString(kPlayersSection, key, ""));
        if (!check.ok) {
            continue;
        }
        const bool listed = std::any_of(out.begin(), out.end(), [&](const ManualPlayer& p) {
            return text::equalsIgnoringAsciiCase(p.address, check.address);
        });
        if (!listed) {
            out.push_back({key, check.address});
        }
    }
    return out;
}

std::vector<std::string> ManualPlayers::addresses() const {
    std::vector<std::string> out;
    for (ManualPlayer& p : list()) {
        out.push_back(std::move(p.address));
    }
    return out;
}

ManualPlayerChange ManualPlayers::add(std::string_view input) const {
    const PlayerAddressCheck check = checkPlayerAddress(input);
    if (!check.ok) {
        return refused(check.message);
    }
    if (!readableOrMissing(file_)) {
        return refused(unreadable(file_));
    }
    IniFile ini(file_);
    for (const std::string& key : ini.keys(kPlayersSection)) {
        if (text::equalsIgnoringAsciiCase(trimmed(ini.readString(kPlayersSection, key, "")),
                                          check.address)) {
            return refused("Player " + inQuotes(check.address) + " staat al in de lijst.");
        }
    }
    ManualPlayerChange change;
    // The lowest free number is taken, so a gap is reused. With Player1 and Player3 present, the
    // new key is Player2.
    for (int n = 1;; ++n) {
        change.key = "Player" + std::to_string(n);
        if (!ini.valueExists(kPlayersSection, change.key)) {
            break;
        }
    }
    // Only a system_error from the write becomes a refusal carrying its text; other exceptions
    // reach the caller.
    try {
        ini.writeString(kPlayersSection, change.key, check.address);
    } catch (const std::system_error& e) {
        return refused(notWritten(file_, e));
    }
    change.ok = true;
    return change;
}

ManualPlayerChange ManualPlayers::remove(std::string_view address) const {
    // The address is not run through checkPlayerAddress, so any value in the file can be removed
    // by its trimmed text.
    const std::string_view wanted = trimmed(address);
    if (!readableOrMissing(file_)) {
        return refused(unreadable(file_));
    }
    IniFile ini(file_);
    ManualPlayerChange change;
    // Every matching key is deleted, not only the first. change.key keeps the first key removed,
    // e.g. Player2 when both Player2 and Player5 held the address.
    for (const std::string& key : ini.keys(kPlayersSection)) {
        if (!text::equalsIgnoringAsciiCase(trimmed(ini.readString(kPlayersSection, key, "")),
                                           wanted)) {
            continue;
        }
        try {
            ini.deleteKey(kPlayersSection, key);
        } catch (const std::system_error& e) {
            return refused(notWritten(file_, e));
        }
        if (change.key.empty()) {
            change.key = key;
        }
        change.ok = true;
    }
    if (!change.ok) {
        return refused("Player " + inQuotes(wanted) +
                       " staat niet in de lijst van players die met de hand zijn toegevoegd.");
    }
    return change;
}

} // namespace zd
