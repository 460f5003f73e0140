#pragma once

#include <QObject>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;
class TForm1;
struct ResizeLayout;

// The "New && Delisted" page: delisted shares (select, delete, combine) and
// recent issues.
class DelistedPage : public QObject {
    Q_OBJECT
  public:
    DelistedPage(TForm1& form, const Controls& controls);

    QWidget* page = nullptr;
    QPushButton* btnCombine = nullptr;
    QLabel* lblRecentIssues = nullptr;
    QSpinBox* spnRecentDays = nullptr;
    QLabel* lblRecentDays2 = nullptr;
    QLabel* lblDelisted = nullptr;
    QListWidget* lstDelisted = nullptr;
    QListWidget* lstRecentIssues = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnDelete = nullptr;

    void pageShown();
    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
};

} // namespace trendmill
