#pragma once

#include "update/UrlOpener.h"

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;

namespace zd {
class SvgPicture;
}

// The About box: product, release, build date and platform, the maker's contact lines, a
// close button and the credit line for the icons, which opens the icons' web site.
class TAbout : public QDialog {
    Q_OBJECT
public:
    // `opener` receives the credit line's address (empty: QDesktopServices::openUrl).
    explicit TAbout(UrlOpener opener, QWidget* parent = nullptr);

    // "Platform: " plus the system and word size this program was built for, for example
    // "Platform: Linux 64bit".
    static QString platformText();
    // The web site the credit line opens.
    static QUrl iconCreditAddress();

    zd::SvgPicture* imgLogo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblPlatform = nullptr;
    zd::SvgPicture* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* btnClose = nullptr;
    zd::SvgPicture* Image2 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* lblIcons8 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void FormCreate();
    void btnCloseClick();
    void lblIcons8Click();

    UrlOpener opener_;
};
