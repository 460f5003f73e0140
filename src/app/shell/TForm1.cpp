#include "app/shell/TForm1.h"

namespace trendmill {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("Trendmill");
    resize(844, 518);
}

} // namespace trendmill
