#pragma once

#include "platform/fs/FileSystem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

// A settings file of sections and keys, read and written as the Windows profile functions
// do: sections and keys match without regard to ASCII case, the first of two equal sections
// or keys wins, values are trimmed and lose one pair of enclosing quotes. Files are UTF-8;
// a byte-order mark is accepted and kept. Lines the reader does not understand (comments,
// blank lines, text without '=') are kept untouched by writes.
class IniFile {
public:
    // Reads `path` when it exists. A missing or unreadable file gives an empty, usable object
    // (every read returns its default); the first write creates the file. Writes go through
    // currentFileSystem() as it is at the time of each write.
    explicit IniFile(std::filesystem::path path);
    // The same, with writes through `fileSystem`, which must outlive this object.
    IniFile(std::filesystem::path path, FileSystem& fileSystem);

    // An object over `text` with no file behind it: writes change only memory.
    static IniFile fromText(std::string_view text);

    const std::filesystem::path& path() const { return path_; }

    // The value, or `def` when the section or key is missing. A key present with an empty
    // value gives the empty text.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;

    // The value as a decimal whole number in 32-bit range (optional sign, nothing else), or
    // `def` when missing or not such a number.
    int readInteger(std::string_view section, std::string_view key, int def) const;

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    // The section names and the keys of one section, in file order, first occurrences only.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Sets a value, creating section and key when missing, and writes the file at once by
    // replacing it atomically (temporary file, then rename). Throws std::system_error when
    // the file cannot be written, which then stays as it was; memory holds the new value
    // either way, and goes to the file with the next write that succeeds.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);

    // Removes every line of `key` in the first `section` (the section header stays) and
    // writes the file as writeString does. False, and nothing written, when there is no
    // such key. Throws std::system_error when the file cannot be written.
    bool deleteKey(std::string_view section, std::string_view key);

    // The whole text as it would be written.
    std::string text() const;

private:
    struct Line {
        std::string raw;
        enum class Kind { Other, Section, Entry } kind = Kind::Other;
        std::string name;  // section name or key, trimmed
        std::string value; // entries only: trimmed and unquoted
    };

    IniFile() = default;
    void parse(std::string_view text);
    void save() const;
    std::optional<std::size_t> findSection(std::string_view section) const;
    std::size_t sectionEnd(std::size_t header) const;
    std::optional<std::size_t> findEntry(std::string_view section, std::string_view key) const;

    std::filesystem::path path_;
    FileSystem* fileSystem_ = nullptr; // null: the current one
    std::vector<Line> lines_;
    bool bom_ = false;
    bool crlf_ = false;
};

} // namespace zd
