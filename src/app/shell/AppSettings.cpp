#include "app/shell/AppSettings.h"

#include "app/backtest/BacktestPage.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/screening/AveragesPage.h"
#include "app/screening/HighLowPage.h"
#include "app/shell/TForm1.h"
#include "app/store/IndicesPage.h"
#include "portfolio/PortfolioSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

namespace trendmill {

namespace {

QString key(std::string_view name)
{
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

void setIndex(QComboBox* combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

void setKind(QRadioButton* simple, QRadioButton* exp, bool isSimple)
{
    if (isSimple)
        simple->setChecked(true);
    else
        exp->setChecked(true);
}

int colourOf(const QLabel* label)
{
    const QColor c = label->palette().color(QPalette::WindowText);
    return colourCode({uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())});
}

void setColour(QLabel* label, int code)
{
    const Rgb rgb = colourFromCode(code);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(rgb.red, rgb.green, rgb.blue));
    label->setPalette(p);
}

} // namespace

QtSettingsStore::QtSettingsStore() : m_settings(QStringLiteral("Brackfern"), QStringLiteral("Trendmill")) {}

bool QtSettingsStore::keyExists() const
{
    return !m_settings.allKeys().isEmpty();
}

StoredValue QtSettingsStore::value(std::string_view name) const
{
    const QVariant v = m_settings.value(key(name));
    StoredValue r;
    if (!v.isValid())
        return r;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        r.kind = StoredValue::Kind::Integer;
        r.integer = v.toLongLong();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        r.kind = StoredValue::Kind::Text;
        r.text = v.toString().toStdString();
        break;
    default:
        r.kind = StoredValue::Kind::Other;
    }
    return r;
}

void QtSettingsStore::setInteger(std::string_view name, int32_t v)
{
    m_settings.setValue(key(name), int(v));
}

void QtSettingsStore::setText(std::string_view name, std::string_view v)
{
    m_settings.setValue(key(name), QString::fromUtf8(v.data(), qsizetype(v.size())));
}

void QtSettingsStore::remove(std::string_view name)
{
    m_settings.remove(key(name));
}

WindowSettings captureWindowSettings(TForm1& f)
{
    AveragesPage& av = f.averagesPage();
    HighLowPage& hl = f.highLowPage();
    BacktestPage& bt = f.backtestPage();
    IndicesPage& ix = f.indicesPage();
    PortfolioPage& pf = f.portfolioPage();

    WindowSettings s;
    s.maximized = f.windowState() & Qt::WindowMaximized;
    s.average1 = av.spnAverage1->value();
    s.average2 = av.spnAverage2->value();
    s.crossing = av.spnCrossing->value();
    s.rangeIndex = std::max(0, f.lstRange->currentIndex());
    const QSize outer = f.outerSize();
    s.width = outer.width();
    s.height = outer.height();

    s.scopeIndex = std::max(0, ix.lstScope->currentIndex());
    s.scope = ix.chkScope->isChecked();
    s.indexOnly = ix.chkIndexOnly->isChecked();
    s.rising = av.chkRising->isChecked();
    s.falling = av.chkFalling->isChecked();
    s.recentCrossing = av.chkRecentCrossing->isChecked();
    s.showGrid = f.chkShowGrid->isChecked();
    s.simple = av.optSimple->isChecked();
    s.highLow = hl.spnHighLow->value();

    s.colour1 = colourOf(f.lblAvg1);
    s.colour2 = colourOf(f.lblAvg2);
    s.highLowRangeIndex = std::max(0, hl.lstHighLowRange->currentIndex());
    s.threshold = ix.spnThreshold->value();

    s.testSimple = bt.optTestSimple->isChecked();
    s.optimize = bt.chkOptimize->isChecked();
    s.listTrades = bt.chkListTrades->isChecked();
    s.spreadBet = bt.chkSpreadBet->isChecked();
    s.clearResults = bt.chkClearResults->isChecked();
    s.unadjusted = ix.chkUnadjusted->isChecked();
    s.tradeTypeIndex = std::max(0, bt.lstTradeType->currentIndex());
    s.testAverage1 = bt.spnTestAv1->value();
    s.testAverage2 = bt.spnTestAv2->value();

    s.margin = bt.spnMargin->value();
    s.maxBet = bt.spnMaxBet->value();
    s.symbol = ix.chkSymbol->isChecked();
    s.symbolIndex = std::max(0, ix.lstSymbol->currentIndex());
    s.minBet = bt.txtMinBet->text().toStdString();
    s.spread = bt.spnSpread->value();
    s.portfolioIndex = storedPortfolioIndex(pf.selectedPortfolioIndex(), pf.grdPortfolio->rowCount());
    s.url = f.priceServerUrl();
    return s;
}

void applyWindowSettings(TForm1& f, const WindowSettings& s)
{
    AveragesPage& av = f.averagesPage();
    HighLowPage& hl = f.highLowPage();
    BacktestPage& bt = f.backtestPage();
    IndicesPage& ix = f.indicesPage();

    if (s.maximized)
        f.setWindowState(f.windowState() | Qt::WindowMaximized);
    else if (s.width && s.height)
        f.setOuterSize(QSize(*s.width, *s.height));
    av.spnAverage1->setValue(s.average1);
    av.spnAverage2->setValue(s.average2);
    av.spnCrossing->setValue(s.crossing);
    setIndex(f.lstRange, s.rangeIndex);

    setIndex(ix.lstScope, s.scopeIndex);
    ix.chkScope->setChecked(s.scope);
    ix.chkIndexOnly->setChecked(s.indexOnly);
    av.chkRising->setChecked(s.rising);
    av.chkFalling->setChecked(s.falling);
    av.chkRecentCrossing->setChecked(s.recentCrossing);
    f.chkShowGrid->setChecked(s.showGrid);
    setKind(av.optSimple, av.optExp, s.simple);
    hl.spnHighLow->setValue(s.highLow);

    setColour(f.lblAvg1, s.colour1);
    setColour(f.lblAvg2, s.colour2);
    setIndex(hl.lstHighLowRange, s.highLowRangeIndex);
    ix.spnThreshold->setValue(s.threshold);

    setKind(bt.optTestSimple, bt.optTestExp, s.testSimple);
    bt.chkOptimize->setChecked(s.optimize);
    bt.chkListTrades->setChecked(s.listTrades);
    bt.chkSpreadBet->setChecked(s.spreadBet);
    bt.chkClearResults->setChecked(s.clearResults);
    ix.chkUnadjusted->setChecked(s.unadjusted);
    setIndex(bt.lstTradeType, s.tradeTypeIndex);
    bt.spnTestAv1->setValue(s.testAverage1);
    bt.spnTestAv2->setValue(s.testAverage2);

    bt.spnMargin->setValue(s.margin);
    bt.spnMaxBet->setValue(s.maxBet);
    ix.chkSymbol->setChecked(s.symbol);
    setIndex(ix.lstSymbol, s.symbolIndex);
    bt.txtMinBet->setText(QString::fromStdString(s.minBet));
    bt.spnSpread->setValue(s.spread);
    if (s.url)
        f.setPriceServerUrl(*s.url);
}

} // namespace trendmill
