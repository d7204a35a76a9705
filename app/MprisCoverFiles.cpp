#include "app/MprisCoverFiles.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileSystem.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QUrl>
#include <exception>
#include <system_error>

namespace zd {

namespace {

namespace fs = std::filesystem;

// Matches only names that store produces, e.g. "cover-0123456789abcdef.png", so other files in the
// folder are left alone.
bool isCoverFile(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.starts_with("cover-") && name.ends_with(".png");
}

} // namespace

MprisCoverFiles::MprisCoverFiles(fs::path folder) : folder_(std::move(folder)) {
    std::error_code ec;
    // With the error_code overload, a folder that does not exist yet gives an empty loop instead
    // of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, ec)) {
        if (isCoverFile(entry.path())) {
            (void)currentFileSystem().remove(entry.path());
        }
    }
}

MprisCoverFiles::~MprisCoverFiles() {
    removeCurrent();
    std::error_code ec;
    // The folder goes only when it is empty and could be checked, so anything else placed there
    // stays.
    if (fs::is_empty(folder_, ec) && !ec) {
        fs::remove(folder_, ec);
    }
}

QString MprisCoverFiles::store(const QImage& picture) {
    if (picture.isNull()) {
        removeCurrent();
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        removeCurrent();
        return {};
    }
    const QByteArray digest = QCryptographicHash::hash(png, QCryptographicHash::Sha1).toHex();
    // The file is named from the first 16 hex digits of the SHA-1. The same picture gives the same
    // name, so storing it again writes nothing; a changed picture gets a new address.
    const fs::path file = folder_ / ("cover-" + std::string(digest.constData(), 16) + ".png");
    if (file != current_) {
        try {
            std::error_code ec;
            fs::create_directories(folder_, ec);
            writeFileAtomically(
                file, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
        } catch (const std::exception&) {
            // On a failed write the previous file is removed as well, and the caller gets empty
            // text.
            removeCurrent();
            return {};
        }
        // The old file is removed only after the new one is fully in place.
        removeCurrent();
        current_ = file;
    }
    // toEncoded percent-encodes the path, e.g. a space in the folder name becomes %20.
    return QString::fromUtf8(
        QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded());
}

void MprisCoverFiles::removeCurrent() {
    if (current_.empty()) {
        return;
    }
    (void)currentFileSystem().remove(current_);
    current_.clear();
}

} // namespace zd
