#include "projectserver/tool/ShownTables.h"

#include "platform/dataset/Table.h"
#include "platform/text/AsciiCase.h"
#include "project/TDataModuleMRV.h"
#include "projectserver/uFileNames.h"

#include <unordered_set>

namespace zd::projecttool {

namespace {

struct ColumnRule {
    std::string_view id;
    bool identifies;
};

// Every column a shown table may have, in the order they are shown: the module key, the
// owner, the fields that place the row (screen, button, input, register, action number), the
// target and function, the screen bytes, the few member fields of the additional members and
// the screen settings, then the calculated description fields.
constexpr ColumnRule kColumns[] = {
    {"ModuleKey", false}, {"MemberID", false}, {"SelectionID", true}, {"Name", false},
    {"Screen", true},     {"Button", true},    {"Caption", false},    {"Switch", true},
    {"Register", true},   {"ActionNr", true},  {"Indexer", false},    {"ActionID", true},
    {"Function", false},  {"Flank", false},    {"lsb", false},        {"msb", false},
    {"Group", false},     {"Address", false},  {"Version", false},    {"ProjectName", false},
    {"Comfort1", false},  {"Comfort2", false}, {"Comfort3", false},   {"Comfort4", false},
    {"AActionNr", false}, {"Aad", false},      {"Agr", false},        {"AName", false},
    {"Afct", false},      {"AFlank", false},   {"ActionCapt", false}, {"Active", false},
    {"IndAd", false},     {"IndGr", false},
};

// Group, Address and Version are member fields only in a table of members (the button tables
// carry fields of those names that nothing interprets); Button links an action to its button
// (the screens carry a flag of that name).
bool shownWithTarget(std::string_view id, bool hasTarget) {
    if (id == "Group" || id == "Address" || id == "Version") {
        return !hasTarget;
    }
    if (id == "Button") {
        return hasTarget;
    }
    return true;
}

std::vector<ShownColumn> columnsOf(ds::Table& table) {
    std::vector<ShownColumn> columns;
    const bool hasTarget = table.findField("ActionID") != nullptr;
    for (const ColumnRule& rule : kColumns) {
        if (rule.id == "ModuleKey") {
            // The module key is the first field of every module action table.
            if (table.fieldCount() > 0 &&
                text::toAsciiLower(table.field(0).name()).ends_with("moduleid")) {
                ds::Field& key = table.field(0);
                columns.push_back({{std::string(rule.id), key.name()}, &key, false});
            }
            continue;
        }
        if (!shownWithTarget(rule.id, hasTarget)) {
            continue;
        }
        if (ds::Field* field = table.findField(rule.id)) {
            const std::string id(rule.id);
            columns.push_back({{id, id}, field, rule.identifies});
        }
    }
    return columns;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The heading and master fields of a group, from the master's current row.
GroupInfo groupOf(ds::Table& master, const std::string& key) {
    GroupInfo info;
    const auto text = [&master](std::string_view name) {
        const ds::Field* f = master.findField(name);
        return f != nullptr ? f->asString() : std::string();
    };
    const auto add = [&master, &info](std::string_view name) {
        if (const ds::Field* f = master.findField(name)) {
            info.master.emplace_back(std::string(name), Cell::of(*f));
        }
    };
    if (master.name() == "cdsMembers") {
        for (const std::string_view name : {"MemberID", "Name", "Group", "Address", "Version"}) {
            add(name);
        }
        info.heading = "member " + key + " " + quoted(text("Name")) + " (group " + text("Group") +
                       ", address " + text("Address") + ")";
    } else if (master.name() == "cdsMTNav") {
        for (const std::string_view name : {"Screen", "Name", "Caption"}) {
            add(name);
        }
        info.heading = "screen " + key + " " + quoted(text("Caption"));
    } else {
        for (const std::string_view name : {"Name", "Screen", "Caption"}) {
            add(name);
        }
        info.heading =
            "button " + key + " " + quoted(text("Caption")) + " on screen " + text("Screen");
    }
    return info;
}

GroupInfo missingGroupOf(const ds::Table& master, const std::string& masterField,
                         const std::string& key) {
    GroupInfo info;
    const std::string kind = master.name() == "cdsMembers" ? "member"
                             : master.name() == "cdsMTNav" ? "screen"
                                                           : "button";
    info.heading = kind + " " + key;
    info.master.emplace_back(masterField, Cell::of(key));
    const std::string file = projectFileOf(master);
    info.note = "not in " + (file.empty() ? master.name() : file);
    return info;
}

// Detaches a table from its master for a while; the declared link comes back afterwards.
class Unlinked {
public:
    explicit Unlinked(ds::Table& table) : table_(table), source_(table.masterSource()) {
        if (source_ != nullptr) {
            table_.setMasterSource(nullptr);
        }
    }
    ~Unlinked() {
        if (source_ != nullptr) {
            table_.setMasterSource(source_);
        }
    }
    Unlinked(const Unlinked&) = delete;
    Unlinked& operator=(const Unlinked&) = delete;

private:
    ds::Table& table_;
    ds::DataSource* source_;
};

} // namespace

std::string projectFileOf(const ds::Table& table) {
    const std::string& name = table.name();
    if (!name.starts_with("cds")) {
        return {};
    }
    const std::string wanted = text::toAsciiLower(name.substr(3)) + ".xml";
    for (int i = 0; i <= kLastProjectFileNr; ++i) {
        std::string file = GetProjectFileName(i);
        if (text::toAsciiLower(file) == wanted) {
            return file;
        }
    }
    return {};
}

std::vector<ShownTable> shownTables(project::TDataModuleMRV& dm) {
    // Tables of the file set that hold no actions or screens.
    const std::unordered_set<const ds::Table*> others = {&dm.cdsMembers, &dm.cdsNuvoPlayers,
                                                         &dm.cdsNuvoFavorites};
    std::vector<ShownTable> shown;
    for (ds::Table* table : dm.tables()) {
        std::string file = projectFileOf(*table);
        if (file.empty() || others.contains(table)) {
            continue;
        }
        shown.push_back({table, std::move(file), columnsOf(*table),
                         table->definition().masterSource == &dm.dsMembers});
    }
    return shown;
}

std::vector<std::string> shownColumnIds() {
    std::vector<std::string> ids;
    for (const ColumnRule& rule : kColumns) {
        ids.emplace_back(rule.id);
    }
    return ids;
}

const ShownTable* findShown(const std::vector<ShownTable>& tables, std::string_view word) {
    const std::string w = text::toAsciiLower(word);
    for (const ShownTable& t : tables) {
        const std::string name = text::toAsciiLower(t.table->name());
        if (w == name || w == name.substr(3) || w == text::toAsciiLower(t.file)) {
            return &t;
        }
    }
    return nullptr;
}

std::string rowLabel(const ShownTable& shown) {
    std::string label;
    for (const ShownColumn& c : shown.columns) {
        if (!c.identifies || c.field->isNull()) {
            continue;
        }
        label += (label.empty() ? "" : " ") + c.column.title + "=" + c.field->asString();
    }
    return label;
}

void walkRows(const ShownTable& shown, const std::optional<std::string>& onlyMaster,
              RowVisitor& visitor) {
    ds::Table& table = *shown.table;
    ds::DataSource* source = table.masterSource();
    ds::Table* master = source != nullptr ? source->table() : nullptr;
    if (master == nullptr) {
        for (table.first(); !table.eof(); table.next()) {
            visitor.row();
        }
        return;
    }
    const std::string masterField = table.definition().masterFields;
    const std::string detailField =
        table.definition().detailFields.empty() ? masterField : table.definition().detailFields;

    // Each master row in the master's own order; a master that is itself a detail (the
    // buttons of a screen) is walked whole.
    std::unordered_set<std::string> keys;
    if (master->isOpen()) {
        Unlinked wholeMaster(*master);
        for (master->first(); !master->eof(); master->next()) {
            const std::string key = master->fieldByName(masterField).asString();
            keys.insert(key);
            if (onlyMaster && key != *onlyMaster) {
                continue;
            }
            table.first();
            if (table.eof()) {
                continue; // a master without rows shows nothing
            }
            visitor.group(groupOf(*master, key), true);
            for (; !table.eof(); table.next()) {
                visitor.row();
            }
        }
    }

    // Rows no master row shows. The active index of a detail leads with its link field, so
    // the rows of one missing master come together.
    Unlinked all(table);
    bool inGroup = false;
    std::string current;
    for (table.first(); !table.eof(); table.next()) {
        const std::string key = table.fieldByName(detailField).asString();
        if (keys.contains(key) || (onlyMaster && key != *onlyMaster)) {
            continue;
        }
        if (!inGroup || key != current) {
            visitor.group(missingGroupOf(*master, masterField, key), false);
            inGroup = true;
            current = key;
        }
        visitor.row();
    }
}

} // namespace zd::projecttool
