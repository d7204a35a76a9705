/*
 * Tests the About dialog: its fixed title, size, texts and pictures, and that a left click on the
 * close button, the second picture or the OK label accepts the dialog's modal exec. The dialog
 * takes a callback for opening URLs, so the test can record the one address the credit label opens
 * without launching anything.
 */
#include "update/About.h"

#include "update/SvgPicture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(About, ShowsProductReleaseDateAndPlatform) {
    TAbout about(nullptr);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.size(), QSize(253, 548));
    EXPECT_EQ(about.lblProductName->text(), QStringLiteral("Morvane Zonedeck"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Ver.3.2"));
    EXPECT_EQ(about.lblDate->text(), QStringLiteral("02/03/2016"));
    EXPECT_EQ(about.Label1->text(), QStringLiteral("Morvane"));
    EXPECT_EQ(about.Label13->text(), QStringLiteral("OK"));
#if defined(Q_OS_LINUX) && QT_POINTER_SIZE == 8
    EXPECT_EQ(about.lblPlatform->text(), QStringLiteral("Platform: Linux 64bit"));
#endif
    for (const zd::SvgPicture* picture : {about.imgLogo, about.Image1, about.Image2})
        EXPECT_TRUE(picture->isLoaded()) << picture->objectName().toStdString();
}

struct CloseCase {
    const char* name;
    std::function<QWidget*(TAbout&)> target;
};

class AboutClose : public ::testing::TestWithParam<CloseCase> {};

// The zero-delay timer fires only after exec has started its event loop, so the click reaches a
// modal dialog. The 5000 ms reject ends exec as Rejected, so a missed click fails the test instead
// of hanging it.
TEST_P(AboutClose, ClickInsideTheCloseButtonEndsTheModalShowing) {
    TAbout about(nullptr);
    QWidget* target = GetParam().target(about);
    QTimer::singleShot(
        0, &about, [&] { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); });
    // Only a missed click gets here.
    QTimer::singleShot(5000, &about, &QDialog::reject);
    EXPECT_EQ(about.exec(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

// The third argument names each instance after its case, such as AboutClose/Button.
INSTANTIATE_TEST_SUITE_P(
    Parts, AboutClose,
    ::testing::Values(CloseCase{"Button", [](TAbout& a) -> QWidget* { return a.btnClose; }},
                      CloseCase{"Picture", [](TAbout& a) -> QWidget* { return a.Image2; }},
                      CloseCase{"Label", [](TAbout& a) -> QWidget* { return a.Label13; }}),
    [](const ::testing::TestParamInfo<CloseCase>& p) { return std::string(p.param.name); });

// The credit address must use https on a host under the reserved .invalid domain. A click on a
// label other than the credit opens nothing, and the dialog stays open after the credit is
// clicked.
TEST(About, CreditLineOpensTheIconSite) {
    QList<QUrl> opened;
    TAbout about([&](const QUrl& url) { opened.append(url); });
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.lblIcons8, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0), TAbout::iconCreditAddress());
    EXPECT_EQ(opened.at(0).scheme(), QStringLiteral("https"));
    EXPECT_TRUE(opened.at(0).host().endsWith(QStringLiteral(".invalid")));
    EXPECT_TRUE(about.isVisible());
    QTest::mouseClick(about.Label1, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
