/*
 * Renders report sections as aligned terminal text, JSON or CSV behind one ReportWriter interface,
 * and repairs text into valid UTF-8 before it is written. Callers are expected to make calls in
 * this order: beginSection, optional beginGroup calls before rows, row for each row, endSection,
 * and finally a single finish with the problems and summary. The JSON writer relies on that order
 * to open and close its brackets. TextWriter buffers a whole section so it can measure column
 * widths before printing; JsonWriter streams each call as it arrives; CsvWriter writes one shared
 * header when constructed and places each section's columns into it by column id. makeReportWriter
 * chooses the writer from the format.
 */
#include "projectserver/tool/ReportWriter.h"

#include "platform/dataset/Table.h"
#include "platform/rpc/PrintableText.h"

#include <algorithm>
#include <cstdio>

namespace zd::projecttool {

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, 0 when there is none.
std::size_t sequenceLength(std::string_view s) {
    const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // `s` must not be empty: validUtf8 calls this only while bytes remain. A lead byte of
    // 0x80–0xC1 or 0xF5 and above starts no sequence.
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        return 1;
    }
    std::size_t n = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        lo = b0 == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        hi = b0 == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        lo = b0 == 0xF0 ? 0x90 : 0x80;
        hi = b0 == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size test runs first, so byte(1) and the later bytes are always in range. For example,
    // "\xE0\x80\x80" fails here because 0x80 is below lo (0xA0), so each of its bytes is replaced
    // on its own.
    if (s.size() < n || byte(1) < lo || byte(1) > hi) {
        return 0;
    }
    for (std::size_t i = 2; i < n; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return n;
}

// Appended once for each byte that starts no valid sequence.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Counts every byte that is not a continuation byte (10xxxxxx), which is the number of code points
// in valid UTF-8. "é" (two bytes) counts as 1. This count serves as the display width, so each
// code point is taken as one column.
std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

void appendHex(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

// A value as text for a terminal: control characters are written as escapes, so a name holding
// a line break or an escape sequence cannot break the columns or drive the terminal.
std::string forTerminal(std::string_view valid) {
    return rpc::printableText(valid);
}

std::string jsonString(std::string_view valid) {
    std::string out = "\"";
    for (const char c : valid) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (b < 0x20 || b == 0x7F) {
                appendHex(out, "\\u%04x", b);
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// A Null cell is written as null whatever its text. Number and Boolean cells are written unquoted,
// exactly as their text stands.
std::string jsonValue(const Cell& cell) {
    switch (cell.kind) {
    case Cell::Kind::Null:
        return "null";
    case Cell::Kind::Number:
    case Cell::Kind::Boolean:
        return cell.text;
    case Cell::Kind::Text:
        break;
    }
    return jsonString(validUtf8(cell.text));
}

// Quotes a field only when it holds a comma, a quote, CR or LF, and doubles each quote inside: a"b
// becomes "a""b".
std::string csvField(const Cell& cell) {
    std::string valid = validUtf8(cell.text);
    if (valid.find_first_of(",\"\r\n") == std::string::npos) {
        return valid;
    }
    std::string out = "\"";
    for (const char c : valid) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

// Drops a trailing 's' only when n is 1: (1, "members") gives "1 member" and (0, "members") gives
// "0 members".
std::string counted(std::size_t n, std::string_view plural) {
    std::string word(plural);
    if (n == 1 && word.ends_with('s')) {
        word.pop_back();
    }
    return std::to_string(n) + " " + word;
}

// ---------------------------------------------------------------- text

class TextWriter final : public ReportWriter {
public:
    explicit TextWriter(std::ostream& out) : out_(out) {}

    void beginSection(SectionInfo section) override {
        section_ = std::move(section);
        lines_.clear();
        rowCount_ = 0;
    }
    // A group is buffered as a line with no cells, so writeRows prints it as a heading between
    // rows. Its text is made safe for the terminal here, once.
    void beginGroup(GroupInfo group) override {
        std::string heading = forTerminal(validUtf8(group.heading));
        if (!group.note.empty()) {
            heading += " (" + forTerminal(validUtf8(group.note)) + ")";
        }
        lines_.push_back({std::move(heading), {}});
    }
    void row(std::vector<Cell> cells) override {
        ++rowCount_;
        lines_.push_back({{}, std::move(cells)});
    }
    void endSection() override {
        // An untitled section with no rows prints nothing at all, while a titled one still prints
        // its title with a count of 0.
        if (!section_.titled && rowCount_ == 0) {
            return; // nothing to show, not even a heading
        }
        // sections_ counts only the sections actually printed, so the blank separator line never
        // appears before the first one.
        if (sections_++ > 0) {
            out_ << "\n";
        }
        if (section_.titled) {
            out_ << forTerminal(validUtf8(section_.file.empty()
                                              ? section_.title
                                              : section_.file + " (" + section_.title + ")"))
                 << ": " << counted(rowCount_, section_.rowWord) << "\n";
        }
        if (rowCount_ > 0) {
            writeRows();
        }
        lines_.clear();
    }
    // The summary gets a blank line before it only when some section was printed. The text writer
    // does not print the problems.
    void finish(const std::vector<Problem>&, std::string_view summary) override {
        if (!summary.empty()) {
            out_ << (sections_ > 0 ? "\n" : "") << summary << "\n";
        }
        out_.flush();
    }

private:
    struct Line {
        std::string heading; // a group heading when `cells` is empty
        std::vector<Cell> cells;
    };

    // Runs in two passes. The first measures each column from its title and its sanitized cells; a
    // column is right-aligned only when every cell in it is Number or Null, so a column holding 7
    // and 12 is 2 wide and right-aligned. The second pass prints the header, the headings and the
    // rows in the order they were buffered.
    void writeRows() {
        const std::size_t n = section_.columns.size();
        std::vector<std::size_t> width(n);
        std::vector<bool> numeric(n, true);
        std::vector<std::vector<std::string>> shown;
        shown.reserve(std::size_t(rowCount_));
        for (std::size_t c = 0; c < n; ++c) {
            width[c] = charCount(section_.columns[c].title);
        }
        for (const Line& line : lines_) {
            if (line.cells.empty()) {
                continue;
            }
            std::vector<std::string>& texts = shown.emplace_back();
            for (std::size_t c = 0; c < n && c < line.cells.size(); ++c) {
                const Cell& cell = line.cells[c];
                texts.push_back(cell.kind == Cell::Kind::Text ? forTerminal(validUtf8(cell.text))
                                                              : cell.text);
                width[c] = std::max(width[c], charCount(texts.back()));
                if (cell.kind != Cell::Kind::Number && cell.kind != Cell::Kind::Null) {
                    numeric[c] = false;
                }
            }
        }
        // In a grouped section, rows are indented four spaces so they sit under the two-space
        // group headings.
        const std::string indent = section_.grouped ? "    " : "  ";
        std::vector<std::string> header;
        for (const Column& column : section_.columns) {
            header.push_back(forTerminal(validUtf8(column.title)));
        }
        writeLine(indent, header, width, numeric);
        std::size_t next = 0;
        for (const Line& line : lines_) {
            if (line.cells.empty()) {
                out_ << "  " << line.heading << "\n";
            } else {
                writeLine(indent, shown[next++], width, numeric);
            }
        }
    }

    // The last column is not padded when it is left-aligned, and trailing spaces are trimmed. With
    // widths {2,5} and texts {"7","abc"}, where the first column is numeric, the line becomes
    // indent + " 7  abc".
    void writeLine(const std::string& indent, const std::vector<std::string>& texts,
                   const std::vector<std::size_t>& width, const std::vector<bool>& numeric) {
        std::string line = indent;
        for (std::size_t c = 0; c < width.size(); ++c) {
            const std::string& text = c < texts.size() ? texts[c] : std::string();
            // The min keeps the padding at zero should a text be wider than its column.
            const std::size_t pad = width[c] - std::min(width[c], charCount(text));
            const bool last = c + 1 == width.size();
            if (numeric[c]) {
                line.append(pad, ' ');
                line += text;
            } else {
                line += text;
                if (!last) {
                    line.append(pad, ' ');
                }
            }
            if (!last) {
                line += "  ";
            }
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out_ << line << "\n";
    }

    std::ostream& out_;
    SectionInfo section_;
    std::vector<Line> lines_;
    std::size_t rowCount_ = 0;
    int sections_ = 0;
};

// ---------------------------------------------------------------- JSON

class JsonWriter final : public ReportWriter {
public:
    // Opens the top-level object and its sections array. Only finish closes them, so it must be
    // called for the output to be valid JSON.
    JsonWriter(std::ostream& out, const ReportOptions& options) : out_(out) {
        out_ << "{\"command\": " << jsonString(validUtf8(options.command))
             << ", \"folder\": " << jsonString(validUtf8(options.folder)) << ", \"sections\": [";
    }

    void beginSection(SectionInfo section) override {
        section_ = std::move(section);
        out_ << (sections_++ > 0 ? ",\n" : "\n")
             << "{\"title\": " << jsonString(validUtf8(section_.title));
        if (!section_.table.empty()) {
            out_ << ", \"table\": " << jsonString(validUtf8(section_.table));
        }
        if (!section_.file.empty()) {
            out_ << ", \"file\": " << jsonString(validUtf8(section_.file));
        }
        out_ << ", \"columns\": [";
        for (std::size_t c = 0; c < section_.columns.size(); ++c) {
            out_ << (c > 0 ? ", " : "") << jsonString(validUtf8(section_.columns[c].title));
        }
        // A grouped section holds a "groups" array, where each group has its master values, an
        // optional note and its own "rows". An ungrouped section holds "rows" directly.
        out_ << "], " << (section_.grouped ? "\"groups\": [" : "\"rows\": [");
        rowCount_ = 0;
        rowsInGroup_ = 0;
        groups_ = 0;
    }
    void beginGroup(GroupInfo group) override {
        // Closes the previous group's rows array and object before the next group opens.
        if (groups_ > 0) {
            out_ << "]}";
        }
        out_ << (groups_++ > 0 ? ",\n" : "\n") << "{\"master\": {";
        for (std::size_t i = 0; i < group.master.size(); ++i) {
            out_ << (i > 0 ? ", " : "") << jsonString(validUtf8(group.master[i].first)) << ": "
                 << jsonValue(group.master[i].second);
        }
        out_ << "}";
        if (!group.note.empty()) {
            out_ << ", \"note\": " << jsonString(validUtf8(group.note));
        }
        out_ << ", \"rows\": [";
        rowsInGroup_ = 0;
    }
    void row(std::vector<Cell> cells) override {
        // Each row is an object keyed by column title. Cells beyond the column count are dropped.
        // In an ungrouped section, rowsInGroup_ is reset by beginSection, so it serves as the
        // section's comma counter.
        out_ << (rowsInGroup_++ > 0 ? ",\n" : "\n") << "{";
        for (std::size_t c = 0; c < section_.columns.size() && c < cells.size(); ++c) {
            out_ << (c > 0 ? ", " : "") << jsonString(validUtf8(section_.columns[c].title)) << ": "
                 << jsonValue(cells[c]);
        }
        out_ << "}";
        ++rowCount_;
    }
    void endSection() override {
        // Closes the last open group. "count" is the total number of rows across all groups of the
        // section.
        if (section_.grouped && groups_ > 0) {
            out_ << "]}";
        }
        out_ << "], \"count\": " << rowCount_ << "}";
    }
    void finish(const std::vector<Problem>& problems, std::string_view) override {
        // Closes the sections array and lists each problem with its file, table and reason. The
        // summary is not written in JSON.
        out_ << "\n], \"problems\": [";
        for (std::size_t i = 0; i < problems.size(); ++i) {
            out_ << (i > 0 ? ",\n" : "\n")
                 << "{\"file\": " << jsonString(validUtf8(problems[i].file))
                 << ", \"table\": " << jsonString(validUtf8(problems[i].table))
                 << ", \"reason\": " << jsonString(validUtf8(problems[i].reason)) << "}";
        }
        out_ << "]}\n";
        out_.flush();
    }

private:
    std::ostream& out_;
    SectionInfo section_;
    std::size_t rowCount_ = 0;
    std::size_t rowsInGroup_ = 0;
    int groups_ = 0;
    int sections_ = 0;
};

// ---------------------------------------------------------------- CSV

class CsvWriter final : public ReportWriter {
public:
    // The header is written at construction, even if no rows follow. The optional "Table" column
    // comes first.
    CsvWriter(std::ostream& out, ReportOptions options) : out_(out), options_(std::move(options)) {
        std::vector<Cell> header;
        if (options_.csvTableColumn) {
            header.push_back(Cell::of("Table"));
        }
        for (const std::string& id : options_.csvColumns) {
            header.push_back(Cell::of(id));
        }
        writeLine(header);
    }

    void beginSection(SectionInfo section) override {
        // Each row's Table cell is the section's table name, or its title when the table name is
        // empty.
        table_ = section.table.empty() ? section.title : section.table;
        // Where each of this section's columns goes in the shared header.
        position_.clear();
        // -1 marks a column whose id is missing from the shared header; its cells are not written.
        for (const Column& column : section.columns) {
            const auto at =
                std::find(options_.csvColumns.begin(), options_.csvColumns.end(), column.id);
            position_.push_back(
                at == options_.csvColumns.end() ? -1 : int(at - options_.csvColumns.begin()));
        }
    }
    void beginGroup(GroupInfo) override {}
    void row(std::vector<Cell> cells) override {
        // Header columns that this section lacks stay as default cells.
        std::vector<Cell> line(options_.csvColumns.size());
        for (std::size_t c = 0; c < cells.size() && c < position_.size(); ++c) {
            if (position_[c] >= 0) {
                line[std::size_t(position_[c])] = std::move(cells[c]);
            }
        }
        if (options_.csvTableColumn) {
            line.insert(line.begin(), Cell::of(table_));
        }
        writeLine(line);
    }
    void endSection() override {}
    void finish(const std::vector<Problem>&, std::string_view) override { out_.flush(); }

private:
    void writeLine(const std::vector<Cell>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) {
                line += ',';
            }
            line += csvField(cells[c]);
        }
        line += '\n';
        out_ << line;
    }

    std::ostream& out_;
    ReportOptions options_;
    std::string table_;
    std::vector<int> position_;
};

} // namespace

// A null field gives a Null cell whatever its type. Integer kinds become numbers, Boolean becomes
// a boolean, and every other type is carried as its string text.
Cell Cell::of(const ds::Field& field) {
    if (field.isNull()) {
        return null();
    }
    switch (field.type()) {
    case ds::FieldType::Integer:
    case ds::FieldType::SmallInt:
    case ds::FieldType::AutoInc:
        return number(field.asInteger());
    case ds::FieldType::Boolean:
        return boolean(field.asBoolean());
    default:
        return of(field.asString());
    }
}

// Each byte that starts no valid sequence is replaced, and the scan moves on by one byte. A
// truncated "\xE2\x82" therefore gives two replacements, and valid sequences are copied unchanged.
std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t n = sequenceLength(text);
        if (n == 0) {
            out += kReplacement;
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
    return out;
}

// JsonWriter uses the options only in its constructor; CsvWriter keeps them. TextWriter ignores
// them and is returned for every format other than Json and Csv.
std::unique_ptr<ReportWriter> makeReportWriter(OutputFormat format, std::ostream& out,
                                               ReportOptions options) {
    switch (format) {
    case OutputFormat::Json:
        return std::make_unique<JsonWriter>(out, options);
    case OutputFormat::Csv:
        return std::make_unique<CsvWriter>(out, std::move(options));
    case OutputFormat::Text:
        break;
    }
    return std::make_unique<TextWriter>(out);
}

} // namespace zd::projecttool
