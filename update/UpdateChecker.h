#pragma once

// The update check without its window: asks the maker's web server for the update file (one
// bounded GET), stores it as "Update.txt" in the program folder and decides UpdateReady.
// TUpdateCheck shows it; the main window's update area reads it.

#include "platform/http/HttpGet.h"
#include "platform/net/NetworkProfile.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <filesystem>

class QNetworkAccessManager;

namespace zd {

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    enum class CheckState {
        NotStarted, // no check asked for yet
        Checking,   // the request is out
        Decided,    // the update file was read; UpdateReady holds the verdict
        Failed,     // no usable answer (network, HTTP status, size or time limit, file write)
    };

    static constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};

    // `profile.makerWebServer` is the server asked; "Update.txt" is written into `programDir`.
    UpdateChecker(const NetworkProfile& profile, std::filesystem::path programDir,
                  QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Starts the check for the application `CurrentAppName` (the section read from the update
    // file) running release `CurrentAppRel`, and returns at once. checkFinished() follows,
    // also when the check fails. A check still running is abandoned first.
    void Check4Update(const QString& CurrentAppName, int CurrentAppRel);

    CheckState checkState() const { return state_; }
    // The address of the installer: the maker's web server, "/Software/" and
    // DownLoadFileWindows as one encoded path segment.
    QUrl downloadAddress() const;
    // Where the update file is stored.
    std::filesystem::path updateFilePath() const;
    // How long the whole request may take before the check counts as failed.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }

    int LocalRel = 0;
    int RemoteRel = 0;
    QString CurrentApp;
    // Written after RemoteRel and DownLoadFileWindows, so a reader seeing true sees both.
    bool UpdateReady = false;
    QString DownLoadFileWindows;

Q_SIGNALS:
    // The check has ended, decided or failed.
    void checkFinished();

private:
    void UpdateInfoArrived(const HttpResult& result);
    void EndCheck(CheckState state);
    void AbandonRequest();

    NetworkProfile profile_;
    std::filesystem::path programDir_;
    QNetworkAccessManager* network_;
    HttpGet* get_ = nullptr;
    std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
    CheckState state_ = CheckState::NotStarted;
};

} // namespace zd
