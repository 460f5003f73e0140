#include "app/shell/TForm1.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Trendmill");
    trendmill::TForm1 window;
    window.show();
    return app.exec();
}
