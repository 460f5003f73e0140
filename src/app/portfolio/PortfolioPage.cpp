#include "app/portfolio/PortfolioPage.h"

#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
#include "portfolio/PortfolioSelector.h"
#include "settings/WindowSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace trendmill {

PortfolioPage::PortfolioPage(WindowState& state, ClickGate& gate, const Controls& c) : Page(state, gate)
{
    c.bind(page, "tabPortfolios");
    c.bind(lblPortfolio, "lblPortfolio");
    c.bind(lstPortfolio, "lstPortfolio");
    c.bind(btnResize, "btnResize");
    c.bind(grdPortfolio, "grdPortfolio");
    c.bind(lblTotal, "lblTotal");
    c.bind(btnAdd, "btnAdd");
    c.bind(btnRemove, "btnRemove");
    c.bind(btnPortfolioUndo, "btnPortfolioUndo");
    c.bind(DateTimePicker1, "DateTimePicker1");
    m_addToPortfolio = c.action(QStringLiteral("AddtoPortfolio"));

    DateTimePicker1->hide();
    lstPortfolio->setInsertPolicy(QComboBox::NoInsert);
    btnAdd->setEnabled(false);
    btnRemove->setEnabled(false);
}

void PortfolioPage::connectHandlers()
{
    connect(&m_state, &WindowState::portfolioOutdated, this, &PortfolioPage::updatePortfolioGrid);
    connect(&m_state, &WindowState::sharesDeleted, this, [this](const std::vector<std::string>& names) {
        for (const std::string& name : names)
            removeFromPortfolio(name);
    });
}

void PortfolioPage::fillPortfolioSelector()
{
    const QSignalBlocker block(lstPortfolio);
    lstPortfolio->clear();
    for (const std::string& name : portfolioNamesInFolder(m_state.dataDir()))
        lstPortfolio->addItem(QString::fromStdString(name));
    lstPortfolio->addItem(QString::fromLatin1(kAddNewPortfolio));
    lstPortfolio->setCurrentIndex(initialPortfolioIndex(m_storedIndex, lstPortfolio->count()));
}

int PortfolioPage::selectedPortfolioIndex() const
{
    return lstPortfolio->currentIndex();
}

QString PortfolioPage::portfolioName() const
{
    return lstPortfolio->currentText();
}

void PortfolioPage::updateAddEnabled()
{
    const int chosen = lstPortfolio->currentIndex();
    // The last entry of the selector is "[Add new portfolio]".
    const bool enabled = chosen >= 0 && chosen < lstPortfolio->count() - 1;
    btnAdd->setEnabled(enabled);
    if (m_addToPortfolio)
        m_addToPortfolio->setEnabled(enabled);
}

void PortfolioPage::currentShareChanged(bool shown)
{
    updateAddEnabled();
    if (shown)
        autoSelectPortfolioItem();
}

QList<QWidget*> PortfolioPage::shareLists() const
{
    return {grdPortfolio};
}

void PortfolioPage::updatePortfolioGrid() {}

void PortfolioPage::autoSelectPortfolioItem() {}

QString PortfolioPage::savePortfolio()
{
    return {};
}

void PortfolioPage::removeFromPortfolio(const std::string&) {}

void PortfolioPage::normalPortfolioSize() {}

void PortfolioPage::pageShown() {}

void PortfolioPage::layoutPage(const ResizeLayout& r)
{
    grdPortfolio->resize(grdPortfolio->width(), r.portfolioGridHeight);
    lblTotal->move(lblTotal->x(), r.totalTop);
    for (QPushButton* b : {btnAdd, btnRemove, btnPortfolioUndo})
        b->move(b->x(), r.portfolioButtonsTop);
}

void PortfolioPage::applySettings(const WindowSettings& s)
{
    m_storedIndex = s.portfolioIndex;
}

void PortfolioPage::captureSettings(WindowSettings& s) const
{
    s.portfolioIndex = storedPortfolioIndex(selectedPortfolioIndex(), grdPortfolio->rowCount());
}

} // namespace trendmill
