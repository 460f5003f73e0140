#pragma once

#include "app/shell/Page.h"
#include "portfolio/Portfolio.h"
#include "portfolio/Valuation.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

namespace trendmill {

class Controls;
class PortfolioGrid;
class PortfolioPrintDialog;

// The "Portfolios" page: the portfolio selector and the valuation table.
// The current portfolio is kept here (portfolio::Portfolio); the table
// (PortfolioGrid) shows it and reports what the user does with it.
class PortfolioPage : public Page {
    Q_OBJECT
  public:
    PortfolioPage(WindowState& state, ClickGate& gate, const Controls& controls);
    ~PortfolioPage() override;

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
    QMenu* popupPortfolio = nullptr;
    QAction* Printportfolio1 = nullptr;
    QAction* Exportportfolio1 = nullptr;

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

    // The current portfolio as the table shows it.
    const portfolio::Portfolio& portfolio() const { return m_portfolio; }
    // The entry of the selector whose portfolio is shown.
    int currentPortfolioIndex() const { return m_currentIndex; }

    // Fills the selector with the portfolios of the data folder and
    // "[Add new portfolio]", and selects the entry of the stored index.
    void fillPortfolioSelector();
    // The selected entry's index (-1 for none) and the selector's text.
    int selectedPortfolioIndex() const;
    QString portfolioName() const;
    // Add and "Add to Portfolio" need a chosen portfolio.
    void updateAddEnabled();

    // Reads the portfolio the selector names (its backup when the file is
    // missing or damaged) and values it against the loaded markets.
    void updatePortfolioGrid();
    // Selects the current share's row.
    void autoSelectPortfolioItem();
    // Writes the portfolio under the name of the current entry; an error
    // text when that failed.
    QString savePortfolio();
    // A delisted share is being deleted: its rows without a change on the day go.
    void removeFromPortfolio(const std::string& displayName);
    // Back to the normal width of the page control.
    void normalPortfolioSize();

    // The commands of the page.
    // Puts the current share into the portfolio: appended (row 0) or as the
    // new name of a table row.
    void addPortfolioShare(int tableRow);
    void btnRemoveClick();
    // Commits the pending edit.
    void changePortfolioPrice();
    void btnPortfolioUndoClick();
    void btnResizeClick();
    void Printportfolio1Click();
    void Exportportfolio1Click();
    // The selector: an entry chosen, a name typed and confirmed, Delete.
    void lstPortfolioChange(int index);
    void editPortfolioName();
    void deletePortfolio();

    // The print dialog; tests install one that prints to a file.
    void setPrintDialog(std::unique_ptr<PortfolioPrintDialog> dialog);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    portfolio::ValuationSettings valuation() const;
    // Shows the whole portfolio again, with the totals, Remove and Save.
    void showPortfolio();
    void showTotal();
    // The modified flag reached the window's Save button.
    void modifiedChanged();
    void reportCommit(const portfolio::CommitResult& r);
    void cellSelected(int tableRow, int logicalColumn);
    void cellEdited(int tableRow, int logicalColumn, const QString& text);
    void rowMoved(int fromRow, int toRow);
    void columnMoved(int fromPosition, int toPosition);
    void headerReleased(int logicalColumn, bool rightButton);
    void shareDropped(int tableRow, bool onName);
    void pickerDateChanged();
    // Makes the share of a table row the current share.
    void selectRowShare(int tableRow);
    void setWide(bool wide);
    std::string entryText(int index) const;
    bool isLastEntry(int index) const;

    portfolio::Portfolio m_portfolio;
    PortfolioGrid* m_grid = nullptr;
    std::unique_ptr<PortfolioPrintDialog> m_printDialog;
    QAction* m_addToPortfolio = nullptr; // "Add to Portfolio" of the share lists' popup menu
    int m_storedIndex = 0;               // the selector entry the settings named
    int m_currentIndex = 0;              // the selector entry whose portfolio is shown
    bool m_selecting = false;            // the page itself is selecting a row
};

} // namespace trendmill
