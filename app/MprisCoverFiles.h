#pragma once

// The cover picture as a file for the desktop's media controls, which read covers by file://
// address. Each picture gets a name of its own (from its contents), so a desktop that keeps
// the last picture it read by address shows the new one; only the current file is kept.

#include <QString>
#include <filesystem>

class QImage;

namespace zd {

class MprisCoverFiles {
public:
    // Files go to `folder` (created when needed). Cover files left by an earlier run that did
    // not end normally are removed.
    explicit MprisCoverFiles(std::filesystem::path folder);
    // Removes the current file, and the folder when that leaves it empty.
    ~MprisCoverFiles();

    MprisCoverFiles(const MprisCoverFiles&) = delete;
    MprisCoverFiles& operator=(const MprisCoverFiles&) = delete;

    // Writes `picture` as PNG (atomically: a reader never sees half a file) and removes the
    // previous file; the new file's file:// address. A null picture, or one that cannot be
    // written, gives the empty text and no file.
    QString store(const QImage& picture);

    const std::filesystem::path& folder() const { return folder_; }

private:
    void removeCurrent();

    std::filesystem::path folder_;
    std::filesystem::path current_;
};

} // namespace zd
