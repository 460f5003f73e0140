/*
 * Tests a pair of average periods on the prices in the graph's window, either once or as a search
 * over many pairs in an OptimiserRun, and reports in the memo. The search comes back through
 * showProgress and runFinished, which drop calls whose id is not the current m_runId. Its matrix
 * ends up in m_matrix, from which the result map is drawn and updateGauge reads the pair under the
 * pointer. m_running tells whether a search still counts for the user; m_run can outlive it after
 * a cancel, until retireRun has waited for it.
 */
#include "app/backtest/BacktestPage.h"

#include "app/backtest/ResultMapPicture.h"
#include "app/backtest/SpaceWrapLayout.h"
#include "app/shell/ClickGate.h"
#include "app/shell/GuiExecutor.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/Locale.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
#include "backtest/BacktestEngine.h"
#include "backtest/Optimiser.h"
#include "backtest/OptimiserRun.h"
#include "backtest/ResultMap.h"
#include "backtest/ResultMatrix.h"
#include "charting/GraphModel.h"
#include "screening/PriceFilter.h"
#include "settings/WindowSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <system_error>

namespace trendmill {

namespace {

const QString kStart = QStringLiteral("&Start");
const QString kCancel = QStringLiteral("&Cancel");
constexpr int kResultMapHelpContext = 620;

} // namespace

BacktestPage::BacktestPage(WindowState& state, ClickGate& gate, const Controls& c)
    : Page(state, gate), m_matrix(std::make_unique<ResultMatrix>()), m_runGraph(std::make_unique<GraphModel>())
{
    c.bind(page, "tabBacktest");
    c.bind(lblTestAv1, "lblTestAv1");
    c.bind(spnTestAv1, "spnTestAv1");
    c.bind(lblTestAv2, "lblTestAv2");
    c.bind(spnTestAv2, "spnTestAv2");
    c.bind(optTestSimple, "optTestSimple");
    c.bind(optTestExp, "optTestExp");
    c.bind(chkSpreadBet, "chkSpreadBet");
    c.bind(lblMinBet, "lblMinBet");
    c.bind(txtMinBet, "txtMinBet");
    c.bind(lblMaxBet, "lblMaxBet");
    c.bind(spnMaxBet, "spnMaxBet");
    c.bind(lblSpread, "lblSpread");
    c.bind(spnSpread, "spnSpread");
    c.bind(lblMargin, "lblMargin");
    c.bind(spnMargin, "spnMargin");
    c.bind(lblTradeType, "lblTradeType");
    c.bind(lstTradeType, "lstTradeType");
    c.bind(btnGetResults, "btnGetResults");
    c.bind(chkOptimize, "chkOptimize");
    c.bind(chkListTrades, "chkListTrades");
    c.bind(chkClearResults, "chkClearResults");
    c.bind(Memo1, "Memo1");
    c.bind(Image1, "Image1");
    c.bind(lblContourTip, "lblContourTip");

    // The memo and the map lie on a sheet in a scroll area below the
    // controls: when the page is too short for the memo and the map, that
    // part scrolls; the controls above it stay in place, and nothing is ever
    // drawn over anything else.
    m_sheetTop = Memo1->y();
    backtestScroll = new QScrollArea(page);
    backtestScroll->setObjectName(QStringLiteral("backtestScroll"));
    backtestScroll->setFrameShape(QFrame::NoFrame);
    backtestScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    backtestScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    backtestScroll->setWidgetResizable(false);
    backtestScroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the memo on it
    backtestScroll->viewport()->setAutoFillBackground(false);
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("backtestSheet"));
    m_sheet->setAutoFillBackground(false);
    // setParent hides a widget and moves it to the origin, so its hidden state and position are
    // saved first and restored after. A control that stood at y = m_sheetTop on the page lands at
    // y = 0 on the sheet. isHidden is used because isVisible would also be false while the page
    // itself is not showing.
    for (QWidget* w : std::initializer_list<QWidget*>{Memo1, Image1, lblContourTip}) {
        const bool hidden = w->isHidden();
        const QPoint at = w->pos() - QPoint(0, m_sheetTop);
        w->setParent(m_sheet);
        w->move(at);
        w->setHidden(hidden);
    }
    // The scroll area takes ownership of the sheet, and with it of the memo, the map and the tip.
    backtestScroll->setWidget(m_sheet);
    // A resize of the page reaches fitSheet through this filter.
    page->installEventFilter(this);

    // The report wraps at spaces only: dates and numbers stay whole.
    SpaceWrapLayout::install(Memo1);

    Image1->hide();
    Image1->installEventFilter(this);
    lblContourTip->hide();
    lblContourTip->setAlignment(Qt::AlignCenter);
    lblContourTip->setAutoFillBackground(true);
    // The tip lies on top of the map, and would otherwise take the mouse events that the map needs
    // while it is being read.
    lblContourTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette tip = lblContourTip->palette();
    tip.setColor(QPalette::Window, QColor(255, 255, 0));
    tip.setColor(QPalette::WindowText, Qt::black);
    lblContourTip->setPalette(tip);
    lstTradeType->setCurrentIndex(0);
    updateSpreadBetControls();
}

BacktestPage::~BacktestPage()
{
    // Stops a running search and waits for its thread.
    m_run.reset();
}

void BacktestPage::connectHandlers()
{
    ClickGate& gate = m_gate;
    gate.connect(btnGetResults, &QPushButton::clicked, this, &BacktestPage::btnGetResultsClick);
    // The optimiser sets these boxes itself while it runs: they do not pass
    // the gate, they simply do nothing until the run is over.
    connect(spnTestAv1, &QSpinBox::valueChanged, this, [this] { spnTestAvChange(spnTestAv1); });
    connect(spnTestAv2, &QSpinBox::valueChanged, this, [this] { spnTestAvChange(spnTestAv2); });
    connect(optTestSimple, &QRadioButton::clicked, this, &BacktestPage::optTestSimpleClick);
    connect(optTestExp, &QRadioButton::clicked, this, &BacktestPage::optTestExpClick);
    gate.connectCheck(chkSpreadBet, this, [this] { updateSpreadBetControls(); });
    // These three boxes need no action of their own when clicked, as their state is read when
    // Start is pressed. They are connected so that their clicks pass the gate.
    gate.connectCheck(chkClearResults, this, [] {});
    gate.connectCheck(chkListTrades, this, [] {});
    gate.connectCheck(chkOptimize, this, [] {});
    connect(lstTradeType, &QComboBox::currentIndexChanged, this, &BacktestPage::lstTradeTypeChange);
}

SpinValues BacktestPage::spinValues() const
{
    return changeSpinValues(spnTestAv1->value(), spnTestAv2->value(), optTestSimple->isChecked());
}

void BacktestPage::cancelBacktest()
{
    // Cleared first, so that progress and the end of the run, arriving later, no longer touch the
    // spin boxes or the map. The cancel below does not wait: m_run stays until runFinished or the
    // next findProfits retires it.
    m_running = false;
    btnGetResults->setText(kStart);
    m_state.setAveragePeriods(1, 2);
    appendMemo(kBacktestCancelledText);
    if (m_run)
        m_run->cancel();
}

bool BacktestPage::resultMapShown() const
{
    // isHidden looks at the map's own flag, so a map on a page that is not in front still counts
    // as shown.
    return !Image1->isHidden();
}

void BacktestPage::updateSpreadBetControls()
{
    const bool on = chkSpreadBet->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{txtMinBet, spnMaxBet, spnMargin, spnSpread, lblMinBet, lblMaxBet,
                                                      lblMargin, lblSpread})
        w->setEnabled(on);
}

void BacktestPage::pageShown()
{
    // Start (also while it is the optimiser's Cancel button) is usable exactly
    // when the two periods differ.
    setStartEnabled();
}

void BacktestPage::layoutPage(const ResizeLayout& r)
{
    // Kept so that fitSheet can run again when just the page changes size, without a new layout.
    m_layout = {r.memoHeight, r.resultMapTop, r.backtestHeight};
    fitSheet();
}

void BacktestPage::fitSheet()
{
    // The layout's positions count from the top of the page and the sheet's from m_sheetTop, hence
    // the subtractions. With m_sheetTop 200, a page 500 high and a content height of 700, the area
    // is 300 high and the sheet 500, so it scrolls.
    const QRect area(0, m_sheetTop, page->width(), std::max(0, page->height() - m_sheetTop));
    backtestScroll->setGeometry(area);
    const int height = std::max(area.height(), m_layout.contentHeight - m_sheetTop);
    // While it scrolls, the scroll bar takes its width from the sheet (the
    // map's right margin, blank but for the end of the last label).
    const bool scrolls = height > area.height();
    const int width =
        std::max(0, area.width() - (scrolls ? backtestScroll->verticalScrollBar()->sizeHint().width() : 0));
    m_sheet->resize(width, height);
    // The left margin is repeated on the right: at x = 8 and a width of 400 the memo is 384 wide.
    Memo1->setGeometry(Memo1->x(), 0, std::max(0, width - 2 * Memo1->x()), std::max(0, m_layout.memoHeight));
    // A hidden map is not placed, so whoever shows it has to ask for a layout afterwards, as
    // runFinished does.
    if (resultMapShown())
        Image1->setGeometry(Image1->x(), m_layout.resultMapTop - m_sheetTop, std::min(kResultMapSize, width),
                            kResultMapSize);
}

void BacktestPage::setStartEnabled()
{
    btnGetResults->setEnabled(spinValues().startEnabled);
}

// Handlers.

void BacktestPage::btnGetResultsClick()
{
    if (!m_state.hasCurrentSeries())
        return;
    // Comes before the branch, so a search starts with an empty memo too.
    if (chkClearResults->isChecked())
        Memo1->clear();
    if (chkOptimize->isChecked()) {
        findProfits();
        return;
    }
    // Hidden before the layout is requested, because fitSheet goes by whether the map is shown.
    lblContourTip->hide();
    Image1->hide();
    Q_EMIT m_state.layoutRequested();
    getResults(true);
}

void BacktestPage::spnTestAvChange(QSpinBox* spin)
{
    // During a search showProgress moves the second box, and the graph must not be recomputed for
    // those steps.
    if (isBacktestRunning() || !m_state.hasCurrentSeries())
        return;
    if (!processSpinEdit(spin->cleanText().toStdString(), spin->minimum(), spin->maximum()))
        return;
    // The graph follows the new averages.
    m_state.changeAveraging(spinValues());
    // Two equal periods disable Start, so this is checked after a change of either box.
    setStartEnabled();
}

void BacktestPage::optTestSimpleClick()
{
    // This button consults the gate and goes on whatever it answers.
    m_gate.hintDown(optTestSimple);
    if (m_state.hasCurrentSeries())
        m_state.setAverageKind(AverageKind::Simple);
}

void BacktestPage::optTestExpClick()
{
    if (m_state.hasCurrentSeries())
        m_state.setAverageKind(AverageKind::Exponential);
}

void BacktestPage::lstTradeTypeChange()
{
    // A search keeps the trade type it was started with, so a new choice makes it void.
    if (isBacktestRunning())
        cancelBacktest();
}

// The backtest.

GraphModel BacktestPage::backtestGraph() const
{
    // The empty graph is what findProfits tests for before it asks for a window.
    if (!m_state.hasCurrentSeries())
        return {};
    // The window the graph shows, scrolled or not.
    GraphModel g = m_state.graph();
    const CurrentShare& cur = m_state.currentShare();
    const MarketSlot& s = m_state.store().slots[size_t(cur.slot)];
    const PriceSeries& series = s.series[size_t(cur.position)];
    // Prices and days are compared by content, so a graph with the same number of older prices is
    // noticed as well. hasShare comes first, so the series of a graph without a share is not
    // compared.
    if (!g.hasShare() || !std::ranges::equal(g.series(), series) || !std::ranges::equal(g.days(), s.days)) {
        // The graph has not followed the current share's prices (yet): the
        // graph's range at the right end of the prices.
        g.setShare(series, s.days);
        g.refreshGraphSelection();
    }
    // Done in both cases: a graph that already matches the share still gets the averaging that the
    // window state holds now.
    g.setAveraging(m_state.averaging());
    g.refreshGraph();
    return g;
}

BacktestSetup BacktestPage::backtestSetup() const
{
    BacktestSetup s;
    // The index is -1 when nothing is selected; the clamp turns that into the first trade type.
    s.tradeType = TradeType(std::clamp(lstTradeType->currentIndex(), 0, 2));
    s.bet.spreadBet = chkSpreadBet->isChecked();
    s.bet.minBetText = txtMinBet->text().toStdString();
    s.bet.maxBet = spnMaxBet->value();
    s.bet.margin = spnMargin->value();
    s.bet.spread = spnSpread->value();
    s.listTrades = chkListTrades->isChecked();
    return s;
}

float BacktestPage::getResults(bool report)
{
    return runBacktest(backtestGraph(), m_state.currentShare().name, report);
}

float BacktestPage::runBacktest(const GraphModel& graph, const std::string& name, bool report)
{
    ReportSubject subject;
    subject.displayName = name;
    subject.days = graph.days();
    subject.seriesLength = graph.seriesLength();
    subject.decimalSeparator = localeDecimalSeparator();
    // The trendmill:: prefix is needed because the member getResults hides the free function of
    // that name. Without a report the subject is null and the caller uses just the returned value.
    const BacktestResult r = trendmill::getResults(graph.points(), graph.window(), graph.averaging(), backtestSetup(),
                                                   report ? &subject : nullptr, m_state.prompts());
    // A minimum bet that the engine corrected goes back into the field, so the user sees the
    // amount that was used.
    if (r.minBetText)
        txtMinBet->setText(QString::fromStdString(*r.minBetText));
    if (report)
        appendMemo(r.memoText);
    return r.value;
}

void BacktestPage::appendMemo(const std::string& text)
{
    // The core's texts are lines ending in CR LF; each becomes a line of the memo.
    QString lines = QString::fromStdString(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // appendPlainText starts a new paragraph by itself, so the last line end has to go:
    // "a\r\nb\r\n" becomes two lines, not two and an empty one.
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    Memo1->appendPlainText(lines);
}

// The optimiser.

void BacktestPage::findProfits()
{
    GraphModel graph = backtestGraph();
    // The order matters: the window is looked at only once the graph is known not to be empty.
    if (graph.empty() || !optimiserBounds(graph.window()).anyPair()) {
        m_state.prompts().showWarning("The graph shows too few prices to optimise: at least three are needed.");
        return;
    }
    const BacktestSetup setup = backtestSetup();
    float minBet = 1.0f;
    // Checked once before the search starts, so that a prompt appears now and the search is given
    // a plain number. Without a spread bet the value stays 1.
    if (setup.bet.spreadBet) {
        const MinimumBet checked = checkMinimumBet(setup.bet, m_state.prompts(), localeDecimalSeparator());
        minBet = checked.value;
        if (checked.correctedText)
            txtMinBet->setText(QString::fromStdString(*checked.correctedText));
    }
    // A cancelled search may still be making its last pass.
    if (m_run) {
        // The cancel comes first to shorten the wait in retireRun. The old run has to be gone
        // before m_run is given a new one.
        m_run->cancel();
        retireRun();
    }

    // Set before the spin box changes, because spnTestAvChange then returns early and leaves the
    // graph alone.
    m_running = true;
    btnGetResults->setText(kCancel);
    spnTestAv1->setValue(1);

    OptimiserJob job;
    job.window = graph.window();
    job.kind = m_state.averaging().kind;
    job.params = engineParams(setup.tradeType, setup.bet, minBet);
    // The prices are copied out before the next line moves the graph away.
    std::vector<float> series(graph.series().begin(), graph.series().end());
    *m_runGraph = std::move(graph);
    // Graph and name are kept from the start of the run, so the final report is about this share
    // even if another one is current by then.
    m_runShareName = m_state.currentShare().name;

    // The callbacks carry this number, so a late call from an earlier run no longer matches
    // m_runId and is dropped.
    const int id = ++m_runId;
    try {
        m_run = std::make_unique<OptimiserRun>(
            std::move(series), job, *m_matrix, guiExecutor(this), [this, id](int a) { showProgress(id, a); },
            [this, id] { runFinished(id); });
    } catch (const std::system_error&) {
        // A thread that cannot be started throws system_error. m_run is still empty then, so it is
        // enough to reset the flag and the caption.
        m_running = false;
        btnGetResults->setText(kStart);
        m_state.prompts().showError("The optimisation could not be started.");
    }
}

void BacktestPage::showProgress(int id, int a)
{
    // Progress of an earlier run, of one already retired or of a cancelled one is dropped.
    if (id == m_runId && m_run && m_running)
        spnTestAv2->setValue(a);
}

void BacktestPage::retireRun()
{
    if (!m_run)
        return;
    // The search has to be over before its matrix is read. A failed run leaves the matrix of the
    // run before in place.
    m_run->wait();
    // A cancelled search keeps what it evaluated, as the tip reads the matrix.
    if (!m_run->failed())
        *m_matrix = m_run->matrix();
    m_run.reset();
}

void BacktestPage::runFinished(int id)
{
    if (id != m_runId || !m_run)
        return;
    m_run->wait();
    // Outcome and failure are copied out here because retireRun destroys the run.
    const OptimiserOutcome outcome = m_run->outcome();
    const bool failed = m_run->failed();
    retireRun();
    // A cancelled search: the memo already says so and the map stays as it was.
    if (!m_running)
        return;
    m_running = false;
    btnGetResults->setText(kStart);
    // The search's thread has been waited for by now, and the map shown before stays.
    if (failed) {
        m_state.prompts().showError("There is not enough memory to optimise.");
        return;
    }

    Image1->setPixmap(QPixmap::fromImage(resultMapPicture(*m_matrix, outcome)));
    Image1->resize(kResultMapSize, kResultMapSize);
    // Shown before the layout request, since fitSheet skips a hidden map.
    Image1->show();
    Q_EMIT m_state.layoutRequested();

    appendMemo(kBestResultsText);
    // Set directly because a spin box that already holds its best value sends no change signal.
    m_state.setAveragePeriods(outcome.bestA, outcome.bestB);
    // The run is over: these recompute the averages and redraw the graph.
    spnTestAv1->setValue(outcome.bestA);
    spnTestAv2->setValue(outcome.bestB);
    // The graph kept from the start takes on the best averages, so the report covers the same
    // window of prices that was searched.
    m_runGraph->setAveraging(m_state.averaging());
    m_runGraph->refreshGraph();
    runBacktest(*m_runGraph, m_runShareName, true);
}

// The result map.

void BacktestPage::updateGauge(int x, int y)
{
    const GaugeReading g = trendmill::updateGauge(*m_matrix, x, y, localeDecimalSeparator());
    const QString text = QString::fromStdString(g.text);
    // The reading is two lines parted by CR LF. In "ab\r\ncd" the break is at 2, so the second
    // line starts at 4. The tip is as wide as the wider line.
    const qsizetype br = text.indexOf(QStringLiteral("\r\n"));
    const QString first = text.left(br);
    const QString second = text.mid(br + 2);
    const QFontMetrics fm(lblContourTip->font());
    const int width = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
    const int height = 2 * fm.boundingRect(first + second).height();
    lblContourTip->setText(first + QLatin1Char('\n') + second);
    lblContourTip->resize(width, height);
    const GaugeTipPlace place = gaugeTipPlace(x, y, width);
    // Map and tip share the sheet as parent, so the place within the map is shifted by the map's
    // own position.
    lblContourTip->move(Image1->x() + place.left, Image1->y() + place.top);
    lblContourTip->raise();

    // Each change runs spnTestAvChange, so the graph follows the pair under the pointer.
    if (spnTestAv2->value() != g.b)
        spnTestAv2->setValue(g.b);
    if (spnTestAv1->value() != g.a)
        spnTestAv1->setValue(g.a);
}

bool BacktestPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == page && event->type() == QEvent::Resize)
        fitSheet();
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            imagePress(static_cast<QMouseEvent*>(event));
            // Returning true keeps the handled mouse events from the map itself; its other events,
            // painting among them, go on as usual.
            return true;
        case QEvent::MouseMove:
            imageMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            imageRelease();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BacktestPage::imagePress(QMouseEvent* event)
{
    // The gate is asked for left presses alone, and a press that it answers starts no reading.
    if (event->button() != Qt::LeftButton || m_gate.hintDown2(kResultMapHelpContext))
        return;
    const QPoint p = event->position().toPoint();
    if (!inResultMapHotArea(p.x(), p.y()))
        return;
    lblContourTip->show();
    m_gaugeHeld = true;
    Image1->setCursor(Qt::CrossCursor);
    updateGauge(p.x(), p.y());
}

void BacktestPage::imageMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Leaving the hot area hides the tip but keeps m_gaugeHeld, so the reading resumes when the
    // pointer comes back with the button still down.
    if (!inResultMapHotArea(p.x(), p.y())) {
        lblContourTip->hide();
    } else if (m_gaugeHeld) {
        lblContourTip->show();
        updateGauge(p.x(), p.y());
    }
}

void BacktestPage::imageRelease()
{
    // The spin boxes keep the last pair that was read.
    lblContourTip->hide();
    m_gaugeHeld = false;
    Image1->unsetCursor();
}

// The settings kept between runs.

void BacktestPage::applySettings(const WindowSettings& s)
{
    // The kind is set before the spin boxes, because their change handler reads it through
    // spinValues. setChecked sends no clicked signal, so the handlers of the two buttons do not
    // run here.
    if (s.testSimple)
        optTestSimple->setChecked(true);
    else
        optTestExp->setChecked(true);
    chkOptimize->setChecked(s.optimize);
    chkListTrades->setChecked(s.listTrades);
    chkSpreadBet->setChecked(s.spreadBet);
    chkClearResults->setChecked(s.clearResults);
    setComboIndex(lstTradeType, s.tradeTypeIndex);
    // QSpinBox brings a stored period beyond its limits to the nearest limit.
    spnTestAv1->setValue(s.testAverage1);
    spnTestAv2->setValue(s.testAverage2);
    spnMargin->setValue(s.margin);
    spnMaxBet->setValue(s.maxBet);
    txtMinBet->setText(QString::fromStdString(s.minBet));
    spnSpread->setValue(s.spread);
    // Called directly so that the bet fields match the tick even if it did not change.
    updateSpreadBetControls();
}

void BacktestPage::captureSettings(WindowSettings& s) const
{
    s.testSimple = optTestSimple->isChecked();
    s.optimize = chkOptimize->isChecked();
    s.listTrades = chkListTrades->isChecked();
    s.spreadBet = chkSpreadBet->isChecked();
    s.clearResults = chkClearResults->isChecked();
    // With nothing selected the index is -1, and 0 is stored instead.
    s.tradeTypeIndex = std::max(0, lstTradeType->currentIndex());
    s.testAverage1 = spnTestAv1->value();
    s.testAverage2 = spnTestAv2->value();
    s.margin = spnMargin->value();
    s.maxBet = spnMaxBet->value();
    s.minBet = txtMinBet->text().toStdString();
    s.spread = spnSpread->value();
}

} // namespace trendmill
