#pragma once

#include "platform/net/NetworkProfile.h"
#include "update/UrlOpener.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <filesystem>

class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPlainTextEdit;

namespace zd {
class SvgPicture;
}

// The update-check window. Check4Update asks the maker's web server for the update file
// without blocking: the answer arrives on the UI thread, is stored as "Update.txt" in the
// program folder and decides UpdateReady. The window itself is shown modally on request.
class TUpdateCheck : public QDialog {
    Q_OBJECT
public:
    enum class CheckState {
        NotStarted, // no check asked for yet
        Checking,   // the request is out
        Decided,    // the update file was read; UpdateReady holds the verdict
        Failed,     // no usable answer (network, HTTP status, size or time limit, file write)
    };

    // `profile.makerWebServer` is the server asked; "Update.txt" is written into `programDir`.
    // `opener` receives the installer address (empty: QDesktopServices::openUrl).
    TUpdateCheck(const zd::NetworkProfile& profile, std::filesystem::path programDir,
                 UrlOpener opener, QWidget* parent = nullptr);
    ~TUpdateCheck() override;

    // Starts the check for the application `CurrentAppName` (the section read from the update
    // file) running release `CurrentAppRel`, and returns at once. checkFinished() follows,
    // also when the check fails. A check still running is abandoned first.
    void Check4Update(const QString& CurrentAppName, int CurrentAppRel);

    // When UpdateReady is set: shows the download message modally, writes the diagnostic line
    // and opens the installer address. Otherwise does nothing.
    void StartTheDownload();

    // Sets the main window's update area from the check: "Update Niet OK" with the not-OK
    // image for a newer release, "Update OK" with the OK image for none, and "Update onbekend"
    // with neither image while the check has failed or not finished. Null pointers are skipped.
    void ShowUpdateState(QLabel* lblUpdate, QWidget* imgUpdateOk, QWidget* imgUpdateNOK) const;

    CheckState checkState() const { return state_; }

    // The address StartTheDownload opens: the maker's web server, "/Software/" and
    // DownLoadFileWindows as one encoded path segment.
    QUrl downloadAddress() const;

    // Where the update file is stored.
    std::filesystem::path updateFilePath() const;

    // How long the whole request may take before the check counts as failed.
    void setTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{30000};

    int LocalRel = 0;
    int RemoteRel = 0;
    QString CurrentApp;
    // Written after RemoteRel and DownLoadFileWindows, so a reader seeing true sees both.
    bool UpdateReady = false;
    QString DownLoadFileWindows;

    QWidget* Panel1 = nullptr;
    zd::SvgPicture* imgLogo = nullptr;
    QLabel* lblTitle = nullptr;
    QGroupBox* gbData = nullptr;
    QLabel* lblLocalVer = nullptr;
    QLineEdit* edLocalRel = nullptr;
    QLabel* lblRemoteVer = nullptr;
    QLineEdit* edRemoteRel = nullptr;
    QPlainTextEdit* memNotification = nullptr;

Q_SIGNALS:
    // The check has ended, decided or failed.
    void checkFinished();

private:
    void FormCreate();
    void BuildLayout();
    void FetchUpdateInfo();
    void ReadReplyData();
    void UpdateInfoArrived();
    void TimeLimitReached();
    void EndCheck(CheckState state);
    void AbandonRequest();

    zd::NetworkProfile profile_;
    std::filesystem::path programDir_;
    UrlOpener opener_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool tooLarge_ = false;
    bool timedOut_ = false;
    QTimer timeLimitTimer_;
    std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
    CheckState state_ = CheckState::NotStarted;
};
