#include "app/shell/TForm1.h"

#include "app/acquisition/PriceUpdate.h"
#include "app/backtest/BacktestPage.h"
#include "app/charting/GraphView.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/screening/MoversPage.h"
#include "app/shell/AppFont.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ClickGate.h"
#include "app/shell/HelpSystem.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/PageControl.h"
#include "app/shell/QtPrompts.h"
#include "app/store/DelistedPage.h"
#include "app/store/IndicesPage.h"
#include "app/store/PriceGrid.h"
#include "settings/SettingsStore.h"
#include "store/MarketActivation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

namespace trendmill {

namespace fs = std::filesystem;

namespace {

QDate toQDate(const CivilDate& d)
{
    return QDate(d.year, d.month, d.day);
}

void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

TForm1::TForm1(TForm1Options options) : QMainWindow(nullptr)
{
    m_prompts = options.prompts ? std::move(options.prompts) : std::make_unique<QtPrompts>(this);
    m_clock = options.clock ? std::move(options.clock) : std::make_unique<SystemClock>();
    m_httpClients = options.httpClients ? std::move(options.httpClients) : updateHttpClients();
    m_serverLocatorUrl = kServerLocatorUrl;
    {
        std::error_code ec;
        const fs::path dir = options.dataDir.empty() ? fs::path("Data") : options.dataDir;
        m_dataDir = fs::absolute(dir, ec);
        if (ec)
            m_dataDir = dir;
    }
    // File dialogs start in the data folder.
    if (auto* qt = dynamic_cast<QtPrompts*>(m_prompts.get()))
        qt->setStartFolder(QString::fromStdString(m_dataDir.string()));
    m_help = std::make_unique<HelpSystem>(options.helpFolder.isEmpty() ? HelpSystem::defaultBookFolder()
                                                                       : options.helpFolder);

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Trendmill"));
    setProperty(kHelpContextProperty, kWindowHelpContext);
    setFont(windowFont());

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);

    const Controls controls = buildLayout(m_client, this);
    bindControls(controls);
    m_gate = new ClickGate(this, btnHint, *m_help);
    m_averagesPage = std::make_unique<AveragesPage>(*this, controls);
    m_moversPage = std::make_unique<MoversPage>(*this, controls);
    m_delistedPage = std::make_unique<DelistedPage>(*this, controls);
    m_portfolioPage = std::make_unique<PortfolioPage>(*this, controls);
    m_highLowPage = std::make_unique<HighLowPage>(*this, controls);
    m_backtestPage = std::make_unique<BacktestPage>(*this, controls);
    m_indicesPage = std::make_unique<IndicesPage>(*this, controls);
    m_priceGrid =
        std::make_unique<PriceGrid>(*this, grdPrice, popupEditPrice, controls.action(QStringLiteral("Addday1")),
                                    controls.action(QStringLiteral("Editday1")));
    m_gate->setBacktest([this] { return m_backtestPage->isBacktestRunning(); },
                        [this] { m_backtestPage->cancelBacktest(); });
    Graph->attach(*this);
    // In its wide width the page control lies over the all-shares list.
    PageControl2->raise();

    const QSize frame = frameAllowance();
    setMinimumSize(kMinimumOuterWidth - frame.width(), kMinimumOuterHeight - frame.height());
    resize(kDesignClientWidth, kDesignClientHeight);

    FormCreate();
    connectHandlers();
    m_created = true;
    FormResize();
    centreOnScreen();
}

TForm1::~TForm1()
{
    // The gate watches every event of the application; it goes first.
    delete m_gate;
    m_gate = nullptr;
    delete m_allSharesClicks;
    lstAllShares->viewport()->removeEventFilter(this);
}

void TForm1::bindControls(const Controls& c)
{
    c.bind(btnUpdate, "btnUpdate");
    c.bind(btnSave, "btnSave");
    c.bind(btnUndo, "btnUndo");
    c.bind(btnHelp, "btnHelp");
    c.bind(btnHint, "btnHint");
    c.bind(btnExit, "btnExit");
    c.bind(lblSearch, "lblSearch");
    c.bind(edtSearch, "edtSearch");
    c.bind(lblAllShares, "lblAllShares");
    c.bind(lstAllShares, "lstAllShares");
    c.bind(lblGraphTitle, "lblGraphTitle");
    c.bind(grdPrice, "grdPrice");
    c.bind(Graph, "Graph");
    c.bind(graphScroll, "graphScroll");
    c.bind(lblRange, "lblRange");
    c.bind(lstRange, "lstRange");
    c.bind(chkShowGrid, "chkShowGrid");
    c.bind(lblAvg1, "lblAvg1");
    c.bind(lblAvg2, "lblAvg2");
    c.bind(PageControl2, "PageControl2");
    PopupMenu1 = c.menu(QStringLiteral("PopupMenu1"));
    popupGraph = c.menu(QStringLiteral("popupGraph"));
    popupEditPrice = c.menu(QStringLiteral("popupEditPrice"));
    ColourMenu = c.menu(QStringLiteral("ColourMenu"));
    popupPortfolio = c.menu(QStringLiteral("popupPortfolio"));
    AddtoPortfolio = c.action(QStringLiteral("AddtoPortfolio"));
    Copytoclipboard1 = c.action(QStringLiteral("Copytoclipboard1"));
    ShowFundamentals1 = c.action(QStringLiteral("ShowFundamentals1"));

    QFont title = lblGraphTitle->font();
    title.setBold(true);
    lblGraphTitle->setFont(title);
    setLabelColour(lblAvg1, Qt::red);
    setLabelColour(lblAvg2, Qt::blue);
}

void TForm1::FormCreate()
{
    // 1. The data folder.
    {
        std::error_code ec;
        if (!fs::is_directory(m_dataDir, ec)) {
            m_prompts->showError("No Trendmill data could be found.");
            fs::create_directories(m_dataDir, ec);
        }
    }

    // 2. The help system was made with the window; 3. the movers lists with their page.

    // 4. Price grid columns fit a date, with the cell's text margins on both
    // sides, the grid line and a little air.
    const int textMargin = grdPrice->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdPrice) + 1;
    grdPrice->horizontalHeader()->setDefaultSectionSize(grdPrice->fontMetrics().horizontalAdvance("22-Dec-22") +
                                                        2 * textMargin + 5);

    // 5. Start values.
    m_portfolioModified = false;
    const CivilDate today = m_clock->today();
    m_moversPage->pickerFrom->setDate(toQDate(addDays(today, -1)));
    m_moversPage->pickerTo->setDate(toQDate(today));
    m_moversPage->comboPeriod->setCurrentIndex(1);
    lstRange->setCurrentIndex(5);
    m_highLowPage->lstHighLowRange->setCurrentIndex(4);
    m_indicesPage->lstScope->setCurrentIndex(0);
    m_indicesPage->lstSymbol->setCurrentIndex(0);
    m_backtestPage->lstTradeType->setCurrentIndex(0);

    // 6. The price server.
    m_priceServerUrl = kDefaultPriceServerUrl;

    // 7. The stored settings.
    int storedPortfolio = 0;
    {
        QtSettingsStore store;
        const SettingsReadResult read = readWindowSettings(store);
        if (read.keyFound) {
            applyWindowSettings(*this, read.settings);
            storedPortfolio = read.settings.portfolioIndex;
        }
    }
    m_indicesPage->updateScopeControls();
    m_backtestPage->updateSpreadBetControls();

    // 8. The price filter of the share lists.
    m_listSettings.filterFlags =
        (m_indicesPage->chkScope->isChecked() ? 2 : 0) | (m_indicesPage->lstScope->currentIndex() == 1 ? 1 : 0);

    // 9. The markets.
    processMarketsFile(m_store, m_dataDir, *m_prompts);
    m_indicesPage->fillMarketsList();
    updateSaveButton();

    // 10. The market affix.
    m_store.affixOn = m_indicesPage->chkSymbol->isChecked();
    m_store.affixPrefix = m_indicesPage->lstSymbol->currentIndex() == 0;

    // 11. Averages and the price threshold.
    changeSpinValues(true);
    m_listSettings.threshold = m_indicesPage->spnThreshold->value();

    // 12. The portfolios.
    m_portfolioPage->fillPortfolioSelector(m_dataDir, storedPortfolio);

    // 13. Portfolio table, lists and graph range.
    PageControl2->setCurrentPage(m_portfolioPage->page);
    m_portfolioPage->updatePortfolioGrid();
    refreshLists();
    lstRangeChange();

    // 14. Hints are not shown as tooltips: the help-on-click mode explains controls.
}

void TForm1::connectHandlers()
{
    m_gate->connect(btnSave, &QPushButton::clicked, this, &TForm1::btnSaveClick);
    m_gate->connect(btnUndo, &QPushButton::clicked, this, &TForm1::btnUndoClick);
    m_gate->connect(btnExit, &QPushButton::clicked, this, &TForm1::btnExitClick);
    m_gate->connect(btnUpdate, &QPushButton::clicked, this, &TForm1::btnUpdateClick);
    connect(ShowFundamentals1, &QAction::triggered, this, &TForm1::ShowFundamentals1Click);
    m_gate->connect(btnHelp, &QPushButton::clicked, this, &TForm1::btnHelpClick);
    connect(btnHint, &QToolButton::toggled, this, &TForm1::btnHintClick);
    connect(lstRange, &QComboBox::currentIndexChanged, this, &TForm1::lstRangeChange);
    connect(PageControl2, &PageControl::currentChanged, this, &TForm1::PageControl2Change);
    Graph->connectHandlers();
    btnHelp->installEventFilter(this);
    connectShareLists();

    // F1 shows the topic of the control that has the focus.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        m_help->showTopic(m_gate->helpContextFor(focus && focus->window() == this ? focus : this));
    });
}

void TForm1::centreOnScreen()
{
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect avail = s->availableGeometry();
    const QSize outer = outerSize();
    move(avail.left() + std::max(0, (avail.width() - outer.width()) / 2),
         avail.top() + std::max(0, (avail.height() - outer.height()) / 2));
}

void TForm1::setPortfolioModified(bool modified)
{
    m_portfolioModified = modified;
    if (modified && !updateRunning())
        btnSave->setEnabled(true);
}

bool TForm1::hintDown(QWidget* control)
{
    return m_gate->hintDown(control);
}

bool TForm1::hintDown2(int helpContext)
{
    return m_gate->hintDown2(helpContext);
}

void TForm1::updateSaveButton()
{
    btnSave->setEnabled(!updateRunning() && (m_portfolioModified || m_store.anyMarketModified()));
}

} // namespace trendmill
