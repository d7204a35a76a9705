/*
 * Reads and writes XML data packets. `parsePacket` parses the text in place with pugixml and
 * builds the column list from METADATA/FIELDS, merged with any declared columns. It then reads
 * each ROW's attributes into a new store row, converting values whose file type differs from their
 * column. Each row then goes to `ChangeLog`, which drops deleted rows and folds a modified row
 * into its original. `writePacket` writes the columns under valid, unique attribute names, then
 * each live row in creation order with null cells left out, in text forms the parser's own
 * value_ops readers accept.
 */
#include "platform/dataset/XmlPacket.h"

#include "platform/dataset/Store.h"
#include "platform/dataset/TextUtil.h"
#include "platform/dataset/ValueOps.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <unordered_map>

namespace zd::ds::detail {

namespace {

// Upper bound on a field's size in characters, after WIDTH is divided.
constexpr int kMaxWidth = 1 << 20;
constexpr std::string_view kRow = "ROW";

[[noreturn]] void bad(const std::string& why) {
    throw FileError(why);
}

// Accepts a letter or underscore first, then letters, digits, '.', '-' or '_'. No colon is
// allowed, so "2nd" and "a:b" fail, and "xmlData" fails on the reserved prefix.
bool validXmlName(std::string_view s) {
    if (s.empty())
        return false;
    auto ok = [](char c, bool first) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_')
            return true;
        return !first && ((u >= '0' && u <= '9') || c == '.' || c == '-');
    };
    if (!ok(s[0], true))
        return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (!ok(s[i], false))
            return false;
    }
    // Names starting with "xml" are reserved.
    return !(s.size() >= 3 && text::equalsIgnoringAsciiCase(s.substr(0, 3), "xml"));
}

// Whether a NUL-terminated attribute name is `name`; inline, as it runs for every cell.
inline bool sameName(const char* attr, std::string_view name) {
    // Stops at the first differing character. An attribute name shorter than `name` differs at its
    // terminating NUL.
    for (const char c : name) {
        if (*attr++ != c)
            return false;
    }
    // Requires the attribute to end here, so "ROWS" does not match "ROW".
    return *attr == '\0';
}

FieldDef fieldFromXml(const pugi::xml_node& f) {
    // pugixml gives "" for a missing attribute, so a missing and an empty attrname both fail.
    const char* attr = f.attribute("attrname").value();
    if (!*attr)
        bad("a FIELD has no attrname");
    FieldDef def;
    // A present but empty fieldname is not replaced by attrname; it fails below.
    def.name = f.attribute("fieldname") ? f.attribute("fieldname").value() : attr;
    if (def.name.empty())
        bad("a FIELD has an empty fieldname");
    const std::string_view type = f.attribute("fieldtype").value();
    const std::string_view subtype = f.attribute("SUBTYPE").value();
    // The divided WIDTH must be at least 1: string.uni with WIDTH 40 gives size 20, while WIDTH 1
    // fails.
    auto width = [&](int divisor) {
        const auto w = value_ops::parseInteger(f.attribute("WIDTH").value());
        if (!w || *w < divisor || *w / divisor > kMaxWidth)
            bad("field '" + def.name + "' has no valid WIDTH");
        return *w / divisor;
    };
    if (type == "string") {
        def.type = FieldType::Text;
        def.size = width(1);
    } else if (type == "string.uni") {
        def.type = FieldType::Text;
        def.size = width(2);
    } else if (type == "bin.hex" && (subtype == "Text" || subtype == "WideText")) {
        def.type = FieldType::Memo;
    } else if (type == "i4") {
        def.type = text::equalsIgnoringAsciiCase(subtype, "Autoinc") ? FieldType::AutoInc
                                                                     : FieldType::Integer;
    } else if (type == "i2") {
        def.type = FieldType::SmallInt;
    } else if (type == "boolean") {
        def.type = FieldType::Boolean;
    } else if (type == "date") {
        def.type = FieldType::Date;
    } else if (type == "time") {
        def.type = FieldType::Time;
    } else {
        bad("field '" + def.name + "' has the unsupported type '" + std::string(type) +
            (subtype.empty() ? std::string() : std::string("/").append(subtype)) + "'");
    }
    return def;
}

// `rowNo` is 1-based among ROW elements and serves only the error message, which quotes at most
// 100 bytes of the value.
Value parseCell(const char* raw, const FieldDef& def, std::size_t rowNo) {
    const std::string_view s(raw);
    auto fail = [&]() -> Value {
        bad("row " + std::to_string(rowNo) + ": '" + std::string(s.substr(0, 100)) +
            "' is not a valid " + std::string(typeName(def.type)) + " value for field '" +
            def.name + "'");
    };
    switch (def.type) {
    case FieldType::Text:
        // The byte length is checked first, since a text no longer than `size` bytes cannot exceed
        // `size` characters. The cut is then made on a UTF-8 character boundary.
        if (s.size() > std::size_t(def.size))
            return Value(s.substr(0, text::utf8PrefixBytes(s, def.size)));
        return Value(s);
    case FieldType::Memo:
        return Value(s);
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::SmallInt: {
        const auto n = value_ops::parseInteger(s);
        // Integer and AutoInc take the whole 32-bit range that parseInteger gives; SmallInt must
        // also fit 16 bits.
        if (!n || (def.type == FieldType::SmallInt && (*n < -32768 || *n > 32767)))
            return fail();
        return Value(int(*n));
    }
    case FieldType::Boolean: {
        const auto b = value_ops::parseBoolean(s);
        if (!b)
            return fail();
        return Value(*b);
    }
    case FieldType::Date: {
        const auto d = value_ops::parseDate(s);
        if (!d)
            return fail();
        return Value(*d);
    }
    case FieldType::Time: {
        const auto t = value_ops::parseTime(s);
        if (!t)
            return fail();
        return Value(*t);
    }
    }
    // Reached only for a type value outside the enumerators handled above.
    return fail();
}

// Text is always written as "string", whose WIDTH the reader takes as characters, and Memo as
// bin.hex with a Text subtype added by the writer.
const char* xmlTypeOf(FieldType t) {
    switch (t) {
    case FieldType::Text:
        return "string";
    case FieldType::Memo:
        return "bin.hex";
    case FieldType::Integer:
    case FieldType::AutoInc:
        return "i4";
    case FieldType::SmallInt:
        return "i2";
    case FieldType::Boolean:
        return "boolean";
    case FieldType::Date:
        return "date";
    case FieldType::Time:
        return "time";
    }
    return "string";
}

// Unchanged bytes are appended in runs between replacements. Other control bytes below 0x20 become
// numeric references, a tab (9) giving "&#9;". Values are written inside double quotes, so
// apostrophes stay.
void appendEscaped(std::string& out, std::string_view s) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const char* rep = nullptr;
        char buf[8];
        switch (c) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '"':
            rep = "&quot;";
            break;
        case 0:
            // XML cannot carry NUL, and a reader would end the value there: keep the rest.
            rep = "\xEF\xBF\xBD";
            break;
        default:
            if (c < 0x20) {
                std::snprintf(buf, sizeof buf, "&#%u;", unsigned(c));
                rep = buf;
            }
        }
        if (rep) {
            out.append(s.data() + run, i - run);
            out.append(rep);
            run = i + 1;
        }
    }
    out.append(s.data() + run, s.size() - run);
}

// Null cells write nothing. Times are written as HH:MM:SSzzz, 9:05:07.042 giving "09:05:07042",
// and dates as YYYYMMDD; both are forms the readers accept.
void appendCell(std::string& out, const Value& v) {
    char buf[48];
    switch (v.kind()) {
    case Value::Kind::Null:
        return;
    case Value::Kind::Text:
        appendEscaped(out, v.text());
        return;
    case Value::Kind::Integer:
        std::snprintf(buf, sizeof buf, "%d", int(v.integer()));
        break;
    case Value::Kind::Boolean:
        std::snprintf(buf, sizeof buf, "%s", v.boolean() ? "TRUE" : "FALSE");
        break;
    case Value::Kind::Date:
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", v.date().year, v.date().month, v.date().day);
        break;
    case Value::Kind::Time:
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%03d", v.time().hour, v.time().minute,
                      v.time().second, v.time().msec);
        break;
    }
    out.append(buf);
}

// Merges the change log of a data packet while it loads: rows marked deleted go, a modified
// row's values replace those of the original row right before it, inserted rows stay. The
// marks are bit sets: 1 original, 2 deleted, 4 inserted, 8 modified.
class ChangeLog {
public:
    // The row just loaded (the store's last) carries `mark`.
    void apply(Store& store, std::string_view mark, std::size_t rowNo) {
        // Only one to three plain digits are accepted, so " 1" or "+1" fail even though
        // parseInteger allows blanks.
        const bool digits =
            !mark.empty() && mark.size() <= 3 &&
            std::all_of(mark.begin(), mark.end(), [](char c) { return c >= '0' && c <= '9'; });
        const auto bits = digits ? value_ops::parseInteger(mark) : std::nullopt;
        if (!bits)
            notUnderstood(mark, rowNo);
        // Combinations not listed, such as 5 or 12, are rejected as not understood.
        switch (*bits) {
        case kUnchanged:
        case kInserted:
            // Each case first checks that no original row is waiting, since an original must be
            // followed directly by its modified row.
            plainRow(rowNo);
            return;
        case kOriginal:
            plainRow(rowNo);
            originalRow_ = rowNo;
            // The just-loaded row's id is the last one, rowCount() - 1.
            original_ = RowId(store.rowCount() - 1);
            return;
        case kDeleted:
        // Deleted rows are dropped as soon as they are loaded.
        case kOriginal | kDeleted:
            plainRow(rowNo);
            store.dropLastLoadedRow();
            return;
        case kModified: {
            if (original_ == kNoRow)
                bad("row " + std::to_string(rowNo) +
                    ": a modified row (RowState 8) that follows no original row");
            // Attributes present in the modified row are the changed fields.
            Value* changed = store.row(RowId(store.rowCount() - 1));
            Value* values = store.row(original_);
            // Only the cells the modified row carries overwrite the original; fields it omits keep
            // the original's values.
            for (std::size_t c = 0; c < store.width; ++c) {
                if (!changed[c].isNull())
                    values[c] = std::move(changed[c]);
            }
            // The modified row is dropped and the pair closed, so the next row starts fresh.
            store.dropLastLoadedRow();
            original_ = kNoRow;
            return;
        }
        default:
            notUnderstood(mark, rowNo);
        }
    }

    // The row just loaded carries no mark (or one that changes nothing).
    void plainRow(std::size_t rowNo) const {
        if (original_ != kNoRow)
            bad("row " + std::to_string(originalRow_) +
                ": an original row (RowState 1) that no modified row follows (row " +
                std::to_string(rowNo) + " is not one)");
    }

    // Called after the last row: an original left open at the end is an error too.
    void finish() const {
        if (original_ != kNoRow)
            bad("row " + std::to_string(originalRow_) +
                ": an original row (RowState 1) that no modified row follows");
    }

private:
    static constexpr std::int64_t kUnchanged = 0;
    static constexpr std::int64_t kOriginal = 1;
    static constexpr std::int64_t kDeleted = 2;
    static constexpr std::int64_t kInserted = 4;
    static constexpr std::int64_t kModified = 8;

    // Quotes at most 20 characters of the mark.
    [[noreturn]] static void notUnderstood(std::string_view mark, std::size_t rowNo) {
        bad("row " + std::to_string(rowNo) + ": the change-log mark RowState '" +
            std::string(mark.substr(0, 20)) + "' is not understood");
    }

    RowId original_ = kNoRow;
    std::size_t originalRow_ = 0;
};

} // namespace

void parsePacket(std::string& buffer, const std::vector<FieldDef>& declared, Store& store) {
    pugi::xml_document doc;
    // The tree's names and values point into `buffer`, which this function keeps unchanged in size
    // while it reads them. Only entity and character references are decoded.
    const auto res = doc.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_escapes,
                                             pugi::encoding_utf8);
    if (!res)
        bad(std::string("malformed XML (") + res.description() + ") at byte " +
            std::to_string(res.offset));
    const pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "DATAPACKET") != 0)
        bad("the root element is not DATAPACKET");
    const pugi::xml_node fields = root.child("METADATA").child("FIELDS");
    if (!fields)
        bad("METADATA/FIELDS is missing");

    std::vector<FieldDef>& columns = store.columns;
    // Declared columns come first in their own order. File fields are matched to them by name,
    // ignoring ASCII case, and unmatched fields are appended.
    columns = declared;
    std::vector<FieldDef> fileCols;
    std::vector<std::string> attrNames;
    std::vector<int> target;       // file column -> packet column
    std::vector<bool> needConvert; // file type differs from the packet column
    for (const pugi::xml_node f : fields.children("FIELD")) {
        FieldDef def = fieldFromXml(f);
        // Field names must be unique ignoring ASCII case, and attrnames exactly.
        for (const auto& seen : fileCols) {
            if (text::equalsIgnoringAsciiCase(seen.name, def.name))
                bad("field '" + def.name + "' is declared twice");
        }
        for (const auto& a : attrNames) {
            if (a == f.attribute("attrname").value())
                bad("attrname '" + a + "' is used twice");
        }
        int t = -1;
        for (std::size_t i = 0; i < columns.size() && t < 0; ++i) {
            if (text::equalsIgnoringAsciiCase(columns[i].name, def.name))
                t = int(i);
        }
        if (t < 0) {
            t = int(columns.size());
            columns.push_back(def);
        }
        const FieldDef& col = columns[std::size_t(t)];
        // Conversion is needed when the types differ or a declared Text is narrower. A declared
        // Text(10) fed from string WIDTH 20 is converted and cut to 10, while a wider declared
        // Text needs none, since parseCell already cut to the file's size.
        needConvert.push_back(col.type != def.type ||
                              (col.type == FieldType::Text && col.size < def.size));
        target.push_back(t);
        attrNames.emplace_back(f.attribute("attrname").value());
        fileCols.push_back(std::move(def));
    }

    // Keys view strings in `attrNames`, which is not changed afterwards. A duplicate attrname was
    // already rejected above.
    std::unordered_map<std::string_view, int> byAttr;
    for (std::size_t i = 0; i < attrNames.size(); ++i)
        byAttr.emplace(attrNames[i], int(i));

    const std::size_t width = columns.size();
    const pugi::xml_node rowData = root.child("ROWDATA");
    // A row takes at least ~8 bytes of text ("<ROW/>\n"): enough room without a counting pass.
    const std::size_t estimate = std::min<std::size_t>(buffer.size() / 32 + 16, 1u << 22);
    store.width = width;
    store.cells.reserve(estimate * width);
    store.rowState.reserve(estimate);
    store.natural.reserve(estimate);
    std::size_t rowNo = 0;
    ChangeLog changeLog;
    for (pugi::xml_node row = rowData.first_child(); row; row = row.next_sibling()) {
        // Text, comments and elements other than ROW are skipped and do not count toward `rowNo`.
        if (row.type() != pugi::node_element || !sameName(row.name(), kRow))
            continue;
        ++rowNo;
        Value* values = store.appendLoadedRow();
        const char* mark = nullptr;
        std::size_t expect = 0; // rows written by us list attributes in column order
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            int fc = -1;
            // Fast path for attributes in column order: one direct comparison instead of a hash
            // lookup. Other orders fall back to the map.
            if (expect < attrNames.size() && sameName(name, attrNames[expect])) {
                fc = int(expect);
            } else {
                const auto it = byAttr.find(name);
                if (it != byAttr.end()) {
                    fc = it->second;
                } else if (std::strcmp(name, "RowState") == 0) {
                    mark = a.value();
                    continue;
                } else {
                    bad("row " + std::to_string(rowNo) + ": attribute '" + name +
                        "' names no field");
                }
            }
            // The next attribute is expected to be the following column, whatever order this one
            // came in.
            expect = std::size_t(fc) + 1;
            Value v = parseCell(a.value(), fileCols[fc], rowNo);
            if (needConvert[fc]) {
                const FieldDef& col = columns[std::size_t(target[std::size_t(fc)])];
                try {
                    v = value_ops::convert(v, col.type, col.size);
                } catch (const Error& e) {
                    // The conversion message is prefixed with the row and the target column's
                    // name.
                    bad("row " + std::to_string(rowNo) + ", field '" + col.name + "': " + e.what());
                }
            }
            values[target[std::size_t(fc)]] = std::move(v);
        }
        // Every row goes through the change log, marked or not, so an original followed by an
        // unmarked row is caught.
        if (mark != nullptr)
            changeLog.apply(store, mark, rowNo);
        else
            changeLog.plainRow(rowNo);
    }
    changeLog.finish();
}

std::string writePacket(const Store& store) {
    std::string out;
    // A rough guess of 64 bytes per live row; the string still grows past it if needed.
    out.reserve(256 + store.liveCount * 64);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    std::vector<std::string> attrs;
    for (std::size_t i = 0; i < store.columns.size(); ++i) {
        const FieldDef& c = store.columns[i];
        std::string attr = c.name;
        // An invalid name becomes "F<n>_" with n the 1-based column, so column 3 named "2nd" gives
        // "F3_".
        if (!validXmlName(attr))
            attr = std::string("F").append(std::to_string(i + 1)).append("_");
        // A sanitized name must not collide with a real one.
        for (bool clash = true; clash;) {
            clash = false;
            for (const auto& other : store.columns) {
                if (&other != &c && other.name == attr) {
                    attr += "_";
                    clash = true;
                }
            }
            for (const auto& prev : attrs) {
                if (prev == attr) {
                    attr += "_";
                    clash = true;
                }
            }
        }
        out += "<FIELD attrname=\"";
        out += attr;
        out += '"';
        // fieldname is written only when it differs, so the reader recovers the real name from it.
        if (attr != c.name) {
            out += " fieldname=\"";
            appendEscaped(out, c.name);
            out += '"';
        }
        out += " fieldtype=\"";
        out += xmlTypeOf(c.type);
        out += '"';
        if (c.type == FieldType::Text)
            out += " WIDTH=\"" + std::to_string(c.size) + "\"";
        if (c.type == FieldType::Memo)
            out += " SUBTYPE=\"Text\"";
        if (c.type == FieldType::AutoInc)
            out += " SUBTYPE=\"Autoinc\"";
        out += "/>";
        attrs.push_back(std::move(attr));
    }
    out += "</FIELDS><PARAMS/></METADATA><ROWDATA>\n";
    // Only live rows in creation order, with no RowState marks, so the file carries no change log.
    for (RowId id : store.natural) {
        if (!store.isLive(id))
            continue;
        const Value* r = store.row(id);
        out += "<ROW";
        for (std::size_t i = 0; i < store.width; ++i) {
            // A null cell is left out of the row rather than written empty.
            if (r[i].isNull())
                continue;
            out += ' ';
            out += attrs[i];
            out += "=\"";
            appendCell(out, r[i]);
            out += '"';
        }
        out += "/>\n";
    }
    out += "</ROWDATA></DATAPACKET>\n";
    return out;
}

} // namespace zd::ds::detail
