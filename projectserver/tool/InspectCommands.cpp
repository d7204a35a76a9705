// members, actions and check: read a local project folder into the project data module and
// show what the model makes of it. The folder is only read.

#include "platform/dataset/Table.h"
#include "project/TDataModuleMRV.h"
#include "projectserver/tool/ProjectFolder.h"
#include "projectserver/tool/ShownTables.h"
#include "projectserver/tool/ToolCommand.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace zd::projecttool {

using project::TDataModuleMRV;

namespace {

// The file name reported for member problems and member findings.
constexpr std::string_view kMembersFile = "Members.xml";
// An AName equal to this text is reported by Checker as an undefined target.
constexpr std::string_view kUndefinedMember = "Undefined Member";

// A FolderError from opening the first argument is printed here. The returned nullopt makes each
// command exit with kCheckUnreadable.
std::optional<ProjectFolder> openFolder(ToolContext& c) {
    try {
        return ProjectFolder(c.args.at(0));
    } catch (const FolderError& e) {
        c.err << "zonedeck-project: " << e.what() << "\n";
    }
    return std::nullopt;
}

void printProblems(ToolContext& c, const std::vector<Problem>& problems) {
    for (const Problem& p : problems) {
        c.err << "zonedeck-project: " << p.file << ": " << p.reason << "\n";
    }
}

std::vector<std::string> idsOf(const std::vector<Column>& columns) {
    std::vector<std::string> ids;
    for (const Column& c : columns) {
        ids.push_back(c.id);
    }
    return ids;
}

// ---------------------------------------------------------------- members

const std::vector<Column>& memberColumns() {
    // Built once; each column uses its field name as both id and heading.
    static const std::vector<Column> columns = [] {
        std::vector<Column> out;
        for (const char* name :
             {"MemberID", "Name", "Group", "Address", "Version", "MemberType", "ModuleType",
              "ScreenID", "ScreenName", "ScreenGroup", "ScreenAddress"}) {
            out.push_back({name, name});
        }
        return out;
    }();
    return columns;
}

// The current member: its fields, the module-type code of its version number and its screen
// fields.
std::vector<Cell> memberRow(TDataModuleMRV& dm) {
    // Cells follow memberColumns order. ModuleType is not read from a field: it is derived from
    // the current member's version number, while every other cell reads the field of that name.
    std::vector<Cell> cells;
    for (const Column& column : memberColumns()) {
        if (column.id == "ModuleType") {
            cells.push_back(Cell::of(dm.ClearFactoryMemberType(dm.GetVersionNr())));
        } else {
            cells.push_back(Cell::of(dm.cdsMembers.fieldByName(column.id)));
        }
    }
    return cells;
}

// ---------------------------------------------------------------- actions

// Writes the rows of a shown table as they are walked.
class Listing final : public RowVisitor {
public:
    // Holds references, so the writer and the shown table must outlive the listing.
    Listing(ReportWriter& writer, const ShownTable& shown) : writer_(writer), shown_(shown) {}

    // The known flag is ignored, so rows under a group without a master row are still listed.
    void group(GroupInfo info, bool) override { writer_.beginGroup(std::move(info)); }
    // Reads each shown column's field on the current record, in column order, and counts the row
    // for the summary line.
    void row() override {
        std::vector<Cell> cells;
        cells.reserve(shown_.columns.size());
        for (const ShownColumn& c : shown_.columns) {
            cells.push_back(Cell::of(*c.field));
        }
        writer_.row(std::move(cells));
        ++rows_;
    }
    std::size_t rows() const { return rows_; }

private:
    ReportWriter& writer_;
    const ShownTable& shown_;
    std::size_t rows_ = 0;
};

// A table with a master source is marked grouped, because its rows are walked under their master
// rows.
SectionInfo sectionOf(const ShownTable& shown) {
    std::vector<Column> columns;
    for (const ShownColumn& c : shown.columns) {
        columns.push_back(c.column);
    }
    return {.title = shown.table->name(),
            .table = shown.table->name(),
            .file = shown.file,
            .columns = std::move(columns),
            .rowWord = "rows",
            .grouped = shown.table->masterSource() != nullptr};
}

// The tables an actions command asked for, or nullopt (after a message) for a word that names
// none of them.
std::optional<std::vector<const ShownTable*>> selectTables(ToolContext& c,
                                                           const std::vector<ShownTable>& all) {
    // With no table words, every table is selected, or with --member only those that follow a
    // member. Named tables keep their first order, and a repeated word is dropped.
    std::vector<const ShownTable*> selected;
    if (c.args.size() == 1) {
        for (const ShownTable& t : all) {
            if (!c.member || t.followsMember) {
                selected.push_back(&t);
            }
        }
        return selected;
    }
    for (std::size_t i = 1; i < c.args.size(); ++i) {
        const ShownTable* t = findShown(all, c.args[i]);
        if (t == nullptr) {
            c.err << "zonedeck-project: \"" << c.args[i]
                  << "\" is no action or screen table; one of:";
            for (const ShownTable& s : all) {
                // Table names are listed without their first three characters, matching the words
                // the command accepts.
                c.err << " " << s.table->name().substr(3);
            }
            c.err << "\n";
            return std::nullopt;
        }
        if (c.member && !t->followsMember) {
            c.err << "zonedeck-project: " << t->table->name()
                  << " does not follow a member, so --member cannot select its rows\n";
            return std::nullopt;
        }
        if (std::find(selected.begin(), selected.end(), t) == selected.end()) {
            selected.push_back(t);
        }
    }
    return selected;
}

// ---------------------------------------------------------------- check

const std::vector<Column>& findingColumns() {
    static const std::vector<Column> columns = {{"File", "File"},
                                                {"Table", "Table"},
                                                {"MemberID", "MemberID"},
                                                {"Row", "Row"},
                                                {"Finding", "Finding"}};
    return columns;
}

struct Finding {
    std::string file;
    std::string table;
    std::string memberId;
    std::string row;
    std::string text;
};

// Null shows as empty, text and memo values are quoted, and others are shown bare; a text abc
// shows as "abc" with quotes, an integer 5 as 5.
std::string shown(const ds::Value& v, ds::FieldType type) {
    if (v.isNull()) {
        return "empty";
    }
    const std::string text = v.toString();
    return type == ds::FieldType::Text || type == ds::FieldType::Memo ? "\"" + text + "\"" : text;
}

// Looks at each row of a shown table as the configuration tool would post it.
class Checker final : public RowVisitor {
public:
    // Looks up AName, ActionID and, only for tables that follow a member, MemberID once. It also
    // collects the fields that are not calculated, because only those are compared. masterOpen_ is
    // true only when a master table exists and is open.
    Checker(const ShownTable& shown, std::vector<Finding>& findings)
        : shown_(shown), table_(*shown.table), findings_(findings),
          aname_(table_.findField("AName")), actionId_(table_.findField("ActionID")),
          memberId_(shown.followsMember ? table_.findField("MemberID") : nullptr),
          rule_(table_.definition().beforePost) {
        for (int i = 0; i < table_.fieldCount(); ++i) {
            if (!table_.field(i).isCalculated()) {
                stored_.push_back(&table_.field(i));
            }
        }
        const ds::DataSource* source = table_.masterSource();
        masterOpen_ = source != nullptr && source->table() != nullptr && source->table()->isOpen();
    }

    // known is false when the group's master row is missing; the note for that case is built now
    // and added once per row below.
    void group(GroupInfo info, bool known) override {
        known_ = known;
        missing_ = known ? std::string() : info.heading + " is " + info.note;
    }

    // Checks run in this order: undefined target, missing master, then the rule comparison.
    void row() override {
        if (aname_ != nullptr && aname_->asString() == kUndefinedMember) {
            add("target \"" + (actionId_ != nullptr ? actionId_->asString() : std::string()) +
                "\" is \"" + std::string(kUndefinedMember) + "\"");
        }
        if (!known_) {
            // A missing master is reported only when the master table is open, so a master that
            // was never loaded does not add a finding to every row.
            if (masterOpen_) {
                add(missing_);
            }
            if (shown_.followsMember) {
                // The key comes from the owning member; without it there is nothing to
                // compare with.
                return;
            }
        }
        if (rule_) {
            compareWithRule();
        }
    }

private:
    // Runs the table's before-post rule on the row in edit, compares every stored field with
    // what the rule wrote, and drops the edit: nothing is stored.
    void compareWithRule() {
        // Captures the values before the edit so the rule's changes can be compared. Differences
        // are joined with "; ", for example `Key is 3, its before-post rule gives 4`. A failing
        // rule replaces any differences already gathered.
        std::vector<ds::Value> before;
        before.reserve(stored_.size());
        for (const ds::Field* f : stored_) {
            before.push_back(f->value());
        }
        std::string differences;
        // The rule runs on the row in edit, as it would on a post.
        table_.edit();
        try {
            rule_(table_);
            for (std::size_t i = 0; i < stored_.size(); ++i) {
                const ds::Value after = stored_[i]->value();
                if (after == before[i]) {
                    continue;
                }
                const ds::FieldType type = stored_[i]->type();
                differences += (differences.empty() ? "" : "; ") + stored_[i]->name() + " is " +
                               shown(before[i], type) + ", its before-post rule gives " +
                               shown(after, type);
            }
        } catch (const std::exception& e) {
            differences = std::string("its before-post rule fails: ") + e.what();
        }
        // The cancel runs after both success and failure, so the table keeps its loaded values.
        table_.cancel();
        if (!differences.empty()) {
            add(differences);
        }
    }

    // The same row can be reached under two members that share a MemberID, so a finding is kept
    // once per bookmark and text.
    void add(std::string text) {
        // Rows under two members with the same MemberID are visited twice.
        if (!seen_.emplace(table_.bookmark(), text).second) {
            return;
        }
        findings_.push_back({shown_.file, table_.name(),
                             memberId_ != nullptr ? memberId_->asString() : std::string(),
                             rowLabel(shown_), std::move(text)});
    }

    const ShownTable& shown_;
    ds::Table& table_;
    std::vector<Finding>& findings_;
    const ds::Field* aname_;
    const ds::Field* actionId_;
    const ds::Field* memberId_;
    ds::Handler rule_;
    std::vector<ds::Field*> stored_;
    bool masterOpen_ = false;
    // Starts true so that rows reached before any group call count as known.
    bool known_ = true;
    std::string missing_;
    std::set<std::pair<ds::Bookmark, std::string>> seen_;
};

} // namespace

// If the members fail to load, no section is written, but problems are still printed and passed to
// finish. The exit code is kExitOk only when the folder has no problems.
int runMembers(ToolContext& c) {
    std::optional<ProjectFolder> folder = openFolder(c);
    if (!folder) {
        return kCheckUnreadable;
    }
    TDataModuleMRV dm(c.home);
    const auto writer = makeReportWriter(
        c.format, c.out, {"members", folder->path().string(), idsOf(memberColumns()), false});
    if (folder->loadMembers(dm)) {
        writer->beginSection({.title = "cdsMembers",
                              .table = "cdsMembers",
                              .file = std::string(kMembersFile),
                              .columns = memberColumns(),
                              .rowWord = "members"});
        for (dm.cdsMembers.first(); !dm.cdsMembers.eof(); dm.cdsMembers.next()) {
            writer->row(memberRow(dm));
        }
        writer->endSection();
    }
    printProblems(c, folder->problems());
    writer->finish(folder->problems(), "");
    return folder->problems().empty() ? kExitOk : kExitFailed;
}

int runActions(ToolContext& c) {
    std::optional<ProjectFolder> folder = openFolder(c);
    if (!folder) {
        return kCheckUnreadable;
    }
    TDataModuleMRV dm(c.home);
    const std::vector<ShownTable> all = shownTables(dm);
    // The table words are checked before any table is loaded, so a bad word exits with kExitUsage
    // without reading table files.
    const auto selected = selectTables(c, all);
    if (!selected) {
        return kExitUsage;
    }
    const bool named = c.args.size() > 1;

    folder->loadMembers(dm);
    std::vector<Problem> extra;
    // An unknown --member is recorded as an extra problem, and the walk still runs.
    if (c.member && dm.cdsMembers.isOpen() && !dm.cdsMembers.locate("MemberID", *c.member)) {
        extra.push_back({std::string(kMembersFile), "cdsMembers", "holds no member " + *c.member});
    }
    // Each selected table, and the button tables whose actions are selected (their rows
    // group the actions); the module's order puts every master before its details.
    std::vector<const ShownTable*> shownNow;
    for (const ShownTable& t : all) {
        const bool wanted = std::find(selected->begin(), selected->end(), &t) != selected->end();
        bool master = false;
        for (const ShownTable* s : *selected) {
            const ds::DataSource* source = s->table->masterSource();
            master = master || (source != nullptr && source->table() == t.table);
        }
        // Masters of selected tables are loaded even when they are not asked for, because detail
        // rows are walked through them. Only wanted tables are shown, and load's last argument is
        // true only for tables named on the command line.
        if ((wanted || master) && folder->load(*t.table, t.file, wanted && named) && wanted) {
            shownNow.push_back(&t);
        }
    }

    std::vector<std::string> csvColumns = shownColumnIds();
    const auto writer =
        makeReportWriter(c.format, c.out, {"actions", folder->path().string(), csvColumns, true});
    std::size_t rows = 0;
    for (const ShownTable* t : shownNow) {
        writer->beginSection(sectionOf(*t));
        Listing listing(*writer, *t);
        walkRows(*t, c.member, listing);
        writer->endSection();
        rows += listing.rows();
    }
    std::vector<Problem> problems = folder->problems();
    problems.insert(problems.end(), extra.begin(), extra.end());
    printProblems(c, problems);
    // The summary counts rows and shown tables, for example "1 row in 2 tables".
    writer->finish(problems, std::to_string(rows) + (rows == 1 ? " row in " : " rows in ") +
                                 std::to_string(shownNow.size()) +
                                 (shownNow.size() == 1 ? " table" : " tables"));
    return problems.empty() ? kExitOk : kExitFailed;
}

// Folder problems become findings without a member or row. Each member's before-post rule is then
// run, and a ds::Error becomes a finding labelled with its Group and Address. Every loaded table
// is then walked without a member filter. kCheckClean is returned only when there are no findings,
// so folder problems alone give kCheckFindings.
int runCheck(ToolContext& c) {
    std::optional<ProjectFolder> folder = openFolder(c);
    if (!folder) {
        return kCheckUnreadable;
    }
    TDataModuleMRV dm(c.home);
    const std::vector<ShownTable> all = shownTables(dm);
    folder->loadMembers(dm);
    std::vector<const ShownTable*> loaded;
    for (const ShownTable& t : all) {
        // A table that fails to load is skipped; its problem, if the folder records one, already
        // appears among the findings.
        if (folder->load(*t.table, t.file, false)) {
            loaded.push_back(&t);
        }
    }

    std::vector<Finding> findings;
    for (const Problem& p : folder->problems()) {
        findings.push_back({p.file, p.table, "", "", p.reason});
    }
    if (dm.cdsMembers.isOpen()) {
        ds::Table& members = dm.cdsMembers;
        for (members.first(); !members.eof(); members.next()) {
            try {
                // Only ds::Error is turned into a finding; any other exception leaves runCheck.
                dm.cdsMembersBeforePost(members);
            } catch (const ds::Error& e) {
                findings.push_back({std::string(kMembersFile), members.name(),
                                    members.fieldByName("MemberID").asString(),
                                    "Group=" + members.fieldByName("Group").asString() +
                                        " Address=" + members.fieldByName("Address").asString(),
                                    e.what()});
            }
        }
    }
    for (const ShownTable* t : loaded) {
        Checker checker(*t, findings);
        walkRows(*t, std::nullopt, checker);
    }

    const auto writer = makeReportWriter(
        c.format, c.out, {"check", folder->path().string(), idsOf(findingColumns()), false});
    writer->beginSection(
        {.title = "findings", .columns = findingColumns(), .rowWord = "findings", .titled = false});
    for (Finding& f : findings) {
        writer->row({Cell::of(std::move(f.file)), Cell::of(std::move(f.table)),
                     Cell::of(std::move(f.memberId)), Cell::of(std::move(f.row)),
                     Cell::of(std::move(f.text))});
    }
    writer->endSection();
    // The summary reads "no findings", "1 finding" or the count followed by "findings".
    writer->finish(folder->problems(), findings.empty()
                                           ? std::string("no findings")
                                           : std::to_string(findings.size()) +
                                                 (findings.size() == 1 ? " finding" : " findings"));
    return findings.empty() ? kCheckClean : kCheckFindings;
}

} // namespace zd::projecttool
