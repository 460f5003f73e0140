#pragma once

#include <QMainWindow>

namespace trendmill {

// The main window.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};

} // namespace trendmill
