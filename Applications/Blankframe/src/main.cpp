// The minimal viewer program: the Qt application object, the main window, the event loop.

#include "Blankframe.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    int result = 0;
    {
        Blankframe window(argc, argv, nullptr, Qt::WindowFlags());
        window.show();
        result = QApplication::exec();
    }
    return result;
}
