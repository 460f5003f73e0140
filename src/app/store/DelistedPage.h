#pragma once

#include <QObject>

#include <string>
#include <vector>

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

    // Rebuilds the delisted list of every ticked market with its count;
    // Select All needs a line.
    void updateDelistedList();
    // Rebuilds the recent issues alone.
    void updateRecentIssues();

    // The handlers of the page.
    void connectHandlers();
    void lstDelistedClick();
    void lstRecentIssuesClick();
    void spnRecentDaysChange();
    void btnSelectAllClick();
    void btnDeleteClick();
    void btnCombineClick();

    void pageShown();
    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
    std::vector<std::string> m_delisted; // the items shown
    std::vector<std::string> m_recentIssues;
};

} // namespace trendmill
