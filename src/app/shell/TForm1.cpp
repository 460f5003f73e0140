#include "app/shell/TForm1.h"

#include "app/acquisition/HttpClients.h"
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
#include "app/shell/TransientNote.h"
#include "app/store/DelistedPage.h"
#include "app/store/IndicesPage.h"
#include "app/store/PriceGrid.h"
#include "settings/SettingsStore.h"
#include "store/MarketActivation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>

namespace trendmill {

namespace fs = std::filesystem;

namespace {

void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

TForm1::TForm1(TForm1Options options) : QMainWindow(nullptr)
{
    std::unique_ptr<Prompts> prompts = options.prompts ? std::move(options.prompts) : std::make_unique<QtPrompts>(this);
    std::unique_ptr<Clock> clock = options.clock ? std::move(options.clock) : std::make_unique<SystemClock>();
    m_httpClients = options.httpClients ? std::move(options.httpClients) : httpClientFactory();
    m_serverLocatorUrl = kServerLocatorUrl;
    fs::path dataDir;
    {
        std::error_code ec;
        const fs::path dir = options.dataDir.empty() ? fs::path("Data") : options.dataDir;
        dataDir = fs::absolute(dir, ec);
        if (ec)
            dataDir = dir;
    }
    // File dialogs start in the data folder.
    if (auto* qt = dynamic_cast<QtPrompts*>(prompts.get()))
        qt->setStartFolder(QString::fromStdString(dataDir.string()));
    m_state = std::make_unique<WindowState>(dataDir, std::move(prompts), std::move(clock));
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

    // The pages of the left page control, one line each, in the order
    // refreshLists rebuilds their lists.
    addPage<DelistedPage>(controls);
    m_averages = addPage<AveragesPage>(controls);
    addPage<MoversPage>(controls);
    m_portfolio = addPage<PortfolioPage>(controls);
    addPage<HighLowPage>(controls);
    m_backtest = addPage<BacktestPage>(controls);
    m_indices = addPage<IndicesPage>(controls);

    // The views of the current share.
    Graph->attach(*m_state, *m_gate, controls);
    m_priceGrid = std::make_unique<PriceGrid>(*m_state, controls);
    m_gate->setBacktest([this] { return m_backtest->isBacktestRunning(); }, [this] { m_backtest->cancelBacktest(); });
    // In its wide width the page control lies over the all-shares list.
    PageControl2->raise();
    lblNote = new TransientNote(m_client);
    // Tab goes through the window in reading order; in the lists and grids the
    // arrows move, and Tab goes on to the next control.
    const QList<QWidget*> order = keyboardOrder(controls);
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    for (QWidget* w : order)
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            view->setTabKeyNavigation(false);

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
    const fs::path& dataDir = m_state->dataDir();
    // 1. The data folder.
    {
        std::error_code ec;
        if (!fs::is_directory(dataDir, ec)) {
            m_state->prompts().showError("No Trendmill data could be found.");
            fs::create_directories(dataDir, ec);
        }
    }

    // 2. The help system was made with the window; 3. the movers lists with their page.

    // 4. The price grid sizes its columns to its width (PriceGrid).

    // 5. Start values (the pages set their own when they are made).
    m_state->setPortfolioModified(false);
    lstRange->setCurrentIndex(5);

    // 6. The price server.
    m_state->setPriceServerUrl(kDefaultPriceServerUrl);

    // 7. The stored settings, into the window's controls and the pages'.
    {
        QtSettingsStore store;
        const SettingsReadResult read = readWindowSettings(store);
        if (read.keyFound)
            applyWindowSettings(*this, read.settings);
    }

    // 9. The markets.
    processMarketsFile(m_state->store(), dataDir, m_state->prompts());
    m_indices->fillMarketsList();
    updateSaveButton();

    // 8, 10, 11. The price filter, the market affix and the averages.
    m_indices->takeListSettings();
    changeSpinValues(true);

    // 12. The portfolios.
    m_portfolio->fillPortfolioSelector();

    // 13. Portfolio table, lists and graph range.
    PageControl2->setCurrentPage(m_portfolio->page);
    m_portfolio->updatePortfolioGrid();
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
    for (const std::unique_ptr<Page>& page : m_pages)
        page->connectHandlers();

    // What the pages ask of the window.
    connect(m_state.get(), &WindowState::shareChosen, this, &TForm1::updateRightControls);
    connect(m_state.get(), &WindowState::marketsChanged, this, &TForm1::refreshLists);
    connect(m_state.get(), &WindowState::pricesChanged, this, &TForm1::rebuildPriceLists);
    connect(m_state.get(), &WindowState::modifiedChanged, this, &TForm1::updateSaveButton);
    connect(m_state.get(), &WindowState::affixPositionChosen, this, &TForm1::affixPositionChange);
    connect(m_state.get(), &WindowState::layoutRequested, this, &TForm1::FormResize);
    connect(m_state.get(), &WindowState::noteShown, this,
            [this](const std::string& text) { lblNote->showNote(QString::fromStdString(text)); });

    // Ctrl+Tab and Ctrl+Page Down open the next page, Ctrl+Shift+Tab and
    // Ctrl+Page Up the one before, wherever the focus is.
    const std::pair<QKeySequence, int> pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [keys, step] : pageKeys) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, step = step] { changePageBy(step); });
    }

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

void TForm1::changePageBy(int step)
{
    // As a click on a tab: it cancels a running optimisation and does nothing else.
    if (m_gate->hintDown(nullptr))
        return;
    const int n = PageControl2->count();
    if (n > 0)
        PageControl2->setCurrentIndex((PageControl2->currentIndex() + step + n) % n);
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
    btnSave->setEnabled(!updateRunning() && (m_state->portfolioModified() || m_state->store().anyMarketModified()));
}

} // namespace trendmill
