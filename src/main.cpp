#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lorvane"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lorvane"));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
