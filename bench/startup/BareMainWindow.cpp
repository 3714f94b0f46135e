// The yardstick of the start-up benchmark: a Qt program that shows an empty main window.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Bare Main Window");
    window.resize(1024, 768);
    window.show();
    return QApplication::exec();
}
