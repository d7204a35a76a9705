#pragma once

#include "platform/dataset/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// In-memory tables: declared columns and field objects, calculated fields, named indexes,
// text filters, master/detail links, locate, second cursors and XML data-packet files.
// Single-threaded: a table and everything linked to it (data sources, details, clones) is used
// from one thread. Field and index names are matched without regard to ASCII case.
namespace zd::ds {

class Table;
class Field;
class DataSource;
namespace detail {
class FieldSet;
}

// A handler gets the table that raised the event.
using Handler = std::function<void(Table&)>;

enum class FieldKind : std::uint8_t {
    Data,       // bound to the stored column of the same name
    Calculated, // computed by the table's calc handler, never stored
};

// A column (stored schema) or a field object (what code reads and writes). Plain data; write
// declarations with the helpers below: text("Mac", 30), integer("Group").calculated().
struct FieldDef {
    std::string name{};
    FieldType type = FieldType::Text;
    int size = 0; // characters, Text only
    FieldKind kind = FieldKind::Data;

    FieldDef calculated() const {
        FieldDef f = *this;
        f.kind = FieldKind::Calculated;
        return f;
    }
};

inline FieldDef text(std::string name, int size = 20) {
    return {std::move(name), FieldType::Text, size};
}
inline FieldDef memo(std::string name) {
    return {std::move(name), FieldType::Memo};
}
inline FieldDef integer(std::string name) {
    return {std::move(name), FieldType::Integer};
}
inline FieldDef smallInt(std::string name) {
    return {std::move(name), FieldType::SmallInt};
}
inline FieldDef boolean(std::string name) {
    return {std::move(name), FieldType::Boolean};
}
inline FieldDef date(std::string name) {
    return {std::move(name), FieldType::Date};
}
inline FieldDef time(std::string name) {
    return {std::move(name), FieldType::Time};
}
inline FieldDef autoInc(std::string name) {
    return {std::move(name), FieldType::AutoInc};
}

// A named index. `fields` lists column names separated by ';' ("Group;Address").
// Ties (equal keys) keep the order in which rows were first posted.
struct IndexDef {
    std::string name{};
    std::string fields{};
    bool descending = false;      // the whole key in reverse order (ties still in post order)
    bool caseInsensitive = false; // text keys compare without regard to case
    bool unique = false;          // a second row with an equal key is refused (KeyViolation)
    bool primary = false;         // a marker only; add `unique` for the uniqueness check
};

struct FilterOptions {
    bool caseInsensitive = false; // text comparisons and Like ignore letter case
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text field matches when it starts with the given text
};

// Everything a table is declared with. All members are optional:
// - `columns` is the stored schema (what createDataSet makes and files keep). Every data field
//   whose name is not among the columns adds a column of its own type, so a table declared
//   with fields only stores exactly its data fields.
// - `fields` are the field objects. Without any, every column is a data field. A calculated
//   field may share its name with a column: code then reaches the calculated field by that
//   name, and the column is still stored (and stays null unless a file fills it).
// - A table declared with neither takes its structure from the file it loads.
// - `indexName` is the index active after opening ("" = the order rows were added in).
// - The master link makes this table a detail: it shows only the rows whose `detailFields`
//   equal the `masterFields` of the master's current row (`detailFields` defaults to
//   `masterFields`; both are ';'-separated lists of equal length).
struct TableDef {
    std::string name{};
    std::vector<FieldDef> columns{};
    std::vector<FieldDef> fields{};
    std::vector<IndexDef> indexes{};
    std::string indexName{};
    std::string filter{};
    bool filtered = false;
    FilterOptions filterOptions{};
    bool autoCalcFields = true; // false: calc only when a row is read, not while it is edited
    DataSource* masterSource = nullptr;
    std::string masterFields{};
    std::string detailFields{};
    std::filesystem::path fileName{};
    Handler afterInsert{};
    Handler beforePost{};
    Handler onCalcFields{};
};

enum class TableState : std::uint8_t {
    Inactive,   // closed
    Browse,     // open, no pending change
    Edit,       // editing the current row (edit())
    Insert,     // a new row not yet posted (append()/insert())
    CalcFields, // inside the calc handler: only calculated fields may be set
};

// Identifies a row for gotoBookmark(); stays valid while the row exists (also across clones).
using Bookmark = std::int64_t;
inline constexpr Bookmark noBookmark = -1;

// A field object. Owned by its table; stays valid as long as the table when the table has
// declarations. For a table without declarations the fields are made when it opens and are
// replaced at the next open.
// Reads give the current row's value (the pending value while editing); on a closed or empty
// table they give null. Writes need the table in Edit or Insert state (calculated fields: also
// inside the calc handler) and throw ds::Error otherwise.
class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const std::string& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int size() const { return def_.size; }
    bool isCalculated() const { return def_.kind == FieldKind::Calculated; }
    const FieldDef& definition() const { return def_; }
    Table& table() const { return *table_; }

    bool isNull() const;
    Value value() const;
    // Null-tolerant conversions: null reads as "", 0, false. See Value for the rules; a value
    // that cannot be converted throws ds::Error.
    std::string asString() const;
    int asInteger() const;
    bool asBoolean() const;
    Date asDate() const; // throws ds::Error when the value is neither a date nor null
    Time asTime() const; // throws ds::Error when the value is neither a time nor null

    // Stores `v` converted to the field's type: text is cut to the field's width (whole
    // characters); text written to a number field must be a decimal number; SmallInt refuses
    // values outside -32768..32767. Throws ds::Error on a failed conversion (value unchanged).
    void setValue(const Value& v);
    void setValue(Value&& v);
    void setAsString(std::string_view v) { setValue(Value(v)); }
    void setAsInteger(int v) { setValue(Value(v)); }
    void setAsBoolean(bool v) { setValue(Value(v)); }
    void setAsDate(Date v) { setValue(Value(v)); }
    void setAsTime(Time v) { setValue(Value(v)); }
    void clear() { setValue(Value()); } // set null

private:
    friend class Table;
    friend class detail::FieldSet;
    Field(Table* table, FieldDef def, int index, int slot)
        : table_(table), def_(std::move(def)), index_(index), slot_(slot) {}

    Table* table_;
    FieldDef def_;
    int index_;                  // position in the table's field list
    int slot_;                   // data: column number; calculated: calc slot
    bool convertOnRead_ = false; // the column's type or width differs from the field's
};

// Publishes a table's current row to detail tables. Does not own the table; the table must
// outlive every detail that uses this source while the detail is open.
class DataSource {
public:
    explicit DataSource(Table* table = nullptr) : table_(table) {}
    Table* table() const { return table_; }
    void setTable(Table* table) { table_ = table; }

private:
    Table* table_;
};

// An in-memory table with one cursor.
//
// Cursor rules: after open() or first() the cursor is on the first visible row, bof() true.
// next() on the last row sets eof() and stays there; prior() on the first row sets bof().
// In an empty view bof() and eof() are both true and fields read null. Moving, locating,
// changing the index, filter or master link, append() and insert() first post a pending
// edit (which may throw as post() does). close() discards a pending edit. A current row
// that stops matching the filter or master link (after a post) stays current until the
// cursor moves; a current row deleted through another cursor reads null, and next() goes on
// from where it stood.
//
// Calculated fields: each time a row becomes current (open, move, locate, post, cancel,
// delete, master change, a new row starting) the calc handler runs once with all calculated
// fields null; its values are then read from memory, never recomputed per field read. With
// autoCalcFields on, it also runs after every field write while editing.
//
// Unless a contract says otherwise, operations on a closed table throw ds::Error; bof(),
// eof(), isEmpty(), recNo(), bookmark(), state() and field reads are safe on a closed table
// (true, true, true, 0, noBookmark, Inactive, null).
class Table {
public:
    // A closed table with these declarations. Throws ds::Error when they contradict each
    // other (a name used twice among columns or among fields, a calculated column, a text
    // width below 1, a default index that is not declared). Indexes naming unknown columns
    // are reported when the table opens.
    explicit Table(TableDef def = {});
    // An open table bound to a file writes it, as close() does; a failure is ignored here.
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& name() const;
    const TableDef& definition() const;

    // ---- handlers and switches (may be set at any time) ----
    void setAfterInsert(Handler handler);
    void setBeforePost(Handler handler);
    void setOnCalcFields(Handler handler);
    void setAutoCalcFields(bool on);
    bool autoCalcFields() const;

    // ---- life cycle ----
    // Creates the table empty from its declarations and opens it. Throws ds::Error when the
    // table is open or has nothing declared.
    void createDataSet();
    // Opens the table: from its file when a file name is set (see loadFromFile; a missing or
    // bad file throws ds::FileError and the table stays closed), otherwise empty from its
    // declarations. No effect when already open.
    void open();
    // Writes the table to its file when a file name is set (atomically: temporary file and
    // rename), then closes it. When writing fails, throws ds::FileError and stays open with
    // its rows. No effect when closed.
    void close();
    bool isOpen() const;
    TableState state() const;

    // ---- files (XML data-packet layout) ----
    void setFileName(std::filesystem::path path);
    const std::filesystem::path& fileName() const;
    // Closes the table (without saving) and loads `path`. Declared columns keep their types
    // (file values are converted, texts cut to the column's width); columns only the file has
    // are kept and saved again; a table without declarations takes its columns from the file
    // and makes one field per column. On any failure (unreadable, malformed or truncated XML,
    // unknown field type, an attribute that names no field, a value its column's type cannot
    // hold, a unique index violated by the file's rows) throws ds::FileError and the table
    // stays closed with nothing loaded.
    void loadFromFile(const std::filesystem::path& path);
    // Writes every row of the table (not only those the filter or master link shows) in the
    // order they were added, to `path`, or to fileName() when `path` is empty, through a
    // temporary file and a rename. A pending edit is not part of it. XML cannot hold NUL: a
    // NUL character in a text is written as U+FFFD. Throws ds::FileError when writing fails
    // (the old file is left untouched).
    void saveToFile(const std::filesystem::path& path = {}) const;
    // The same as loadFromFile/saveToFile on a text in memory.
    void loadFromXml(std::string_view xml);
    std::string saveToXml() const;

    // ---- structure ----
    int fieldCount() const;
    Field& field(int index);
    const Field& field(int index) const;
    // nullptr when there is no such field.
    Field* findField(std::string_view name);
    const Field* findField(std::string_view name) const;
    // Throws ds::Error ("<table>: field 'X' not found") when there is no such field.
    Field& fieldByName(std::string_view name);
    const Field& fieldByName(std::string_view name) const;
    // The stored schema as the table is (declared or loaded) now.
    std::vector<FieldDef> columns() const;

    // ---- cursor ----
    void first();
    void last();
    void next();
    void prior();
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;    // no visible row
    int recordCount() const; // visible rows (filter and master link applied)
    int recNo() const;       // 1-based position of the current row; 0 when empty or inserting
    void setRecNo(int recNo);
    Bookmark bookmark() const; // noBookmark when there is no current row
    // Moves to the row; false (cursor unchanged) when it no longer exists or is not visible.
    bool gotoBookmark(Bookmark bookmark);

    // ---- editing ----
    // Starts a new row (all fields null, detail link fields set from the master), runs the
    // calc handler and then afterInsert. append() places it last in the order rows were
    // added; insert() before the current row. Within an index the key decides.
    void append();
    void insert();
    // Starts editing the current row; on an empty view it starts a new row (as insert()).
    void edit();
    // Stores the pending row: runs beforePost (an exception from it propagates unchanged, the
    // table stays in Edit/Insert and nothing is stored), gives a null AutoInc field its
    // number, checks every unique index (KeyViolation, nothing stored, state unchanged), then
    // stores the row and makes it current. No effect in Browse state.
    void post();
    // Drops the pending row or changes. No effect in Browse state.
    void cancel();
    // Deletes the current row (a pending new row is cancelled instead); the cursor moves to the
    // next row, or to the new last row. Throws ds::Error on an empty view.
    void remove();
    // Deletes every row of the table (also rows the filter or master link hides).
    void emptyTable();

    // ---- indexes ----
    // Makes the named index active ("" = the order rows were added in). The current row stays
    // current. Throws ds::Error for an unknown name.
    void setIndexName(std::string_view name);
    const std::string& indexName() const;
    // Orders by an ad-hoc ascending index on the ';'-separated columns ("" = as added).
    void setIndexFieldNames(std::string_view fields);
    // Adds an index (usable at once when open). Throws ds::Error for a duplicate name or an
    // unknown column, ds::KeyViolation when a unique index does not hold for the rows.
    void addIndex(IndexDef index);
    std::vector<std::string> indexNames() const;

    // ---- filter ----
    // Grammar: comparisons `Field op literal` (op: = <> < <= > >= Like), joined by `and`/`or`,
    // `not`, parentheses, `Field is [not] null`. Literals: 'text' ('' inside for one quote) or
    // whole numbers; a quoted literal compared with a number field is read as a number. Like:
    // `%` any run, `_` one character. Keywords are case-insensitive; a field name may be
    // written [in brackets]. A null text compares as ''; a null of any other type matches
    // only `is null`. Calculated fields cannot be filtered on.
    // The text is compiled once when filtering becomes effective (open and filtered); a text
    // that does not compile throws ds::FilterError naming it, and the previous filter stays.
    void setFilter(std::string text);
    const std::string& filter() const;
    void setFiltered(bool on);
    bool isFiltered() const;
    void setFilterOptions(FilterOptions options);
    FilterOptions filterOptions() const;

    // ---- master/detail ----
    // See TableDef. A detail with a master that is not open shows all its rows. Changing the
    // link refreshes the view and goes to the first row.
    void setMasterSource(DataSource* source);
    DataSource* masterSource() const;
    void setMasterFields(std::string fields);
    void setDetailFields(std::string fields);

    // ---- locate ----
    // Moves to the first visible row, in the active index's order, whose `fields`
    // (';'-separated) match `values` (one per field, converted to each field's type). With
    // partialKey a text field matches when it starts with the value. Uses the active index
    // (logarithmic) when it leads with the located fields, otherwise scans. Returns false
    // and leaves the cursor unchanged when nothing matches. Throws ds::Error for an unknown or
    // calculated field, a value count that does not match (at most 16 fields), or a value
    // that does not convert. Several values: locate("Group;Address", {2, 17}).
    bool locate(std::string_view fields, const std::vector<Value>& values,
                LocateOptions options = {});
    bool locate(std::string_view field, const Value& value, LocateOptions options = {});

    // ---- second cursor ----
    // Closes this table (without saving) and reopens it as a second cursor over the rows of
    // `source`: the same rows (changes through either are seen by both), its own position,
    // no index, filter or master link, and one data field per column. The rows live as long
    // as any cursor over them. Throws ds::Error when `source` is closed or is this table.
    void cloneCursor(Table& source);

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace zd::ds
