#pragma once

#include "acquisition/HttpClient.h"
#include "app/acquisition/PriceUpdate.h"
#include "app/shell/Page.h"
#include "app/shell/WindowState.h"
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
#include <stdexcept>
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
class GraphView;
class HelpSystem;
class IndicesPage;
class ListClickWatcher;
class TransientNote;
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

// The main window and the composition root of the program: it owns the window
// state (the price store, the data folder, the prompts, the clock, the current
// share, the averaging and list settings), the pages and every control, and it
// holds the sequences that cross subsystems (start-up, refreshLists, the
// selection steps, Save, Undo, the close question). Creating it runs the
// start-up; closing it asks about unsaved changes and writes the settings.
//
// The controls of the window itself are public members named as designed;
// those of the pages live in the page objects (page<AveragesPage>() ...).
class TForm1 : public QMainWindow, public UpdateHost {
    Q_OBJECT
  public:
    explicit TForm1(TForm1Options options = {});
    ~TForm1() override;

    // The state the pages share.
    WindowState& state() { return *m_state; }
    MarketStore& store() { return m_state->store(); }
    const std::filesystem::path& dataDir() const { return m_state->dataDir(); }
    Prompts& prompts() { return m_state->prompts(); }
    const Clock& clock() const { return m_state->clock(); }
    CurrentShare& currentShare() { return m_state->currentShare(); }
    const AveragingSettings& averaging() const { return m_state->averaging(); }
    // The price filter of the share lists.
    const PriceFilter& priceFilter() const { return m_state->priceFilter(); }
    const std::string& priceServerUrl() const { return m_state->priceServerUrl(); }
    void setPriceServerUrl(std::string url) { m_state->setPriceServerUrl(std::move(url)); }
    // The server locator page the Update command asks when the price server cannot be reached.
    const std::string& serverLocatorUrl() const { return m_serverLocatorUrl; }
    void setServerLocatorUrl(std::string url) { m_serverLocatorUrl = std::move(url); }
    ClickGate& gate() { return *m_gate; }
    HelpSystem& help() { return *m_help; }

    // The current portfolio has unsaved changes (setting it enables Save).
    bool portfolioModified() const { return m_state->portfolioModified(); }
    void setPortfolioModified(bool modified) { m_state->setPortfolioModified(modified); }

    // The pages of the left page control, in the order refreshLists rebuilds
    // their lists, and one of them by its class.
    const std::vector<std::unique_ptr<Page>>& pages() const { return m_pages; }
    template <typename P> P& page() const
    {
        for (const std::unique_ptr<Page>& p : m_pages)
            if (auto* found = dynamic_cast<P*>(p.get()))
                return *found;
        throw std::logic_error("the window has no such page");
    }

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
    // A price was corrected: the lists that depend on prices.
    void rebuildPriceLists();
    // Makes the selected item of lstAllShares the current share; `origin` is the
    // control that started it (none after a rebuild).
    void lstAllSharesClick(QWidget* origin);
    // Makes the named share current when lstAllShares holds it.
    void updateRightControls(const std::string& name);
    // Refills the price grid and the title for the current share.
    void populatePriceGrid();
    PriceGrid& priceGrid() { return *m_priceGrid; }

    // The share lists.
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
    // Takes the averaging periods and kind from the Averages page (true) or the
    // Backtest page (false), orders them and names them on lblAvg1 and lblAvg2.
    void changeSpinValues(bool fromAverages);
    // The market affix goes before (true) or after the names: first the offer
    // to save the portfolio, whose names carry the affix.
    void affixPositionChange(bool prefix);
    // Save is enabled exactly when the portfolio or any market has unsaved changes.
    void updateSaveButton();
    // Re-lays the window out for its present size.
    void FormResize();
    // Opens the page `step` pages after (before, when negative) the open one,
    // going round at the ends (Ctrl+Tab, Ctrl+Shift+Tab).
    void changePageBy(int step);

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
    // UpdateHost: what a run asks of the window.
    void setUpdateCommandsEnabled(bool enabled) override;
    void marketsListChanged() override;
    UpdateChoices updateChoices() override;
    void rebuildListsForUpdate() override { refreshLists(); }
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
    // The short note at the foot of the window.
    TransientNote* lblNote = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Registers a page: its one line in the constructor.
    template <typename P> P* addPage(const Controls& controls)
    {
        auto page = std::make_unique<P>(*m_state, *m_gate, controls);
        P* added = page.get();
        m_pages.push_back(std::move(page));
        return added;
    }
    void FormCreate();
    void bindControls(const Controls& controls);
    void connectHandlers();
    void connectShareLists();
    // After a rebuild that left the all-shares list empty: no current share.
    void shareCleared();
    // Calls `rebuild` on every page, with one scan of the prices for them all.
    template <typename Fn> void rebuildPagesWithOneScan(Fn rebuild);
    // Drags from lstAllShares: true when the event was used.
    bool allSharesMouseEvent(QEvent* event);
    void centreOnScreen();
    // The close question; true when the window may close.
    bool FormCloseQuery();
    // Writes the settings.
    void FormClose();

    std::unique_ptr<WindowState> m_state;
    std::unique_ptr<HelpSystem> m_help;
    ClickGate* m_gate = nullptr;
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
    std::vector<std::unique_ptr<Page>> m_pages;
    // The pages with a part in the window's own sequences.
    AveragesPage* m_averages = nullptr;
    PortfolioPage* m_portfolio = nullptr;
    BacktestPage* m_backtest = nullptr;
    IndicesPage* m_indices = nullptr;

    HttpClientFactory m_httpClients;
    std::string m_serverLocatorUrl;
    // Goes first when the window goes: a run still on is stopped while the rest stands.
    std::unique_ptr<PriceUpdate> m_update;
    bool m_deleteEnabled = false; // btnDelete and btnCombine before the update
    bool m_combineEnabled = false;
};

} // namespace trendmill
