#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Morvane Zonedeck"));
    window.resize(621, 673);
    window.show();
    return app.exec();
}
