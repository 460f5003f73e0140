#pragma once

#include "acquisition/HttpClient.h"
#include "app/shell/FormState.h"
#include "charting/Averaging.h"
#include "common/Clock.h"
#include "common/Prompts.h"
#include "screening/PriceFilter.h"
#include "store/MarketStore.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QToolButton;

namespace trendmill {

class AveragesPage;
class BacktestPage;
class ClickGate;
class Controls;
class DelistedPage;
class GraphView;
class HelpSystem;
class HighLowPage;
class ListClickWatcher;
class IndicesPage;
class MoversPage;
class PageControl;
class PortfolioPage;
class PriceGrid;
class PriceUpdate;

// How the window starts. Empty or null members take the program's defaults.
struct TForm1Options {
    // The data folder; empty: "Data" under the working directory.
    std::filesystem::path dataDir;
    // The folder of the help book; empty: "Trendmill" beside the program.
    QString helpFolder;
    // The prompts; null: real message boxes and dialogs.
    std::unique_ptr<Prompts> prompts;
    // "Today"; null: the system clock.
    std::unique_ptr<Clock> clock;
    // The HTTP clients of the Update command; null: libcurl with the proxy settings.
    HttpClientFactory httpClients;
};

// The main window and the composition root of the program: it owns the price
// store, the data folder, the prompts, the clock, the current share, the
// averaging and list settings and every control. Creating it runs the
// start-up; closing it asks about unsaved changes and writes the settings.
//
// The controls of the window itself are public members named as designed;
// those of the pages live in the page objects (averagesPage() ...).
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(TForm1Options options = {});
    ~TForm1() override;

    // The state the window owns.
    MarketStore& store() { return m_store; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    Prompts& prompts() { return *m_prompts; }
    const Clock& clock() const { return *m_clock; }
    CurrentShare& currentShare() { return m_current; }
    AveragingSettings& averaging() { return m_averaging; }
    ListSettings& listSettings() { return m_listSettings; }
    ClickGate& gate() { return *m_gate; }
    HelpSystem& help() { return *m_help; }
    const std::string& priceServerUrl() const { return m_priceServerUrl; }
    void setPriceServerUrl(std::string url) { m_priceServerUrl = std::move(url); }
    // The server locator page the Update command asks when the price server cannot be reached.
    const std::string& serverLocatorUrl() const { return m_serverLocatorUrl; }
    void setServerLocatorUrl(std::string url) { m_serverLocatorUrl = std::move(url); }

    // The current portfolio has unsaved changes (setting it enables Save).
    bool portfolioModified() const { return m_portfolioModified; }
    void setPortfolioModified(bool modified);

    // The pages of the left page control.
    AveragesPage& averagesPage() { return *m_averagesPage; }
    MoversPage& moversPage() { return *m_moversPage; }
    DelistedPage& delistedPage() { return *m_delistedPage; }
    PortfolioPage& portfolioPage() { return *m_portfolioPage; }
    HighLowPage& highLowPage() { return *m_highLowPage; }
    BacktestPage& backtestPage() { return *m_backtestPage; }
    IndicesPage& indicesPage() { return *m_indicesPage; }

    // The window's outer size: the client area and the frame the layout rules
    // were drawn for (the same on every window manager).
    QSize outerSize() const;
    void setOuterSize(QSize outer);
    static QSize frameAllowance() { return {7, 30}; }

    // The click gate of every click handler (see ClickGate).
    bool hintDown(QWidget* control);
    bool hintDown2(int helpContext);

    // Cross-subsystem sequences.
    // Rebuilds every list from the store, in the order the views depend on.
    void refreshLists();
    // Makes the selected item of lstAllShares the current share; `origin` is the
    // control that started it (none after a rebuild).
    void lstAllSharesClick(QWidget* origin);
    // Makes the named share current when lstAllShares holds it.
    void updateRightControls(const std::string& name);
    // Refills the price grid and the title for the current share.
    void populatePriceGrid();
    PriceGrid& priceGrid() { return *m_priceGrid; }

    // The share lists.
    // The price filter as the list settings give it.
    PriceFilter priceFilter() const;
    // The items of lstAllShares, top to bottom, as built.
    const std::vector<std::string>& allSharesItems() const { return m_allShares; }
    // The search box's text changed.
    void edtSearchChange();
    // Whether PopupMenu1 and the graph's popupGraph may open on a right click.
    bool listPopupMayOpen() const { return m_listPopupMayOpen; }
    bool graphPopupMayOpen() const { return m_graphPopupMayOpen; }
    // Opens PopupMenu1 for a share list or the portfolio grid, when it may open.
    void showListPopup(QWidget* control, QPoint globalPos);
    // "Copy to Clipboard": the control the menu opened on, or the focused one.
    void Copytoclipboard1Click();
    // Whether a left press at `pos` (viewport coordinates) on lstAllShares
    // starts dragging the share to the portfolio.
    bool allSharesDragMayStart(QPoint pos) const;
    // Add and "Add to Portfolio" need a chosen portfolio.
    void updateAddEnabled();
    // Takes the averaging periods and kind from the Averages page (true) or the
    // Backtest page (false), orders them, names them on lblAvg1 and lblAvg2 and,
    // from the Backtest page, enables Start exactly when the two periods differ.
    void changeSpinValues(bool fromAverages);
    // Save is enabled exactly when the portfolio or any market has unsaved changes.
    void updateSaveButton();
    // Re-lays the window out for its present size.
    void FormResize();

    // Commands.
    void btnSaveClick();
    void btnUndoClick();
    void btnExitClick();
    void btnHelpClick();
    void btnHintClick(bool down);
    void FormClick();
    void lstRangeChange();
    void PageControl2Change();
    // Pressing the Help button with Alt held opens the proxy settings.
    void openProxySettings();

    // The Update command.
    void btnUpdateClick();
    // The run in progress (its dialog is open), or null.
    PriceUpdate* priceUpdate() { return m_update.get(); }
    bool updateRunning() const;
    // Disables (while an update runs) or enables again the commands that change
    // the store or the loaded markets: the markets list, Combine, Delete, Undo,
    // Update, Import, Exit and Save (Save follows the modified flags).
    void setUpdateCommandsEnabled(bool enabled);
    // The known markets changed (a new markets list): the markets list is shown again.
    void marketsListChanged();
    // "Show Fundamentals": the current share's page on the price server, in the web browser.
    void ShowFundamentals1Click();
    // The account number sent to the price server: made on first use and kept
    // in the settings as "account".
    std::string accountNumber();

    // Saves every modified market and the portfolio as Save does; the error
    // texts of what could not be saved.
    std::vector<std::string> saveAll();

    // The controls of the window itself.
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnUndo = nullptr;
    QPushButton* btnHelp = nullptr;
    QToolButton* btnHint = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* edtSearch = nullptr;
    QLabel* lblAllShares = nullptr;
    QListWidget* lstAllShares = nullptr;
    QLabel* lblGraphTitle = nullptr;
    QTableWidget* grdPrice = nullptr;
    GraphView* Graph = nullptr;
    QScrollBar* graphScroll = nullptr;
    QLabel* lblRange = nullptr;
    QComboBox* lstRange = nullptr;
    QCheckBox* chkShowGrid = nullptr;
    QLabel* lblAvg1 = nullptr;
    QLabel* lblAvg2 = nullptr;
    PageControl* PageControl2 = nullptr;
    // Popup menus and their items.
    QMenu* PopupMenu1 = nullptr;
    QAction* AddtoPortfolio = nullptr;
    QAction* Copytoclipboard1 = nullptr;
    QAction* ShowFundamentals1 = nullptr;
    QMenu* popupGraph = nullptr;
    QMenu* popupEditPrice = nullptr;
    QMenu* ColourMenu = nullptr;
    QMenu* popupPortfolio = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCreate();
    void bindControls(const Controls& controls);
    void connectHandlers();
    void connectShareLists();
    // Drags from lstAllShares: true when the event was used.
    bool allSharesMouseEvent(QEvent* event);
    void centreOnScreen();
    // The close question; true when the window may close.
    bool FormCloseQuery();
    // Writes the settings.
    void FormClose();

    MarketStore m_store;
    std::filesystem::path m_dataDir;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<HelpSystem> m_help;
    ClickGate* m_gate = nullptr;
    CurrentShare m_current;
    AveragingSettings m_averaging;
    ListSettings m_listSettings;
    std::string m_priceServerUrl;
    std::string m_serverLocatorUrl;
    bool m_portfolioModified = false;
    bool m_created = false;

    std::unique_ptr<PriceGrid> m_priceGrid;
    std::vector<std::string> m_allShares;
    ListClickWatcher* m_allSharesClicks = nullptr; // goes before the window's controls
    bool m_listPopupMayOpen = false;
    bool m_graphPopupMayOpen = false;
    QPointer<QWidget> m_popupControl; // the control PopupMenu1 opened on
    bool m_dragArmed = false;
    QPoint m_dragStart;

    QWidget* m_client = nullptr;
    std::unique_ptr<AveragesPage> m_averagesPage;
    std::unique_ptr<MoversPage> m_moversPage;
    std::unique_ptr<DelistedPage> m_delistedPage;
    std::unique_ptr<PortfolioPage> m_portfolioPage;
    std::unique_ptr<HighLowPage> m_highLowPage;
    std::unique_ptr<BacktestPage> m_backtestPage;
    std::unique_ptr<IndicesPage> m_indicesPage;

    HttpClientFactory m_httpClients;
    // Goes first when the window goes: a run still on is stopped while the rest stands.
    std::unique_ptr<PriceUpdate> m_update;
    bool m_deleteEnabled = false; // btnDelete and btnCombine before the update
    bool m_combineEnabled = false;
};

} // namespace trendmill
