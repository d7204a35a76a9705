#pragma once

#include "projectserver/tool/ReportWriter.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zd::ds {
class Table;
}
namespace zd::project {
class TDataModuleMRV;
}

namespace zd::projecttool {

// A folder that cannot be listed (absent, not a folder, no permission).
class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A local project folder opened for reading. Files are found by their names in the project
// file set without regard to letter case (a project copied from Windows may say "swc.xml");
// an exact match wins over one that differs in case. Nothing in the folder is ever written:
// tables are loaded from the bytes read, never bound to their files, so closing them saves
// nothing.
class ProjectFolder {
public:
    // Lists `dir`. Throws FolderError naming the folder and the reason when it cannot be
    // listed.
    explicit ProjectFolder(std::filesystem::path dir);

    const std::filesystem::path& path() const { return dir_; }
    // The file of that name in the folder, nullopt when there is none.
    std::optional<std::filesystem::path> find(std::string_view name) const;

    // Loads `file` into `table`. A file that is missing (only when `required`), not a regular
    // file, unreadable or not a valid table file is recorded in problems() with the reason,
    // and the table is left closed. True when the table was loaded.
    bool load(ds::Table& table, const std::string& file, bool required);

    // Loads Members.xml into cdsMembers (required) and fills the project lookup cdsLookup1
    // and the mobile lookup cdsMTLookup1 from its rows, in file order. The lookups are open
    // (empty when Members.xml could not be loaded), and cdsLookup1 is left on its MemberID
    // index: the order every description leaves it in, so the rules that search it in its
    // current order give the same answer whichever tables are shown. True when Members.xml
    // was loaded.
    bool loadMembers(project::TDataModuleMRV& dm);

    // Every file that could not be read, in the order met.
    const std::vector<Problem>& problems() const { return problems_; }

private:
    std::filesystem::path dir_;
    std::map<std::string, std::filesystem::path> exact_;  // name -> path
    std::map<std::string, std::filesystem::path> folded_; // lower-case name -> first path
    std::vector<Problem> problems_;
};

} // namespace zd::projecttool
