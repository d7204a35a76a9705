/*
 * The update-check window is a fixed-size dialog with a title bar, two read-only release fields
 * and a notification text, all filled from its UpdateChecker. The constructor builds the widgets,
 * then links the checker's checkFinished so the fields are updated before the window re-emits
 * checkFinished, and then clears UpdateReady. ShowUpdateState and StartTheDownload read the same
 * checker state, for the main window's update area and for the installer download.
 */
#include "update/UpdateCheck.h"

#include "update/SvgPicture.h"
#include "update/UpdateLog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <string_view>
#include <utility>

namespace {

// Each Dutch text is built on first use and returned by reference for the rest of the run.
const QString& updateAvailableText() {
    static const QString text =
        QStringLiteral("Er is een update beschikbaar\r"
                       "Het downloaden start automatisch als je de software afsluit.\r"
                       "Het starten van de installatie moet je manueel doen!");
    return text;
}

const QString& noUpdateText() {
    static const QString text = QStringLiteral("Je gebruikt de recentste versie");
    return text;
}

const QString& downloadStartingText() {
    static const QString text = QStringLiteral(
        "Het downloaden van een nieuwe versie zal nu starten.\r"
        "Binnen enkele ogenblikken zal het bestand in je standaard downloadmap terug te vinden "
        "zijn.");
    return text;
}

// The file name comes from the server: keep control characters out of the log line.
QString printable(QString text) {
    // Example: a file name holding a line feed (0x0A) or DEL is logged with '?' in its place, so
    // it cannot start a second log line.
    for (QChar& ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = QLatin1Char('?');
    }
    return text;
}

} // namespace

TUpdateCheck::TUpdateCheck(const zd::NetworkProfile& profile, std::filesystem::path programDir,
                           UrlOpener opener, QWidget* parent)
    : QDialog(parent), checker_(profile, std::move(programDir)), opener_(std::move(opener)) {
    BuildLayout();
    // ShowVerdict runs before the window's own checkFinished, so listeners find the fields already
    // filled.
    connect(&checker_, &zd::UpdateChecker::checkFinished, this, [this] {
        ShowVerdict();
        Q_EMIT checkFinished();
    });
    // Runs after the connection is made and clears UpdateReady, so nothing counts as ready until a
    // check decides.
    FormCreate();
}

TUpdateCheck::~TUpdateCheck() = default;

void TUpdateCheck::FormCreate() {
    checker_.UpdateReady = false;
}

void TUpdateCheck::BuildLayout() {
    setWindowTitle(QStringLiteral("UpdateCheck"));
    // The top panel (50) and the notification area (80 plus 3-pixel margins) take 136 of the 238
    // pixels. The middle row gets the other 102 and centres the 81-pixel data group in them.
    setFixedSize(431, 238);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(50);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    imgLogo = new zd::SvgPicture(QStringLiteral(":/update/logo.svg"), Panel1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedWidth(129);
    top->addWidget(imgLogo);
    lblTitle = new QLabel(QStringLiteral("Update Checker"), Panel1);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);
    // Stretch 1 gives the title all the width left beside the 129-pixel logo.
    top->addWidget(lblTitle, 1);
    form->addWidget(Panel1);

    gbData = new QGroupBox(QStringLiteral("Gegevens"), this);
    gbData->setObjectName(QStringLiteral("gbData"));
    gbData->setFixedSize(197, 81);
    auto* grid = new QGridLayout(gbData);
    grid->setContentsMargins(12, 4, 12, 6);
    grid->setHorizontalSpacing(13);
    grid->setVerticalSpacing(2);
    lblLocalVer = new QLabel(QStringLiteral("Software"), gbData);
    lblLocalVer->setObjectName(QStringLiteral("lblLocalVer"));
    edLocalRel = new QLineEdit(gbData);
    edLocalRel->setObjectName(QStringLiteral("edLocalRel"));
    lblRemoteVer = new QLabel(QStringLiteral("Beschikbaar"), gbData);
    lblRemoteVer->setObjectName(QStringLiteral("lblRemoteVer"));
    edRemoteRel = new QLineEdit(gbData);
    edRemoteRel->setObjectName(QStringLiteral("edRemoteRel"));
    for (QLineEdit* edit : {edLocalRel, edRemoteRel}) {
        edit->setFixedWidth(80);
        edit->setReadOnly(true);
    }
    // Captions sit in row 0 above their fields in row 1: the local release in column 0, the
    // offered release in column 1.
    grid->addWidget(lblLocalVer, 0, 0);
    grid->addWidget(lblRemoteVer, 0, 1);
    grid->addWidget(edLocalRel, 1, 0);
    grid->addWidget(edRemoteRel, 1, 1);

    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(gbData, 0, Qt::AlignVCenter);
    middle->addStretch(1);
    form->addLayout(middle, 1);

    memNotification = new QPlainTextEdit(this);
    memNotification->setObjectName(QStringLiteral("memNotification"));
    memNotification->setReadOnly(true);
    // With no horizontal scroll bar, long notification lines wrap inside the fixed 80-pixel area.
    memNotification->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNotification->setFixedHeight(80);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(3, 3, 3, 3);
    bottom->addWidget(memNotification);
    form->addLayout(bottom);
}

void TUpdateCheck::Check4Update(const QString& CurrentAppName, int CurrentAppRel) {
    checker_.Check4Update(CurrentAppName, CurrentAppRel);
}

// The fields show a decided check; a failed one leaves them as they were.
void TUpdateCheck::ShowVerdict() {
    if (checker_.checkState() != CheckState::Decided) {
        return;
    }
    edLocalRel->setText(QString::number(checker_.LocalRel));
    edRemoteRel->setText(QString::number(checker_.RemoteRel));
    // Example: LocalRel 12 and RemoteRel 13 set UpdateReady and show the update text; equal
    // releases show the up-to-date text.
    memNotification->setPlainText(checker_.UpdateReady ? updateAvailableText() : noUpdateText());
}

void TUpdateCheck::ShowUpdateState(QLabel* lblUpdate, QWidget* imgUpdateOk,
                                   QWidget* imgUpdateNOK) const {
    QString text = QStringLiteral("Update onbekend");
    bool showOk = false;
    bool showNok = false;
    // Only a decided check changes the defaults; NotStarted, Checking and Failed keep "Update
    // onbekend" with both images hidden.
    if (checker_.checkState() == CheckState::Decided) {
        // A newer release counts as not OK, so UpdateReady shows the not-OK image and hides the OK
        // one.
        showNok = checker_.UpdateReady;
        showOk = !checker_.UpdateReady;
        text =
            checker_.UpdateReady ? QStringLiteral("Update Niet OK") : QStringLiteral("Update OK");
    }
    if (lblUpdate)
        lblUpdate->setText(text);
    if (imgUpdateOk)
        imgUpdateOk->setVisible(showOk);
    if (imgUpdateNOK)
        imgUpdateNOK->setVisible(showNok);
}

void TUpdateCheck::StartTheDownload() {
    if (!checker_.UpdateReady)
        return;
    QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                    downloadStartingText(), QMessageBox::Ok, parentWidget());
    // The message blocks until OK, so the log line and the browser come only after the user has
    // read it.
    box.exec();
    qCInfo(zd::updateLog).noquote()
        << QStringLiteral("DLFW start downloading: ") + printable(checker_.DownLoadFileWindows);
    // The file name is encoded as one segment under "/Software/" before the opener, or
    // QDesktopServices, receives the address.
    zd::openAddress(opener_, downloadAddress());
}
