#include "app/backtest/BacktestPage.h"

#include "app/backtest/ResultMapPicture.h"
#include "app/charting/GraphView.h"
#include "app/shell/ClickGate.h"
#include "app/shell/GuiExecutor.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/Locale.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/TForm1.h"
#include "backtest/BacktestEngine.h"
#include "backtest/Optimiser.h"
#include "backtest/OptimiserRun.h"
#include "backtest/ResultMap.h"
#include "backtest/ResultMatrix.h"
#include "charting/GraphModel.h"
#include "screening/PriceFilter.h"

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

BacktestPage::BacktestPage(TForm1& form, const Controls& c)
    : QObject(nullptr), m_form(form), m_matrix(std::make_unique<ResultMatrix>()),
      m_runGraph(std::make_unique<GraphModel>())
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

    Image1->hide();
    Image1->installEventFilter(this);
    lblContourTip->hide();
    lblContourTip->setAlignment(Qt::AlignCenter);
    lblContourTip->setAutoFillBackground(true);
    lblContourTip->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette tip = lblContourTip->palette();
    tip.setColor(QPalette::Window, QColor(255, 255, 0));
    tip.setColor(QPalette::WindowText, Qt::black);
    lblContourTip->setPalette(tip);
    updateSpreadBetControls();
    connectHandlers();
}

BacktestPage::~BacktestPage()
{
    // Stops a running search and waits for its thread.
    m_run.reset();
}

void BacktestPage::connectHandlers()
{
    ClickGate& gate = m_form.gate();
    gate.connect(btnGetResults, &QPushButton::clicked, this, &BacktestPage::btnGetResultsClick);
    // The optimiser sets these boxes itself while it runs: they do not pass
    // the gate, they simply do nothing until the run is over.
    connect(spnTestAv1, &QSpinBox::valueChanged, this, [this] { spnTestAvChange(spnTestAv1); });
    connect(spnTestAv2, &QSpinBox::valueChanged, this, [this] { spnTestAvChange(spnTestAv2); });
    connect(optTestSimple, &QRadioButton::clicked, this, &BacktestPage::optTestSimpleClick);
    connect(optTestExp, &QRadioButton::clicked, this, &BacktestPage::optTestExpClick);
    gate.connectCheck(chkSpreadBet, this, [this] { updateSpreadBetControls(); });
    gate.connectCheck(chkClearResults, this, [] {});
    gate.connectCheck(chkListTrades, this, [] {});
    gate.connectCheck(chkOptimize, this, [] {});
    connect(lstTradeType, &QComboBox::currentIndexChanged, this, &BacktestPage::lstTradeTypeChange);
}

bool BacktestPage::isBacktestRunning() const
{
    return btnGetResults->text() == kCancel;
}

void BacktestPage::cancelBacktest()
{
    btnGetResults->setText(kStart);
    m_form.averaging().a = 1;
    m_form.averaging().b = 2;
    appendMemo(kBacktestCancelledText);
    if (m_run)
        m_run->cancel();
}

bool BacktestPage::resultMapShown() const
{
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
    // While the optimiser runs the button is its Cancel button.
    if (!isBacktestRunning())
        setStartEnabled();
}

void BacktestPage::layoutPage(const ResizeLayout& r)
{
    Memo1->resize(Memo1->width(), std::max(0, r.memoHeight));
    if (resultMapShown())
        Image1->move(Image1->x(), r.resultMapTop);
}

bool BacktestPage::shareSelected() const
{
    const CurrentShare& cur = m_form.currentShare();
    if (!cur.selected || cur.slot < 0 || cur.slot >= m_form.store().slotCount())
        return false;
    const MarketSlot& s = m_form.store().slots[size_t(cur.slot)];
    return !s.isFree() && cur.position >= 0 && cur.position < int(s.series.size());
}

void BacktestPage::setStartEnabled()
{
    btnGetResults->setEnabled(changeSpinValues(spnTestAv1->value(), spnTestAv2->value(), true).startEnabled);
}

// Handlers.

void BacktestPage::btnGetResultsClick()
{
    if (!shareSelected())
        return;
    if (chkClearResults->isChecked())
        Memo1->clear();
    if (chkOptimize->isChecked()) {
        findProfits();
        return;
    }
    lblContourTip->hide();
    Image1->hide();
    m_form.FormResize();
    getResults(true);
}

void BacktestPage::spnTestAvChange(QSpinBox* spin)
{
    if (isBacktestRunning() || !shareSelected())
        return;
    if (!processSpinEdit(spin->cleanText().toStdString(), spin->minimum(), spin->maximum()))
        return;
    m_form.changeSpinValues(false);
    setStartEnabled();
    m_form.Graph->refreshGraph();
}

void BacktestPage::optTestSimpleClick()
{
    // This button consults the gate and goes on whatever it answers.
    m_form.hintDown(optTestSimple);
    if (!shareSelected())
        return;
    m_form.averaging().kind = AverageKind::Simple;
    m_form.Graph->refreshGraph();
}

void BacktestPage::optTestExpClick()
{
    if (!shareSelected())
        return;
    m_form.averaging().kind = AverageKind::Exponential;
    m_form.Graph->refreshGraph();
}

void BacktestPage::lstTradeTypeChange()
{
    if (isBacktestRunning())
        cancelBacktest();
}

// The backtest.

GraphModel BacktestPage::backtestGraph() const
{
    GraphModel g;
    if (!shareSelected())
        return g;
    const CurrentShare& cur = m_form.currentShare();
    const MarketSlot& s = m_form.store().slots[size_t(cur.slot)];
    const int range = std::clamp(m_form.lstRange->currentIndex(), 0, kRangeCount - 1);
    g.setShare(s.series[size_t(cur.position)], s.days);
    g.setRange(range);
    g.setAveraging(m_form.averaging());
    g.refreshGraphSelection();
    // When the graph's scroll bar is set for this share, the window ends where it stands.
    const QScrollBar* bar = m_form.graphScroll;
    const ScrollBarSettings& own = g.selection().scroll;
    if (range != kAllYears && !g.empty() && bar->minimum() == own.minimum && bar->maximum() == own.maximum &&
        bar->value() != own.position)
        g.scrollTo(bar->value());
    return g;
}

BacktestSetup BacktestPage::backtestSetup() const
{
    BacktestSetup s;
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
    return runBacktest(backtestGraph(), m_form.currentShare().name, report);
}

float BacktestPage::runBacktest(const GraphModel& graph, const std::string& name, bool report)
{
    ReportSubject subject;
    subject.displayName = name;
    subject.days = graph.days();
    subject.seriesLength = graph.seriesLength();
    subject.decimalSeparator = localeDecimalSeparator();
    const BacktestResult r = trendmill::getResults(graph.points(), graph.window(), graph.averaging(), backtestSetup(),
                                                   report ? &subject : nullptr, m_form.prompts());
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
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    Memo1->appendPlainText(lines);
}

// The optimiser.

void BacktestPage::findProfits()
{
    GraphModel graph = backtestGraph();
    if (graph.empty() || !optimiserBounds(graph.window()).anyPair()) {
        m_form.prompts().showWarning("The graph shows too few prices to optimise: at least three are needed.");
        return;
    }
    const BacktestSetup setup = backtestSetup();
    float minBet = 1.0f;
    if (setup.bet.spreadBet) {
        const MinimumBet checked = checkMinimumBet(setup.bet, m_form.prompts(), localeDecimalSeparator());
        minBet = checked.value;
        if (checked.correctedText)
            txtMinBet->setText(QString::fromStdString(*checked.correctedText));
    }
    // A cancelled search may still be making its last pass.
    if (m_run) {
        m_run->cancel();
        retireRun();
    }

    btnGetResults->setText(kCancel);
    spnTestAv1->setValue(1);

    OptimiserJob job;
    job.window = graph.window();
    job.kind = m_form.averaging().kind;
    job.params = engineParams(setup.tradeType, setup.bet, minBet);
    std::vector<float> series(graph.series().begin(), graph.series().end());
    *m_runGraph = std::move(graph);
    m_runShareName = m_form.currentShare().name;

    const int id = ++m_runId;
    try {
        m_run = std::make_unique<OptimiserRun>(
            std::move(series), job, *m_matrix, guiExecutor(this), [this, id](int a) { showProgress(id, a); },
            [this, id] { runFinished(id); });
    } catch (const std::system_error&) {
        btnGetResults->setText(kStart);
        m_form.prompts().showError("The optimisation could not be started.");
    }
}

void BacktestPage::showProgress(int id, int a)
{
    if (id == m_runId && m_run && isBacktestRunning())
        spnTestAv2->setValue(a);
}

void BacktestPage::retireRun()
{
    if (!m_run)
        return;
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
    const OptimiserOutcome outcome = m_run->outcome();
    const bool failed = m_run->failed();
    retireRun();
    // The start button reads "&Start" again when the search was cancelled;
    // the memo already says so and the map stays as it was.
    if (!isBacktestRunning())
        return;
    btnGetResults->setText(kStart);
    if (failed) {
        m_form.prompts().showError("There is not enough memory to optimise.");
        return;
    }

    Image1->setPixmap(QPixmap::fromImage(resultMapPicture(*m_matrix, outcome)));
    Image1->resize(kResultMapSize, kResultMapSize);
    Image1->show();
    m_form.FormResize();

    appendMemo(kBestResultsText);
    m_form.averaging().a = outcome.bestA;
    m_form.averaging().b = outcome.bestB;
    // The button reads "&Start": these recompute the averages and redraw the graph.
    spnTestAv1->setValue(outcome.bestA);
    spnTestAv2->setValue(outcome.bestB);
    m_runGraph->setAveraging(m_form.averaging());
    m_runGraph->refreshGraph();
    runBacktest(*m_runGraph, m_runShareName, true);
}

// The result map.

void BacktestPage::updateGauge(int x, int y)
{
    const GaugeReading g = trendmill::updateGauge(*m_matrix, x, y, localeDecimalSeparator());
    const QString text = QString::fromStdString(g.text);
    const qsizetype br = text.indexOf(QStringLiteral("\r\n"));
    const QString first = text.left(br);
    const QString second = text.mid(br + 2);
    const QFontMetrics fm(lblContourTip->font());
    const int width = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
    const int height = 2 * fm.boundingRect(first + second).height();
    lblContourTip->setText(first + QLatin1Char('\n') + second);
    lblContourTip->resize(width, height);
    const GaugeTipPlace place = gaugeTipPlace(x, y, width);
    lblContourTip->move(Image1->x() + place.left, Image1->y() + place.top);
    lblContourTip->raise();

    if (spnTestAv2->value() != g.b)
        spnTestAv2->setValue(g.b);
    if (spnTestAv1->value() != g.a)
        spnTestAv1->setValue(g.a);
}

bool BacktestPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            imagePress(static_cast<QMouseEvent*>(event));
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
    if (event->button() != Qt::LeftButton || m_form.hintDown2(kResultMapHelpContext))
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
    if (!inResultMapHotArea(p.x(), p.y())) {
        lblContourTip->hide();
    } else if (m_gaugeHeld) {
        lblContourTip->show();
        updateGauge(p.x(), p.y());
    }
}

void BacktestPage::imageRelease()
{
    lblContourTip->hide();
    m_gaugeHeld = false;
    Image1->unsetCursor();
}

} // namespace trendmill
