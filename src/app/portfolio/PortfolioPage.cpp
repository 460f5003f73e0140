#include "app/portfolio/PortfolioPage.h"

#include "app/shell/LayoutBuilder.h"
#include "app/shell/ResizeRules.h"
#include "portfolio/PortfolioSelector.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace trendmill {

PortfolioPage::PortfolioPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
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

    DateTimePicker1->hide();
    lstPortfolio->setInsertPolicy(QComboBox::NoInsert);
    btnAdd->setEnabled(false);
    btnRemove->setEnabled(false);
}

void PortfolioPage::fillPortfolioSelector(const std::filesystem::path& dataDir, int storedIndex)
{
    const QSignalBlocker block(lstPortfolio);
    lstPortfolio->clear();
    for (const std::string& name : portfolioNamesInFolder(dataDir))
        lstPortfolio->addItem(QString::fromStdString(name));
    lstPortfolio->addItem(QString::fromLatin1(kAddNewPortfolio));
    lstPortfolio->setCurrentIndex(initialPortfolioIndex(storedIndex, lstPortfolio->count()));
}

int PortfolioPage::selectedPortfolioIndex() const
{
    return lstPortfolio->currentIndex();
}

QString PortfolioPage::portfolioName() const
{
    return lstPortfolio->currentText();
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

} // namespace trendmill
