/*
 * Builds a fixed-size about dialog on a white background: logo, product, version, date and
 * platform lines, a picture taking the spare height, the maker's contact lines, an OK button and
 * an icon credit line. The constructor runs BuildLayout, which creates every widget, and then
 * FormCreate, which fills in texts and so depends on those widgets existing. Clicking the credit
 * line goes through eventFilter to lblIcons8Click, which opens the credit address through the
 * opener passed in.
 */
#include "update/About.h"

#include "platform/net/BuildConfig.h"
#include "update/SvgPicture.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The maker's contact lines. Placeholders until the maker names the real ones.
constexpr auto kMakerStreet = "Voorbeeldstraat 1";
constexpr auto kMakerTown = "0000 Voorbeeldstad";
constexpr auto kMakerWeb = "www.morvane.invalid";
constexpr auto kMakerMail = "info@morvane.invalid";
constexpr auto kMakerPhone = "+00 00 000 00 00";

// The icons are drawn in this project, so the credit goes to the project itself.
constexpr auto kIconCreditText = "Iconen: zonedeck.invalid";
constexpr auto kIconCreditAddress = "https://zonedeck.invalid/";

// Adds a centred, non-wrapping label with 10-pixel side margins to the end of the layout, so
// labels appear in the order of these calls.
QLabel* addLabel(QWidget* parent, QVBoxLayout* layout, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false);
    label->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(label);
    return label;
}

// A pixelSize of 0 or less keeps the widget's current font size and only sets boldness.
void applyFont(QWidget* widget, int pixelSize, bool bold) {
    QFont font = widget->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

TAbout::TAbout(UrlOpener opener, QWidget* parent) : QDialog(parent), opener_(std::move(opener)) {
    BuildLayout();
    FormCreate();
}

// QT_POINTER_SIZE is in bytes, so a Windows build with 8-byte pointers reads "Platform: MSWindows
// 64bit".
QString TAbout::platformText() {
#if defined(Q_OS_WIN)
    const QString system = QStringLiteral("MSWindows");
#elif defined(Q_OS_MACOS)
    const QString system = QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    const QString system = QStringLiteral("Linux");
#elif defined(Q_OS_FREEBSD)
    const QString system = QStringLiteral("FreeBSD");
#else
    const QString system = QStringLiteral("Unix");
#endif
    return QStringLiteral("Platform: ") + system + QLatin1Char(' ') +
           QString::number(QT_POINTER_SIZE * 8) + QStringLiteral("bit");
}

QUrl TAbout::iconCreditAddress() {
    // StrictMode parsing leaves the QUrl invalid rather than fixing up a malformed address.
    return QUrl(QString::fromLatin1(kIconCreditAddress), QUrl::StrictMode);
}

void TAbout::BuildLayout() {
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(253, 548);
    setAutoFillBackground(true);
    QPalette solid = palette();
    solid.setColor(QPalette::Window, Qt::white);
    setPalette(solid);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 10, 0, 6);
    form->setSpacing(0);

    imgLogo = new zd::SvgPicture(QStringLiteral(":/update/logo.svg"), this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(129, 42);
    form->addWidget(imgLogo, 0, Qt::AlignHCenter);

    form->addSpacing(20);
    lblProductName = addLabel(this, form, "lblProductName", QStringLiteral("ProductName"));
    applyFont(lblProductName, 0, true);
    lblVersion = addLabel(this, form, "lblVersion", QStringLiteral("Version"));
    lblDate = addLabel(this, form, "lblDate", QStringLiteral("Date"));
    lblPlatform = addLabel(this, form, "lblPlatform", QStringLiteral("Platform"));

    Image1 = new zd::SvgPicture(QStringLiteral(":/update/app.svg"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* picture = new QVBoxLayout;
    picture->setContentsMargins(20, 20, 20, 20);
    picture->addWidget(Image1);
    // Stretch factor 1 gives the picture all the height the fixed dialog size leaves over after
    // the other rows.
    form->addLayout(picture, 1);

    Label1 = addLabel(this, form, "Label1", QStringLiteral("Morvane"));
    applyFont(Label1, 18, true);
    Label2 = addLabel(this, form, "Label2", QString::fromUtf8(kMakerStreet));
    Label3 = addLabel(this, form, "Label3", QString::fromUtf8(kMakerTown));
    Label4 = addLabel(this, form, "Label4", QString::fromUtf8(kMakerWeb));
    // The mail line is added before the phone line, so the screen order follows these calls rather
    // than the label numbers.
    Label6 = addLabel(this, form, "Label6", QString::fromUtf8(kMakerMail));
    Label5 = addLabel(this, form, "Label5", QString::fromUtf8(kMakerPhone));

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedHeight(22);
    btnClose->setDefault(true);
    // The button's content is its own layout. The picture and the OK text are children of the
    // button and let mouse events through, so clicks land on the button itself, which as default
    // button also answers Enter.
    auto* inside = new QHBoxLayout(btnClose);
    inside->setContentsMargins(2, 0, 2, 0);
    inside->setSpacing(0);
    Image2 = new zd::SvgPicture(QStringLiteral(":/update/check.svg"), btnClose);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedWidth(34);
    Image2->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(Image2);
    Label13 = new QLabel(QStringLiteral("OK"), btnClose);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setAlignment(Qt::AlignCenter);
    applyFont(Label13, 16, true);
    Label13->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(Label13, 1);
    // Spacing as wide as the 34-pixel picture on the left keeps the OK text centred on the button.
    inside->addSpacing(34);
    auto* button = new QHBoxLayout;
    button->setContentsMargins(50, 5, 50, 5);
    button->addWidget(btnClose);
    form->addLayout(button);
    connect(btnClose, &QPushButton::clicked, this, &TAbout::btnCloseClick);

    lblIcons8 = addLabel(this, form, "lblIcons8", QString::fromUtf8(kIconCreditText));
    applyFont(lblIcons8, 14, false);
    lblIcons8->setCursor(Qt::PointingHandCursor);
    // The label has no click signal, so the dialog watches its mouse events through eventFilter.
    lblIcons8->installEventFilter(this);
}

void TAbout::FormCreate() {
    lblProductName->setText(QStringLiteral("Morvane Zonedeck"));
    // The version text comes from the build configuration macro.
    lblVersion->setText(QStringLiteral("Ver.") + QString::fromLatin1(ZD_VERSION_TEXT));
    lblDate->setText(QStringLiteral("02/03/2016"));
    lblPlatform->setText(platformText());
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release inside the label counts, so pressing and dragging off the label
    // opens nothing. The handled event is consumed, and all others go on to QDialog.
    if (watched == lblIcons8 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            lblIcons8->rect().contains(mouse->position().toPoint())) {
            lblIcons8Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAbout::btnCloseClick() {
    accept();
}

void TAbout::lblIcons8Click() {
    zd::openAddress(opener_, iconCreditAddress());
}
