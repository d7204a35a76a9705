#include "update/UpdateCheck.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFile.h"
#include "update/SvgPicture.h"
#include "update/UpdateInfo.h"
#include "update/UpdateLog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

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
    for (QChar& ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = QLatin1Char('?');
    }
    return text;
}

QString fromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TUpdateCheck::TUpdateCheck(const zd::NetworkProfile& profile, std::filesystem::path programDir,
                           UrlOpener opener, QWidget* parent)
    : QDialog(parent), profile_(profile), programDir_(std::move(programDir)),
      opener_(std::move(opener)), network_(new QNetworkAccessManager(this)) {
    BuildLayout();
    timeLimitTimer_.setSingleShot(true);
    connect(&timeLimitTimer_, &QTimer::timeout, this, &TUpdateCheck::TimeLimitReached);
    FormCreate();
}

TUpdateCheck::~TUpdateCheck() {
    AbandonRequest();
}

void TUpdateCheck::FormCreate() {
    UpdateReady = false;
}

void TUpdateCheck::BuildLayout() {
    setWindowTitle(QStringLiteral("UpdateCheck"));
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
    memNotification->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNotification->setFixedHeight(80);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(3, 3, 3, 3);
    bottom->addWidget(memNotification);
    form->addLayout(bottom);
}

void TUpdateCheck::Check4Update(const QString& CurrentAppName, int CurrentAppRel) {
    CurrentApp = CurrentAppName;
    LocalRel = CurrentAppRel;
    AbandonRequest();
    FetchUpdateInfo();
}

void TUpdateCheck::FetchUpdateInfo() {
    body_.clear();
    tooLarge_ = false;
    timedOut_ = false;
    state_ = CheckState::Checking;

    const QUrl address(fromStd(zd::updateFileAddress(profile_.makerWebServer)), QUrl::StrictMode);
    QNetworkRequest request(address);
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &TUpdateCheck::ReadReplyData);
    connect(reply_, &QNetworkReply::finished, this, &TUpdateCheck::UpdateInfoArrived);
    timeLimitTimer_.start(timeLimit_);
}

void TUpdateCheck::ReadReplyData() {
    if (!reply_ || tooLarge_)
        return;
    body_ += reply_->readAll();
    if (static_cast<std::size_t>(body_.size()) > zd::kMaxUpdateFileSize) {
        tooLarge_ = true;
        body_.clear();
        reply_->abort();
    }
}

void TUpdateCheck::TimeLimitReached() {
    if (!reply_)
        return;
    timedOut_ = true;
    reply_->abort();
}

void TUpdateCheck::UpdateInfoArrived() {
    QNetworkReply* reply = reply_;
    if (!reply || sender() != reply)
        return;
    if (reply->isOpen())
        ReadReplyData();
    timeLimitTimer_.stop();
    reply_ = nullptr;
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge_ || timedOut_ || reply->error() != QNetworkReply::NoError || status < 200 ||
        status > 299) {
        EndCheck(CheckState::Failed);
        return;
    }

    const std::filesystem::path file = updateFilePath();
    try {
        zd::writeFileAtomically(
            file, std::string_view(body_.constData(), static_cast<std::size_t>(body_.size())));
    } catch (const std::system_error&) {
        EndCheck(CheckState::Failed);
        return;
    }
    body_.clear();

    const zd::IniFile ini(file);
    const zd::UpdateInfo info = zd::readUpdateInfo(ini, CurrentApp.toStdString());
    RemoteRel = info.remoteRel;
    DownLoadFileWindows = fromStd(info.downloadFile);

    edLocalRel->setText(QString::number(LocalRel));
    edRemoteRel->setText(QString::number(RemoteRel));
    if (LocalRel < RemoteRel) {
        UpdateReady = true;
        memNotification->setPlainText(updateAvailableText());
    } else {
        UpdateReady = false;
        memNotification->setPlainText(noUpdateText());
    }
    EndCheck(CheckState::Decided);
}

void TUpdateCheck::EndCheck(CheckState state) {
    state_ = state;
    Q_EMIT checkFinished();
}

void TUpdateCheck::AbandonRequest() {
    timeLimitTimer_.stop();
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void TUpdateCheck::ShowUpdateState(QLabel* lblUpdate, QWidget* imgUpdateOk,
                                   QWidget* imgUpdateNOK) const {
    QString text = QStringLiteral("Update onbekend");
    bool showOk = false;
    bool showNok = false;
    if (state_ == CheckState::Decided) {
        showNok = UpdateReady;
        showOk = !UpdateReady;
        text = UpdateReady ? QStringLiteral("Update Niet OK") : QStringLiteral("Update OK");
    }
    if (lblUpdate)
        lblUpdate->setText(text);
    if (imgUpdateOk)
        imgUpdateOk->setVisible(showOk);
    if (imgUpdateNOK)
        imgUpdateNOK->setVisible(showNok);
}

QUrl TUpdateCheck::downloadAddress() const {
    const QByteArray name = DownLoadFileWindows.toUtf8();
    return QUrl(fromStd(zd::installerAddress(
                    profile_.makerWebServer,
                    std::string_view(name.constData(), static_cast<std::size_t>(name.size())))),
                QUrl::StrictMode);
}

std::filesystem::path TUpdateCheck::updateFilePath() const {
    return programDir_ / std::string(zd::kUpdateFileName);
}

void TUpdateCheck::StartTheDownload() {
    if (!UpdateReady)
        return;
    QMessageBox box(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                    downloadStartingText(), QMessageBox::Ok, parentWidget());
    box.exec();
    qCInfo(zd::updateLog).noquote()
        << QStringLiteral("DLFW start downloading: ") + printable(DownLoadFileWindows);
    zd::openAddress(opener_, downloadAddress());
}
