#pragma once

#include "app/shell/Page.h"

#include <QString>

#include <string>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace trendmill {

class Controls;

// The "Portfolios" page: the portfolio selector and the valuation table.
class PortfolioPage : public Page {
    Q_OBJECT
  public:
    PortfolioPage(WindowState& state, ClickGate& gate, const Controls& controls);

    QWidget* page = nullptr;
    QLabel* lblPortfolio = nullptr;
    QComboBox* lstPortfolio = nullptr;
    QPushButton* btnResize = nullptr;
    QTableWidget* grdPortfolio = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnPortfolioUndo = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;

    // The page.
    QWidget* widget() const override { return page; }
    void layoutPage(const ResizeLayout& r) override;
    void pageShown() override;
    void rebuildLists() override { updatePortfolioGrid(); }
    // Add follows the selector; the open page re-selects the current share's row.
    void currentShareChanged(bool shown) override;
    QList<QWidget*> shareLists() const override;
    void connectHandlers() override;
    void applySettings(const WindowSettings& s) override;
    void captureSettings(WindowSettings& s) const override;

    // Fills the selector with the portfolios of the data folder and
    // "[Add new portfolio]", and selects the entry of the stored index.
    void fillPortfolioSelector();
    // The selected entry's index (-1 for none) and the selector's text.
    int selectedPortfolioIndex() const;
    QString portfolioName() const;
    // Add and "Add to Portfolio" need a chosen portfolio.
    void updateAddEnabled();

    // Hooks the window calls; the portfolio work fills them.
    // Reads the selected portfolio into the table (or clears it).
    void updatePortfolioGrid();
    void autoSelectPortfolioItem();
    // Writes the portfolio to its file; an error text when that failed.
    QString savePortfolio();
    // A delisted share is being deleted: its rows without a change on the day go.
    void removeFromPortfolio(const std::string& displayName);
    // Back to the normal width of the page control.
    void normalPortfolioSize();

  private:
    QAction* m_addToPortfolio = nullptr; // "Add to Portfolio" of the share lists' popup menu
    int m_storedIndex = 0;               // the selector entry the settings named
};

} // namespace trendmill
