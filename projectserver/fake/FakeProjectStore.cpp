/*
 * Implements the project server's remote methods over a folder tree. handle takes the store's lock
 * and calls dispatch, and any exception it catches becomes the error text of the reply. dispatch
 * checks the "TServerMethods1." prefix and, for every method but GetProjects, a usable project
 * name, then picks the method by name. Args checks the parameters, and fileNameOf turns file
 * numbers into names through the shared lookups. Reads return counts, versions and file streams,
 * and a missing file gives an empty stream; puts write atomically and then raise the version in
 * the project's server.ini. The setup helpers take the same lock as handle.
 */
#include "projectserver/fake/FakeProjectStore.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "projectserver/ProjectTransfer.h"
#include "projectserver/uFileNames.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace zd::fake {
namespace fs = std::filesystem;
using rpc::ParamType;
using rpc::ReplyMessage;
using rpc::StreamValue;
using rpc::Value;

namespace {

// Each project keeps its server versions in this file, directly in the project folder.
constexpr std::string_view kServerIni = "server.ini";

// A failure that becomes the error text of the reply.
struct CallFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checks a call's parameters against an exact list of types in the constructor, so the accessors
// below can use std::get without a check. On a wrong count or type it throws with the method and
// the expected types in parentheses. Holds a reference to the call, so it must not outlive it.
class Args {
public:
    Args(const rpc::CallMessage& call, std::initializer_list<ParamType> types) : call_(call) {
        // When the counts differ, ok is already false, so the loop below never indexes params. It
        // still runs to the end to build the full expected signature for the message.
        bool ok = call.params.size() == types.size();
        std::size_t i = 0;
        std::string expected;
        for (const auto t : types) {
            expected += (i == 0 ? "" : ", ");
            expected += rpc::typeName(t);
            if (ok && rpc::typeOf(call.params[i]) != t) {
                ok = false;
            }
            ++i;
        }
        if (!ok) {
            throw CallFailure(call.method + " takes (" + expected + ")");
        }
    }
    const std::string& text(std::size_t i) const { return std::get<std::string>(call_.params[i]); }
    std::int32_t number(std::size_t i) const { return std::get<std::int32_t>(call_.params[i]); }
    const StreamValue& stream(std::size_t i) const {
        return std::get<StreamValue>(call_.params[i]);
    }

private:
    const rpc::CallMessage& call_;
};

// Builds a reply without an error text. An empty optional is a slot with no value, so a result at
// position 2 is written as {{}, {}, value}.
ReplyMessage values(std::vector<std::optional<Value>> v) {
    return ReplyMessage{{}, std::move(v)};
}

// A missing path, or one that is not a regular file, gives a default StreamValue rather than an
// error, so a read of an absent file still succeeds.
std::optional<Value> fileValue(const fs::path& file) {
    if (!fs::is_regular_file(file)) {
        return Value{StreamValue{}};
    }
    return Value{StreamValue{readWholeFile(file)}};
}

// Every project and sub-project name goes through isUsableFolderName before it becomes a path
// component. A refused name throws and so becomes an error reply.
std::string checkedName(const std::string& name, const char* what) {
    if (!isUsableFolderName(name)) {
        throw CallFailure(std::string("\"") + name + "\" is not a usable " + what + " name");
    }
    return name;
}

// The names are sorted so that a sub-project number picks the same folder on each call. A path
// that is not a directory gives an empty list.
std::vector<std::string> subFolders(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return names;
    }
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.is_directory()) {
            names.push_back(e.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The lookup returns an empty name for a number without a file. This turns that case into an error
// that names the file set and the number.
std::string fileNameOf(std::string (*lookup)(int), std::int32_t nr, const char* set) {
    std::string name = lookup(nr);
    if (name.empty()) {
        throw CallFailure("there is no " + std::string(set) + " file number " + std::to_string(nr));
    }
    return name;
}

} // namespace

// The root is created up front, so GetProjects on a new store lists nothing instead of failing.
FakeProjectStore::FakeProjectStore(fs::path root) : root_(std::move(root)) {
    fs::create_directories(root_);
}

void FakeProjectStore::putFile(const std::string& project, const fs::path& relative,
                               std::string_view bytes) {
    std::lock_guard lock(mutex_);
    const fs::path target = root_ / checkedName(project, "project") / relative;
    fs::create_directories(target.parent_path());
    writeFileAtomically(target, bytes);
}

// The project folder is created first, so a version can be set before any file exists.
void FakeProjectStore::setVersion(const std::string& project, const std::string& section,
                                  const std::string& key, int version) {
    std::lock_guard lock(mutex_);
    const fs::path dir = root_ / checkedName(project, "project");
    fs::create_directories(dir);
    IniFile(dir / kServerIni).writeInteger(section, key, version);
}

int FakeProjectStore::version(const std::string& project, const std::string& section,
                              const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    return IniFile(root_ / project / kServerIni).readInteger(section, key, def);
}

// The lock is held for the whole dispatch. Any std::exception, including filesystem errors from a
// write, becomes the reply's error text with no values.
ReplyMessage FakeProjectStore::handle(const rpc::CallMessage& call) {
    std::lock_guard lock(mutex_);
    try {
        return dispatch(call);
    } catch (const std::exception& e) {
        return ReplyMessage{std::string(e.what()), {}};
    }
}

// Runs only under the lock taken in handle.
ReplyMessage FakeProjectStore::dispatch(const rpc::CallMessage& call) {
    const std::string prefix = "TServerMethods1.";
    if (!call.method.starts_with(prefix)) {
        throw CallFailure("unknown method \"" + call.method + "\"");
    }
    const std::string name = call.method.substr(prefix.size());
    using T = ParamType;

    // One line per project folder, each ending in a newline. For example, folders B and A give
    // "A\nB\n", and an empty root gives "".
    if (name == "GetProjects") {
        Args(call, {});
        std::string list;
        for (const auto& p : subFolders(root_)) {
            list += p + "\n";
        }
        return values({Value{list}});
    }

    // Every other method starts with the project.
    if (call.params.empty() || rpc::typeOf(call.params[0]) != T::Text) {
        // This check comes before the name lookup, so an unknown method without a text first
        // parameter gets this message instead of "unknown method".
        throw CallFailure(call.method + " takes the project as its first parameter");
    }
    const std::string project = checkedName(std::get<std::string>(call.params[0]), "project");
    const fs::path dir = root_ / project;
    // Only the PutFile methods may reach a project folder that does not exist yet; they create it.
    const bool isPut = name.starts_with("PutFile");
    if (!isPut && !fs::is_directory(dir)) {
        throw CallFailure("unknown project \"" + project + "\"");
    }
    // Bound to the project's server.ini, which may not exist yet.
    IniFile versions(dir / kServerIni);
    // Raises a stored version by one and treats a negative or missing value as 0. Missing gives 1,
    // -5 gives 1, and 3 gives 4.
    const auto bump = [&](const std::string& section, const std::string& key) {
        versions.writeInteger(section, key, std::max(0, versions.readInteger(section, key, 0)) + 1);
    };

    if (name == "FileVersion") {
        Args a(call, {T::Text, T::Int32});
        const std::string file = fileNameOf(&GetProjectFileName, a.number(1), "project");
        // The default separates the cases: an existing file with no recorded version reports 0,
        // and a missing file reports -1.
        const int def = fs::is_regular_file(dir / file) ? 0 : -1;
        return values({{}, {}, Value{versions.readInteger("version", file, def)}});
    }
    if (name == "GetFile") {
        Args a(call, {T::Text, T::Int32});
        return values(
            {{}, {}, fileValue(dir / fileNameOf(&GetProjectFileName, a.number(1), "project"))});
    }
    if (name == "GetMobiel" || name == "GetTouch") {
        Args(call, {T::Text});
        // The count of sub-project folders goes in the second slot.
        const auto n = subFolders(dir / (name == "GetMobiel" ? "Mobiel" : "Touch")).size();
        return values({{}, Value{static_cast<std::int32_t>(n)}});
    }
    if (name == "GetMobielNaamVersie" || name == "GetTouchNaamVersie") {
        Args a(call, {T::Text, T::Int32, T::Text, T::Int32});
        const bool mobiel = name == "GetMobielNaamVersie";
        const auto names = subFolders(dir / (mobiel ? "Mobiel" : "Touch"));
        const std::int32_t nr = a.number(1);
        // nr indexes the sorted folder list, so folders B and A make nr 0 mean A. A negative or
        // too large number throws.
        if (nr < 0 || static_cast<std::size_t>(nr) >= names.size()) {
            throw CallFailure("there is no " + std::string(mobiel ? "mobile" : "touch") +
                              " sub-project number " + std::to_string(nr));
        }
        const std::string& sub = names[static_cast<std::size_t>(nr)];
        const int v = versions.readInteger(mobiel ? "mobiel" : "touch", sub, 0);
        return values({{}, {}, Value{sub}, Value{static_cast<std::int32_t>(v)}});
    }
    if (name == "GetFileMobiel" || name == "GetFileTouch") {
        Args a(call, {T::Text, T::Text, T::Int32});
        const bool mobiel = name == "GetFileMobiel";
        const std::string sub = checkedName(a.text(1), "sub-project");
        const std::string file = mobiel ? fileNameOf(&GetMobielFileName, a.number(2), "mobile")
                                        : fileNameOf(&GetTouchFileName, a.number(2), "touch");
        return values({{}, {}, {}, fileValue(dir / (mobiel ? "Mobiel" : "Touch") / sub / file)});
    }
    if (name == "GetServerData") {
        Args(call, {T::Text});
        std::int32_t n = 0;
        // Counts the server data numbers 0 through kLastServerDataFileNr whose file exists in
        // ServerData.
        for (int k = 0; k <= kLastServerDataFileNr; ++k) {
            n += fs::is_regular_file(dir / "ServerData" / GetServerDataFileName(k)) ? 1 : 0;
        }
        return values({{}, Value{n}});
    }
    if (name == "GetServerDataNaamVersie") {
        Args a(call, {T::Text, T::Int32, T::Int32});
        // Called only to reject an unknown number. The version is keyed by the number's decimal
        // text, so number 3 reads key "3".
        fileNameOf(&GetServerDataFileName, a.number(1), "server data");
        const int v = versions.readInteger("serverdata", std::to_string(a.number(1)), 0);
        return values({{}, {}, Value{static_cast<std::int32_t>(v)}});
    }
    if (name == "GetFileServerData") {
        Args a(call, {T::Text, T::Int32});
        return values({{},
                       {},
                       fileValue(dir / "ServerData" /
                                 fileNameOf(&GetServerDataFileName, a.number(1), "server data"))});
    }
    if (name == "PutFile") {
        Args a(call, {T::Text, T::Int32, T::Stream});
        const std::string file = fileNameOf(&GetProjectFileName, a.number(1), "project");
        // A stream without bytes is refused before anything is written.
        if (!a.stream(2).bytes) {
            throw CallFailure("PutFile without a stream");
        }
        fs::create_directories(dir);
        writeFileAtomically(dir / file, *a.stream(2).bytes);
        // The bump comes after the write, so a failed write leaves the version unchanged.
        bump("version", file);
        return values({});
    }
    if (name == "PutFileMobiel" || name == "PutFileTouch") {
        Args a(call, {T::Text, T::Text, T::Int32, T::Stream});
        const bool mobiel = name == "PutFileMobiel";
        const std::string sub = checkedName(a.text(1), "sub-project");
        const std::string file = mobiel ? fileNameOf(&GetMobielFileName, a.number(2), "mobile")
                                        : fileNameOf(&GetTouchFileName, a.number(2), "touch");
        if (!a.stream(3).bytes) {
            throw CallFailure(name + " without a stream");
        }
        const fs::path subDir = dir / (mobiel ? "Mobiel" : "Touch") / sub;
        fs::create_directories(subDir);
        writeFileAtomically(subDir / file, *a.stream(3).bytes);
        // The version is keyed by the sub-project, not the file, so a put of any file raises the
        // sub-project's one version.
        bump(mobiel ? "mobiel" : "touch", sub);
        return values({});
    }
    // Reached for names that carry the prefix but match no method.
    throw CallFailure("unknown method \"" + call.method + "\"");
}

} // namespace zd::fake
