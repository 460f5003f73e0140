#include "app/backtest/BacktestPage.h"

#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/TForm1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace trendmill {

namespace {
const QString kStart = QStringLiteral("&Start");
const QString kCancel = QStringLiteral("&Cancel");
} // namespace

BacktestPage::BacktestPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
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
    lblContourTip->hide();
    lblContourTip->setAlignment(Qt::AlignCenter);
    lblContourTip->setAutoFillBackground(true);
    QPalette tip = lblContourTip->palette();
    tip.setColor(QPalette::Window, QColor(255, 255, 0));
    tip.setColor(QPalette::WindowText, Qt::black);
    lblContourTip->setPalette(tip);
    updateSpreadBetControls();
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
    Memo1->appendPlainText(QStringLiteral("Backtest cancelled."));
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

void BacktestPage::pageShown() {}

void BacktestPage::layoutPage(const ResizeLayout& r)
{
    Memo1->resize(Memo1->width(), std::max(0, r.memoHeight));
    if (resultMapShown())
        Image1->move(Image1->x(), r.resultMapTop);
}

} // namespace trendmill
