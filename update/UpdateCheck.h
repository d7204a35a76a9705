#pragma once

#include "platform/net/NetworkProfile.h"
#include "update/UpdateChecker.h"
#include "update/UrlOpener.h"

#include <QDialog>
#include <QString>
#include <QUrl>
#include <chrono>
#include <filesystem>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zd {
class SvgPicture;
}

// The update-check window: shows the verdict of its UpdateChecker (which does the check
// itself, without the window) and starts the installer download on request. Shown modally.
class TUpdateCheck : public QDialog {
    Q_OBJECT
public:
    using CheckState = zd::UpdateChecker::CheckState;
    static constexpr std::chrono::milliseconds kDefaultTimeLimit =
        zd::UpdateChecker::kDefaultTimeLimit;

    // `profile.makerWebServer` is the server asked; "Update.txt" is written into `programDir`.
    // `opener` receives the installer address (empty: QDesktopServices::openUrl).
    TUpdateCheck(const zd::NetworkProfile& profile, std::filesystem::path programDir,
                 UrlOpener opener, QWidget* parent = nullptr);
    ~TUpdateCheck() override;

    // The check and its verdict (UpdateReady, RemoteRel, DownLoadFileWindows, ...).
    zd::UpdateChecker& checker() { return checker_; }
    const zd::UpdateChecker& checker() const { return checker_; }

    // The checker's Check4Update; the window's fields follow when it finishes.
    void Check4Update(const QString& CurrentAppName, int CurrentAppRel);

    // When UpdateReady is set: shows the download message modally, writes the diagnostic line
    // and opens the installer address. Otherwise does nothing.
    void StartTheDownload();

    // Sets the main window's update area from the check: "Update Niet OK" with the not-OK
    // image for a newer release, "Update OK" with the OK image for none, and "Update onbekend"
    // with neither image while the check has failed or not finished. Null pointers are skipped.
    void ShowUpdateState(QLabel* lblUpdate, QWidget* imgUpdateOk, QWidget* imgUpdateNOK) const;

    CheckState checkState() const { return checker_.checkState(); }
    QUrl downloadAddress() const { return checker_.downloadAddress(); }
    std::filesystem::path updateFilePath() const { return checker_.updateFilePath(); }
    void setTimeLimit(std::chrono::milliseconds limit) { checker_.setTimeLimit(limit); }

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
    void ShowVerdict();

    zd::UpdateChecker checker_;
    UrlOpener opener_;
};
