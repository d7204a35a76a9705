#pragma once

#include "platform/dataset/Table.h"
#include "project/TDataModuleMRV.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace zd::inspect::test {

namespace fs = std::filesystem;
namespace ds = zd::ds;

using Assignments = std::initializer_list<std::pair<const char*, ds::Value>>;

// Writes a project folder with the tables of the project data module: rows go in through the
// module's own handlers (afterInsert fills the owner, beforePost the key), so the files hold
// what a configuration tool would have saved; `raw` rows skip the before-post rule to store a
// key or bytes the rule would not give.
class ProjectFolderBuilder {
public:
    explicit ProjectFolderBuilder(fs::path programDir) : dm(std::move(programDir)) {
        for (ds::Table* t : {&dm.cdsMembers, &dm.cdsLookup1, &dm.cdsMTLookup1}) {
            t->createDataSet();
        }
    }

    // A member; one out of range is stored as it is (the member rule is skipped for it).
    void member(const char* id, int group, int address, const char* name, const char* version,
                int memberType, Assignments more = {}) {
        ds::Table& m = dm.cdsMembers;
        const ds::Handler rule = m.definition().beforePost;
        m.setBeforePost({});
        m.append();
        m.fieldByName("MemberID").setAsString(id);
        m.fieldByName("Group").setAsInteger(group);
        m.fieldByName("Address").setAsInteger(address);
        m.fieldByName("Name").setAsString(name);
        m.fieldByName("Version").setAsString(version);
        m.fieldByName("MemberType").setAsInteger(memberType);
        for (const auto& [field, value] : more) {
            m.fieldByName(field).setValue(value);
        }
        m.post();
        m.setBeforePost(rule);
        for (ds::Table* lookup : {&dm.cdsLookup1, &dm.cdsMTLookup1}) {
            lookup->append();
            for (const char* f : {"MemberID", "Group", "Address", "Name", "On_Off"}) {
                lookup->fieldByName(f).setValue(m.fieldByName(f).value());
            }
            lookup->post();
        }
    }

    // Makes `id` the current member, so the rows added next belong to it.
    void owner(const char* id) {
        if (!dm.cdsMembers.locate("MemberID", id)) {
            throw std::runtime_error(std::string("no member ") + id);
        }
    }

    // A row of `table` (opened empty on first use), posted through its handlers.
    void row(ds::Table& table, Assignments values) { add(table, values, true); }
    // A row posted without the table's before-post rule.
    void raw(ds::Table& table, Assignments values) { add(table, values, false); }

    // Saves every table that has rows under its project file name.
    void save(const fs::path& dir) {
        fs::create_directories(dir);
        const std::pair<ds::Table*, const char*> files[] = {
            {&dm.cdsMembers, "Members.xml"},   {&dm.cdsSWC, "SWC.xml"},
            {&dm.cdsPSH, "PSH.xml"},           {&dm.cdsFdr1, "FDR1.xml"},
            {&dm.cdsOldLogic, "OldLogic.xml"}, {&dm.cdsMTNav, "MTNav.xml"},
            {&dm.cdsMTBut, "MTBut.xml"},       {&dm.cdsMTAct, "MTAct.xml"},
            {&dm.cdsEXTMSG, "EXTMSG.xml"},
        };
        for (const auto& [table, file] : files) {
            if (table->isOpen()) {
                table->saveToFile(dir / file);
            }
        }
    }

    project::TDataModuleMRV dm;

private:
    void add(ds::Table& table, Assignments values, bool rule) {
        if (!table.isOpen()) {
            table.createDataSet();
        }
        const ds::Handler handler = table.definition().beforePost;
        if (!rule) {
            table.setBeforePost({});
        }
        table.append();
        for (const auto& [field, value] : values) {
            table.fieldByName(field).setValue(value);
        }
        table.post();
        table.setBeforePost(handler);
    }
};

} // namespace zd::inspect::test
