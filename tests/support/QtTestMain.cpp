// The main() of every test executable that needs Qt: an offscreen QApplication around the
// GoogleTest run.
#include <QApplication>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <gtest/gtest.h>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about every window with a minimum size, and every program
// started without a session bus says so; neither says anything about the code under test.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("does not support propagateSizeHints")) ||
        message.startsWith(QLatin1String("media keys and desktop media controls are off"))) {
        return;
    }
    defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    // ctest lists the tests without a display; nothing is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The program joins the desktop's session bus; tests never reach the desktop they run on.
    // A test that wants a bus starts one of its own (PrivateBus.h).
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zonedeck-tests-have-no-bus");
    defaultHandler = qInstallMessageHandler(quietHandler);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Tests talk to loopback servers only, never through a proxy from the environment.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    return RUN_ALL_TESTS();
}
