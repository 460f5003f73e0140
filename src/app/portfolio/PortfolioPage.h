#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <string>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace trendmill {

class Controls;
class TForm1;
struct ResizeLayout;

// The "Portfolios" page: the portfolio selector and the valuation table.
class PortfolioPage : public QObject {
    Q_OBJECT
  public:
    PortfolioPage(TForm1& form, const Controls& controls);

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

    // Fills the selector with the portfolios of the data folder and
    // "[Add new portfolio]", and selects the entry of the stored index.
    void fillPortfolioSelector(const std::filesystem::path& dataDir, int storedIndex);
    // The selected entry's index (-1 for none) and the selector's text.
    int selectedPortfolioIndex() const;
    QString portfolioName() const;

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
    void pageShown();

    void layoutPage(const ResizeLayout& r);

  private:
    TForm1& m_form;
};

} // namespace trendmill
