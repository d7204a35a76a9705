#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zd::ds {
class Field;
}

// The one output layer of the inspect commands: a report is a run of sections (one per table,
// or the list of findings), each with its columns, optionally split into groups (the rows of
// one member, one screen, one button), each group a run of rows. The same report comes out as
// aligned text for people, or as JSON or CSV for scripts.
namespace zd::projecttool {

enum class OutputFormat : std::uint8_t { Text, Json, Csv };

// One value. Numbers and booleans keep their kind so JSON can write them unquoted; a null
// (an empty field) is distinct from the empty text.
struct Cell {
    enum class Kind : std::uint8_t { Null, Text, Number, Boolean };
    Kind kind = Kind::Null;
    std::string text{}; // the value as written in text and CSV; "" for null

    static Cell null() { return {}; }
    static Cell of(std::string value) { return {Kind::Text, std::move(value)}; }
    static Cell number(long long value) { return {Kind::Number, std::to_string(value)}; }
    static Cell boolean(bool value) { return {Kind::Boolean, value ? "true" : "false"}; }
    // The current value of a table field, by its type.
    static Cell of(const ds::Field& field);
};

// `title` heads the column in text and names the value in JSON (a table's own field name);
// `id` heads the column in CSV, where the sections of one command share one header and so
// need names that mean the same in every table ("ModuleKey" for SWCModuleID, PshModuleID, ...).
struct Column {
    std::string id{};
    std::string title{};
};

struct SectionInfo {
    std::string title{}; // "cdsSWC" or "findings"
    std::string table{}; // the table the rows come from, "" when none
    std::string file{};  // the file it was read from, "" when none
    std::vector<Column> columns{};
    std::string rowWord = "rows"; // counted in the text heading: "3 rows"
    bool titled = true;           // text: a heading line with the title and the count
    bool grouped = false;         // rows come in groups with a master (beginGroup before rows)
};

// The master row a group of rows belongs to, as the table links show it. `note` says when the
// rows name a master that does not exist ("not in Members.xml").
struct GroupInfo {
    std::string heading{}; // for text: "member M1 Kitchen (group 2, address 17)"
    std::vector<std::pair<std::string, Cell>> master{};
    std::string note{};
};

// A file of the project folder that could not be read, and why.
struct Problem {
    std::string file{};   // "SWC.xml"
    std::string table{};  // "cdsSWC"
    std::string reason{}; // "missing from the folder", the parser's message, ...
};

struct ReportOptions {
    std::string command{}; // "members", "actions", "check"
    std::string folder{};
    // CSV only: the header every section's rows are written under (ids of Column), and
    // whether a leading "Table" column names the table of each row.
    std::vector<std::string> csvColumns{};
    bool csvTableColumn = false;
};

// Receives a report piece by piece. Calls come in this order: for each section
// beginSection, then (when grouped) beginGroup before each run of rows, row, ...,
// endSection; finally finish once. A row has one cell per column of its section.
class ReportWriter {
public:
    virtual ~ReportWriter() = default;
    virtual void beginSection(SectionInfo section) = 0;
    virtual void beginGroup(GroupInfo group) = 0;
    virtual void row(std::vector<Cell> cells) = 0;
    virtual void endSection() = 0;
    // `problems` go into the JSON document (text and CSV leave them to the caller's error
    // stream); `summary` is a closing line of the text form ("2 findings").
    virtual void finish(const std::vector<Problem>& problems, std::string_view summary) = 0;
};

// Text buffers one section at a time (to align its columns); JSON and CSV write as they go.
std::unique_ptr<ReportWriter> makeReportWriter(OutputFormat format, std::ostream& out,
                                               ReportOptions options);

// `text` with every byte sequence that is not valid UTF-8 replaced by U+FFFD, so every form
// of the output is valid UTF-8 whatever a file held.
std::string validUtf8(std::string_view text);

} // namespace zd::projecttool
