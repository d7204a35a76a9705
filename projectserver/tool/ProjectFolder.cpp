#include "projectserver/tool/ProjectFolder.h"

#include "platform/dataset/Table.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "project/TDataModuleMRV.h"

#include <system_error>

namespace zd::projecttool {
namespace fs = std::filesystem;

namespace {

// The engine names the table and the source of a file error; the folder's listing names the
// file already, so only the reason is kept.
std::string reasonOf(const ds::FileError& e, const ds::Table& table) {
    const std::string prefix = table.name() + ": table file '<memory>': ";
    std::string message = e.what();
    if (message.starts_with(prefix)) {
        message.erase(0, prefix.size());
    }
    return message;
}

// Switches a table's calculation handler off while its rows are only copied.
class CalcPaused {
public:
    explicit CalcPaused(ds::Table& table)
        : table_(table), handler_(table.definition().onCalcFields) {
        table_.setOnCalcFields({});
    }
    ~CalcPaused() { table_.setOnCalcFields(handler_); }
    CalcPaused(const CalcPaused&) = delete;
    CalcPaused& operator=(const CalcPaused&) = delete;

private:
    ds::Table& table_;
    ds::Handler handler_;
};

// Copies the fields `lookup` declares from every row of `members`, in the order the rows
// were read. A value the lookup cannot hold (a group beyond its small integer) stays empty.
void fillLookup(ds::Table& members, ds::Table& lookup) {
    lookup.close();
    lookup.createDataSet();
    if (!members.isOpen()) {
        return;
    }
    std::vector<std::pair<ds::Field*, const ds::Field*>> pairs;
    for (int i = 0; i < lookup.fieldCount(); ++i) {
        ds::Field& target = lookup.field(i);
        if (target.isCalculated()) {
            continue;
        }
        if (const ds::Field* source = members.findField(target.name());
            source != nullptr && !source->isCalculated()) {
            pairs.emplace_back(&target, source);
        }
    }
    for (members.first(); !members.eof(); members.next()) {
        lookup.append();
        for (auto& [target, source] : pairs) {
            if (source->isNull()) {
                continue;
            }
            try {
                target->setValue(source->value());
            } catch (const ds::Error&) {
                // out of the lookup's range: the member shows as far as it can be held
            }
        }
        lookup.post();
    }
}

} // namespace

ProjectFolder::ProjectFolder(fs::path dir) : dir_(std::move(dir)) {
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) {
        throw FolderError("the folder " + dir_.string() + " cannot be read: " +
                          (ec ? ec.message() : std::string("it is not a folder")));
    }
    fs::directory_iterator it(dir_, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        exact_.emplace(name, it->path());
        folded_.emplace(text::toAsciiLower(name), it->path());
    }
    if (ec) {
        throw FolderError("the folder " + dir_.string() + " cannot be read: " + ec.message());
    }
}

std::optional<fs::path> ProjectFolder::find(std::string_view name) const {
    if (const auto at = exact_.find(std::string(name)); at != exact_.end()) {
        return at->second;
    }
    if (const auto at = folded_.find(text::toAsciiLower(name)); at != folded_.end()) {
        return at->second;
    }
    return std::nullopt;
}

bool ProjectFolder::load(ds::Table& table, const std::string& file, bool required) {
    // Never bound to a file, so closing (now or when the module goes) saves nothing.
    table.setFileName({});
    table.close();
    const std::optional<fs::path> path = find(file);
    if (!path) {
        if (required) {
            problems_.push_back({file, table.name(), "missing from the folder"});
        }
        return false;
    }
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) {
        problems_.push_back({file, table.name(), "not a regular file"});
        return false;
    }
    std::string bytes;
    try {
        bytes = readWholeFile(*path);
    } catch (const std::system_error& e) {
        problems_.push_back({file, table.name(), "cannot be read: " + e.code().message()});
        return false;
    }
    try {
        table.loadFromXml(bytes);
    } catch (const ds::FileError& e) {
        problems_.push_back({file, table.name(), reasonOf(e, table)});
        return false;
    }
    return true;
}

bool ProjectFolder::loadMembers(project::TDataModuleMRV& dm) {
    const bool loaded = load(dm.cdsMembers, "Members.xml", true);
    if (loaded) {
        // File order, and no screen fields computed while the lookups are still empty.
        CalcPaused paused(dm.cdsMembers);
        dm.cdsMembers.setIndexName("");
        fillLookup(dm.cdsMembers, dm.cdsLookup1);
        fillLookup(dm.cdsMembers, dm.cdsMTLookup1);
        dm.cdsMembers.setIndexName(dm.cdsMembers.definition().indexName);
    } else {
        fillLookup(dm.cdsMembers, dm.cdsLookup1);
        fillLookup(dm.cdsMembers, dm.cdsMTLookup1);
    }
    dm.cdsLookup1.setIndexName("cdsLookup1IndexMemberID");
    if (loaded) {
        dm.cdsMembers.first();
    }
    return loaded;
}

} // namespace zd::projecttool
