#include "app/store/DelistedPage.h"

#include "app/charting/GraphView.h"
#include "app/portfolio/PortfolioPage.h"
#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/TForm1.h"
#include "screening/Selection.h"
#include "screening/ShareLists.h"
#include "store/ShareEditing.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace trendmill {

DelistedPage::DelistedPage(TForm1& form, const Controls& c) : QObject(nullptr), m_form(form)
{
    c.bind(page, "tabDelisted");
    c.bind(btnCombine, "btnCombine");
    c.bind(lblRecentIssues, "lblRecentIssues");
    c.bind(spnRecentDays, "spnRecentDays");
    c.bind(lblRecentDays2, "lblRecentDays2");
    c.bind(lblDelisted, "lblDelisted");
    c.bind(lstDelisted, "lstDelisted");
    c.bind(lstRecentIssues, "lstRecentIssues");
    c.bind(btnSelectAll, "btnSelectAll");
    c.bind(btnDelete, "btnDelete");

    // Nothing is selected yet.
    btnCombine->setEnabled(false);
    btnDelete->setEnabled(false);
    btnSelectAll->setEnabled(false);
}

void DelistedPage::connectHandlers()
{
    ClickGate& gate = m_form.gate();
    gate.connect(btnSelectAll, &QPushButton::clicked, this, &DelistedPage::btnSelectAllClick);
    gate.connect(btnDelete, &QPushButton::clicked, this, &DelistedPage::btnDeleteClick);
    gate.connect(btnCombine, &QPushButton::clicked, this, &DelistedPage::btnCombineClick);
    connect(spnRecentDays, &QSpinBox::textChanged, this, &DelistedPage::spnRecentDaysChange);
    // A click on the delisted list does not consult the gate itself.
    new ListClickWatcher(lstDelisted, this, [this] { lstDelistedClick(); });
    new ListClickWatcher(lstRecentIssues, this, [this] {
        if (!m_form.gate().hintDown(lstRecentIssues))
            lstRecentIssuesClick();
    });
}

void DelistedPage::updateDelistedList()
{
    ScreenList list = buildDelistedList(m_form.store());
    setListItems(lstDelisted, m_delisted, std::move(list.items));
    btnSelectAll->setEnabled(!m_delisted.empty());
    lblDelisted->setText(QString::fromStdString(list.caption));
}

void DelistedPage::updateRecentIssues()
{
    ScreenList list = buildRecentIssues(m_form.store(), m_form.priceFilter(), spnRecentDays->value());
    setListItems(lstRecentIssues, m_recentIssues, std::move(list.items));
}

namespace {

// The selected all-shares item, when there is one.
std::optional<std::string> selectedAllShares(TForm1& form)
{
    if (selectedRow(form.lstAllShares) < 0)
        return std::nullopt;
    return selectedText(form.lstAllShares);
}

} // namespace

void DelistedPage::lstDelistedClick()
{
    QListWidgetItem* focused = lstDelisted->currentItem();
    if (!focused)
        return;
    m_form.updateRightControls(focused->text().toStdString());
    const std::vector<std::string> selected = selectedTexts(lstDelisted);
    btnDelete->setEnabled(!selected.empty());
    btnCombine->setEnabled(combineEnabledForDelisted(int(selected.size()), selected.empty() ? "" : selected.front(),
                                                     selectedAllShares(m_form)));
}

void DelistedPage::lstRecentIssuesClick()
{
    if (selectedRow(lstRecentIssues) < 0)
        return;
    m_form.updateRightControls(selectedText(lstRecentIssues));
    // Combine needs exactly one delisted line that is not the current share.
    const std::vector<std::string> selected = selectedTexts(lstDelisted);
    btnCombine->setEnabled(btnDelete->isEnabled() &&
                           combineEnabledForDelisted(int(selected.size()), selected.empty() ? "" : selected.front(),
                                                     selectedAllShares(m_form)));
}

void DelistedPage::spnRecentDaysChange()
{
    const std::string text = spnRecentDays->text().toStdString();
    if (!processSpinEdit(text, spnRecentDays->minimum(), spnRecentDays->maximum()))
        return;
    lblRecentDays2->setText(QString::fromLatin1(dayOrDays(text)));
    updateRecentIssues();
}

void DelistedPage::btnSelectAllClick()
{
    {
        const QSignalBlocker block(lstDelisted);
        const QSignalBlocker blockSelection(lstDelisted->selectionModel());
        lstDelisted->selectAll();
        lstDelisted->viewport()->update();
    }
    btnSelectAll->setEnabled(false);
    btnDelete->setEnabled(true);
}

void DelistedPage::btnDeleteClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DeleteOutcome out = deleteDelistedShares(m_form.store(), selectedTexts(lstDelisted));
    // Their portfolio rows go with them.
    for (const std::string& line : out.deleted)
        m_form.portfolioPage().removeFromPortfolio(line);
    m_form.updateSaveButton();
    m_form.refreshLists();
    btnDelete->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

void DelistedPage::btnCombineClick()
{
    MarketStore& store = m_form.store();
    const CurrentShare& cur = m_form.currentShare();
    const std::vector<std::string> selected = selectedTexts(lstDelisted);
    if (store.slotCount() == 0 || !cur.selected || selected.size() != 1)
        return;
    const ShareRef delisted = store.findShare(selected.front());
    const EditOutcome out = combineShares(store, {cur.slot, cur.position}, delisted);
    m_form.populatePriceGrid();
    m_form.Graph->refreshGraphSelection();
    m_form.Graph->refreshGraph();
    btnCombine->setEnabled(false);
    if (out.changed)
        m_form.updateSaveButton();
}

void DelistedPage::pageShown() {}

void DelistedPage::layoutPage(const ResizeLayout& r)
{
    lstDelisted->resize(lstDelisted->width(), r.delistedHeight);
    btnSelectAll->move(btnSelectAll->x(), r.selectAllTop);
    btnDelete->move(btnDelete->x(), r.deleteTop);
    lstRecentIssues->resize(lstRecentIssues->width(), r.recentIssuesHeight);
}

} // namespace trendmill
