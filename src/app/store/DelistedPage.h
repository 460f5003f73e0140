#pragma once

#include "app/shell/Page.h"

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QWidget;

namespace trendmill {

class Controls;

// The "New && Delisted" page: delisted shares (select, delete, combine) and
// recent issues.
class DelistedPage : public Page {
    Q_OBJECT
  public:
    DelistedPage(WindowState& state, ClickGate& gate, const Controls& controls);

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

    // The page.
    QWidget* widget() const override { return page; }
    void layoutPage(const ResizeLayout& r) override;
    void rebuildLists() override;
    // Combine is enabled by the rule for the current share.
    void currentShareChanged(bool shown) override;
    QList<QWidget*> shareLists() const override;
    void connectHandlers() override;

    // Rebuilds the delisted list of every ticked market with its count;
    // Select All needs a line.
    void updateDelistedList();
    // Rebuilds the recent issues alone.
    void updateRecentIssues();

    // Handlers.
    void lstDelistedClick();
    void lstRecentIssuesClick();
    void spnRecentDaysChange();
    void btnSelectAllClick();
    void btnDeleteClick();
    void btnCombineClick();

  private:
    // The selected item of the all-shares list, when there is one.
    std::optional<std::string> selectedAllShares() const;

    QListWidget* m_allShares = nullptr;  // the window's all-shares list, read only
    std::vector<std::string> m_delisted; // the items shown
    std::vector<std::string> m_recentIssues;
};

} // namespace trendmill
