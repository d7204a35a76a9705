/*
 * Runs one update check as an asynchronous GET. Check4Update abandons any running request, marks
 * the state Checking and starts the GET. UpdateInfoArrived stores the body as the update file,
 * reads the application's section back from it and sets RemoteRel, DownLoadFileWindows and
 * UpdateReady. EndCheck records Decided or Failed and emits checkFinished in both cases.
 */
#include "update/UpdateChecker.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "update/UpdateInfo.h"

#include <QNetworkAccessManager>
#include <string_view>
#include <system_error>
#include <utility>

namespace zd {

namespace {

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

UpdateChecker::UpdateChecker(const NetworkProfile& profile, std::filesystem::path programDir,
                             QObject* parent)
    : QObject(parent), profile_(profile), programDir_(std::move(programDir)),
      network_(new QNetworkAccessManager(this)) {}

UpdateChecker::~UpdateChecker() {
    // Cuts the pending GET loose so its finished signal cannot reach a destroyed checker.
    AbandonRequest();
}

void UpdateChecker::Check4Update(const QString& CurrentAppName, int CurrentAppRel) {
    CurrentApp = CurrentAppName;
    LocalRel = CurrentAppRel;
    AbandonRequest();
    state_ = CheckState::Checking;

    HttpRequest request;
    request.url = QUrl(fromStd(updateFileAddress(profile_.makerWebServer)), QUrl::StrictMode);
    request.maxBytes = static_cast<qint64>(kMaxUpdateFileSize);
    request.timeLimitMs = static_cast<int>(timeLimit_.count());
    get_ = new HttpGet(*network_, std::move(request), this);
    connect(get_, &HttpGet::finished, this, &UpdateChecker::UpdateInfoArrived);
}

void UpdateChecker::UpdateInfoArrived(const HttpResult& result) {
    // Deferred deletion, because the GET object is the sender of this call.
    get_->deleteLater();
    get_ = nullptr;
    if (!result.ok()) {
        EndCheck(CheckState::Failed);
        return;
    }
    const std::filesystem::path file = updateFilePath();
    try {
        writeFileAtomically(file, std::string_view(result.body.constData(),
                                                   static_cast<std::size_t>(result.body.size())));
    } catch (const std::system_error&) {
        EndCheck(CheckState::Failed);
        return;
    }
    const IniFile ini(file);
    // The section is read from the stored file, so the verdict matches what was written to disk.
    const UpdateInfo info = readUpdateInfo(ini, CurrentApp.toStdString());
    RemoteRel = info.remoteRel;
    DownLoadFileWindows = fromStd(info.downloadFile);
    // Example: LocalRel 12 with REL missing (read as 0) gives false, and REL 13 gives true. It is
    // set after RemoteRel and DownLoadFileWindows.
    UpdateReady = LocalRel < RemoteRel;
    EndCheck(CheckState::Decided);
}

void UpdateChecker::EndCheck(CheckState state) {
    state_ = state;
    Q_EMIT checkFinished();
}

void UpdateChecker::AbandonRequest() {
    if (!get_) {
        return;
    }
    // Disconnecting first means that any finished signal the abort causes cannot end the new check
    // as Failed.
    get_->disconnect(this);
    get_->abort();
    get_->deleteLater();
    get_ = nullptr;
}

QUrl UpdateChecker::downloadAddress() const {
    const QByteArray name = DownLoadFileWindows.toUtf8();
    return QUrl(fromStd(installerAddress(
                    profile_.makerWebServer,
                    std::string_view(name.constData(), static_cast<std::size_t>(name.size())))),
                QUrl::StrictMode);
}

std::filesystem::path UpdateChecker::updateFilePath() const {
    return programDir_ / std::string(kUpdateFileName);
}

} // namespace zd
