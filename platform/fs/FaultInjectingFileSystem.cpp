/*
 * Wraps another FileSystem so tests can make chosen operations fail. createNew, rename and remove
 * consult inject() before passing on. Every created file is wrapped in a FaultyFile, which
 * consults inject() for writes, syncs and closes under the path the file was created with.
 * inject() walks the fault list under the mutex, updates the skip and times counters in place and
 * tallies failures per operation, so firing and counting stay consistent across threads.
 */
#include "platform/fs/FaultInjectingFileSystem.h"

#include <numeric>
#include <utility>

namespace zd {
namespace {

using Op = FaultInjectingFileSystem::Op;

// Holds a reference back to the owner, which therefore has to outlive it.
class FaultyFile final : public WritableFile {
public:
    FaultyFile(FaultInjectingFileSystem& owner, std::filesystem::path path,
               std::unique_ptr<WritableFile> file)
        : owner_(owner), path_(std::move(path)), file_(std::move(file)) {}

    // A full disk takes part of the bytes before it refuses the rest: half go through, so
    // the temporary file really holds a partial write.
    std::error_code append(std::string_view bytes) override {
        if (const auto error = owner_.inject(Op::Write, path_)) {
            // For 10 bytes, 5 are written and then the injected error is returned. When that
            // partial write itself fails, its own error is returned instead.
            if (const auto partial = file_->append(bytes.substr(0, bytes.size() / 2))) {
                return partial;
            }
            return error;
        }
        return file_->append(bytes);
    }

    std::error_code sync() override {
        if (const auto error = owner_.inject(Op::Sync, path_)) {
            return error;
        }
        return file_->sync();
    }

    // The file is closed either way, as close(2) does.
    std::error_code close() override {
        // The real file is closed even when a fault fires; the injected error takes precedence
        // over the real result.
        const auto error = owner_.inject(Op::Close, path_);
        const auto closed = file_->close();
        return error ? error : closed;
    }

private:
    FaultInjectingFileSystem& owner_;
    std::filesystem::path path_;
    std::unique_ptr<WritableFile> file_;
};

bool matches(const FaultInjectingFileSystem::Fault& fault, Op op,
             const std::filesystem::path& path) {
    if (fault.op != op) {
        return false;
    }
    // Folders compare after lexical normalization, so "a/./b" matches "a/b". The file name only
    // has to contain fault.name as a substring.
    if (!fault.folder.empty() &&
        path.parent_path().lexically_normal() != fault.folder.lexically_normal()) {
        return false;
    }
    return fault.name.empty() || path.filename().string().find(fault.name) != std::string::npos;
}

} // namespace

void FaultInjectingFileSystem::add(Fault fault) {
    const std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultInjectingFileSystem::clear() {
    const std::lock_guard lock(mutex_);
    faults_.clear();
}

int FaultInjectingFileSystem::failures(Op op) const {
    const std::lock_guard lock(mutex_);
    return failures_[static_cast<std::size_t>(op)];
}

int FaultInjectingFileSystem::failures() const {
    const std::lock_guard lock(mutex_);
    return std::accumulate(failures_.begin(), failures_.end(), 0);
}

std::error_code FaultInjectingFileSystem::inject(Op op, const std::filesystem::path& path) {
    const std::lock_guard lock(mutex_);
    // Faults are tried in the order added, and the first that fires decides. An exhausted fault
    // (times 0) lets later ones be tried. With skip 1 and times 2, the first matching call passes,
    // the next two fail and all later ones pass.
    for (Fault& fault : faults_) {
        if (!matches(fault, op, path)) {
            continue;
        }
        if (fault.skip > 0) {
            --fault.skip;
            continue;
        }
        if (fault.times == 0) {
            continue;
        }
        if (fault.times > 0) {
            --fault.times;
        }
        // Op values index failures_, whose six slots match the six operations.
        ++failures_[static_cast<std::size_t>(op)];
        return std::make_error_code(fault.error);
    }
    return {};
}

std::unique_ptr<WritableFile> FaultInjectingFileSystem::createNew(const std::filesystem::path& path,
                                                                  std::error_code& error) {
    // An injected create error means the base file system is never asked, so no file appears.
    if ((error = inject(Op::Create, path))) {
        return nullptr;
    }
    auto file = base_.createNew(path, error);
    if (!file) {
        return nullptr;
    }
    return std::make_unique<FaultyFile>(*this, path, std::move(file));
}

std::error_code FaultInjectingFileSystem::rename(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) {
    // Matched against the destination, which is the path a fault names for Rename.
    if (const auto error = inject(Op::Rename, to)) {
        return error;
    }
    return base_.rename(from, to);
}

std::error_code FaultInjectingFileSystem::remove(const std::filesystem::path& path) {
    if (const auto error = inject(Op::Remove, path)) {
        return error;
    }
    return base_.remove(path);
}

} // namespace zd
