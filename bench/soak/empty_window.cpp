// The yardstick of the gauge's private memory: an empty Qt 6 widgets window
// of the gauge's size, shown, and nothing else. What it holds as Anonymous
// memory is what Qt itself needs for a shown window on this desktop; the
// gauge's budget is that and a mebibyte (bench/soak/run.sh). It runs until it
// is killed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    window.setFixedSize(111, 55);
    window.show();
    return QApplication::exec();
}
