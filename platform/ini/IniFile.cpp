/*
 * Reads and edits INI text while keeping its layout. Every input line is stored as a Line with its
 * raw text, and recognized lines also carry a kind, name and value. Lookups scan the lines, ignore
 * ASCII case in section and key names, and take the first match. Writes change or insert Lines and
 * save at once, rebuilding the file from the raw texts with the original line ending and byte
 * order mark. A file built by fromText has no path and is never saved.
 */
#include "platform/ini/IniFile.h"

#include "platform/fs/AtomicFile.h"

#include <algorithm>
#include <charconv>

namespace zd {
namespace {

// The UTF-8 byte order mark, remembered so text() can write it back.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
    // Newlines are not trimmed here, because parse has already split on them.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; };
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string_view unquote(std::string_view v) {
    // Only a matching pair at both ends is removed: "\"a\"" gives a, while "'a\"" stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// A line break inside a value would start a new line of the file.
std::string singleLine(std::string_view v) {
    std::string out(v);
    std::replace_if(out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

} // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
    std::error_code ec;
    // A missing path, or one that is not a regular file, gives an empty file that its first write
    // creates.
    if (!std::filesystem::is_regular_file(path_, ec)) {
        return;
    }
    try {
        parse(readWholeFile(path_));
    } catch (const std::system_error&) {
        // An unreadable file reads as an empty one: every read gives its default.
        lines_.clear();
    }
}

// The delegated constructor parses first; fileSystem_ only affects save().
IniFile::IniFile(std::filesystem::path path, FileSystem& fileSystem) : IniFile(std::move(path)) {
    fileSystem_ = &fileSystem;
}

IniFile IniFile::fromText(std::string_view text) {
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(std::string_view text) {
    if (text.starts_with(kBom)) {
        bom_ = true;
        text.remove_prefix(kBom.size());
    }
    const auto firstLf = text.find('\n');
    // The line ending is taken from the first line alone. "a\r\nb\n" counts as CRLF, and text()
    // then writes every line with CRLF.
    crlf_ = firstLf != std::string_view::npos && firstLf > 0 && text[firstLf - 1] == '\r';

    while (!text.empty()) {
        const auto lf = text.find('\n');
        std::string_view raw = text.substr(0, lf);
        // The last line needs no newline: "a\nb" and "a\nb\n" both give two lines.
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        if (raw.ends_with('\r')) {
            raw.remove_suffix(1);
        }

        Line line;
        line.raw = std::string(raw);
        const auto body = trim(raw);
        if (body.starts_with('[')) {
            // A '[' without ']' keeps the line's default kind. Text after ']' is ignored, so "[
            // Main ] x" names section Main.
            const auto close = body.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::Section;
                line.name = std::string(trim(body.substr(1, close - 1)));
            }
        } else if (!body.empty() && body.front() != ';' && body.front() != '#') {
            const auto eq = body.find('=');
            // eq > 0 rejects a line that starts with '=', because its key would be empty.
            if (eq != std::string_view::npos && eq > 0) {
                line.kind = Line::Kind::Entry;
                line.name = std::string(trim(body.substr(0, eq)));
                line.value = std::string(unquote(trim(body.substr(eq + 1))));
            }
        }
        lines_.push_back(std::move(line));
    }
}

std::optional<std::size_t> IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::Section && equalsNoCase(lines_[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

std::size_t IniFile::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    // Returns the next header's index or lines_.size(), so the section's lines are the range from
    // header+1 up to that value.
    while (i < lines_.size() && lines_[i].kind != Line::Kind::Section) {
        ++i;
    }
    return i;
}

std::optional<std::size_t> IniFile::findEntry(std::string_view section,
                                              std::string_view key) const {
    // Only the first section of that name is searched; a later section with the same name is
    // invisible to lookups.
    const auto header = findSection(section);
    if (!header) {
        return std::nullopt;
    }
    const auto end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::Entry && equalsNoCase(lines_[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    const auto entry = findEntry(section, key);
    return entry ? lines_[*entry].value : std::string(def);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const {
    const auto entry = findEntry(section, key);
    if (!entry) {
        return def;
    }
    std::string_view v = lines_[*entry].value;
    // from_chars rejects a leading '+', so it is dropped here, and "+-5" is refused rather than
    // read as -5.
    if (v.starts_with('+')) {
        v.remove_prefix(1);
        if (v.starts_with('-')) {
            return def;
        }
    }
    int result = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), result);
    // Trailing text ("12abc"), a number outside int and an empty value all give def.
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size()) {
        return def;
    }
    return result;
}

bool IniFile::sectionExists(std::string_view section) const {
    return findSection(section).has_value();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return findEntry(section, key).has_value();
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // A header is kept only when it is the first of its name, so duplicates in any letter case
        // appear once, with the first spelling.
        if (lines_[i].kind == Line::Kind::Section && findSection(lines_[i].name) == i) {
            out.push_back(lines_[i].name);
        }
    }
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    const auto header = findSection(section);
    if (!header) {
        return out;
    }
    const auto end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        // Likewise, only the first of duplicate keys is listed.
        if (lines_[i].kind == Line::Kind::Entry && findEntry(section, lines_[i].name) == i) {
            out.push_back(lines_[i].name);
        }
    }
    return out;
}

void IniFile::writeString(std::string_view section, std::string_view key,
                          std::string_view value) {
    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.value = singleLine(value);

    if (const auto existing = findEntry(section, key)) {
        // The key's stored spelling is kept. raw is rebuilt, so quotes, spacing and any other text
        // of the old line are lost.
        entry.name = lines_[*existing].name;
        entry.raw = entry.name + "=" + entry.value;
        lines_[*existing] = std::move(entry);
    } else if (const auto header = findSection(section)) {
        // After the section's last non-blank line, so the blank line before the next
        // section stays where it was.
        std::size_t at = sectionEnd(*header);
        // Example: [A] at 0, "a=1" at 1, a blank line at 2 and [B] at 3. sectionEnd gives 3, the
        // blank line steps it back to 2, and the new entry lands at 2 with the blank still before
        // [B].
        while (at > *header + 1 && trim(lines_[at - 1].raw).empty()) {
            --at;
        }
        entry.name = std::string(key);
        entry.raw = entry.name + "=" + entry.value;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    } else {
        // A blank line separates the new section from non-blank text before it.
        if (!lines_.empty() && !trim(lines_.back().raw).empty()) {
            lines_.push_back(Line{});
        }
        Line head;
        head.kind = Line::Kind::Section;
        head.name = std::string(section);
        head.raw = "[" + head.name + "]";
        lines_.push_back(std::move(head));
        entry.name = std::string(key);
        entry.raw = entry.name + "=" + entry.value;
        lines_.push_back(std::move(entry));
    }
    // Every write saves the whole file at once.
    save();
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

bool IniFile::deleteKey(std::string_view section, std::string_view key) {
    const auto header = findSection(section);
    if (!header) {
        return false;
    }
    bool found = false;
    // Walks backward so an erase does not shift lines not yet visited. Every copy of the key
    // within the first matching section is removed.
    for (std::size_t i = sectionEnd(*header); i > *header + 1; --i) {
        const Line& line = lines_[i - 1];
        if (line.kind == Line::Kind::Entry && equalsNoCase(line.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i - 1));
            found = true;
        }
    }
    if (found) {
        save();
    }
    return found;
}

std::string IniFile::text() const {
    std::string out;
    if (bom_) {
        out += kBom;
    }
    // Every line, the last included, is followed by the line ending.
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    for (const auto& line : lines_) {
        out += line.raw;
        out += eol;
    }
    return out;
}

void IniFile::save() const {
    // Files from fromText have no path, so their edits stay in memory.
    if (path_.empty()) {
        return;
    }
    // Passes the file system given to the constructor, else currentFileSystem().
    writeFileAtomically(path_, text(), fileSystem_ ? *fileSystem_ : currentFileSystem());
}

} // namespace zd
