/*
 * Runs the page on which delisted shares are selected, deleted or combined with the current share,
 * and recent issues are listed. The lists are rebuilt from the store in WindowState, and a click
 * in one passes the share's name on through shareChosen. Commands edit the store first and then
 * emit what changed, so that other parts of the window refresh themselves. The Combine button is
 * set from several places, by the current share or by the selection, so the order of signals and
 * button updates matters.
 */
#include "app/store/DelistedPage.h"

#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/ListBoxes.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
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

DelistedPage::DelistedPage(WindowState& state, ClickGate& gate, const Controls& c) : Page(state, gate)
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
    c.bind(m_allShares, "lstAllShares");

    // Nothing is selected yet.
    btnCombine->setEnabled(false);
    btnDelete->setEnabled(false);
    btnSelectAll->setEnabled(false);
}

void DelistedPage::connectHandlers()
{
    m_gate.connect(btnSelectAll, &QPushButton::clicked, this, &DelistedPage::btnSelectAllClick);
    m_gate.connect(btnDelete, &QPushButton::clicked, this, &DelistedPage::btnDeleteClick);
    m_gate.connect(btnCombine, &QPushButton::clicked, this, &DelistedPage::btnCombineClick);
    // textChanged reports every keystroke, so the handler also sees unfinished numbers and has to
    // sort them out.
    connect(spnRecentDays, &QSpinBox::textChanged, this, &DelistedPage::spnRecentDaysChange);
    // A click on the delisted list does not consult the gate itself.
    new ListClickWatcher(lstDelisted, this, [this] { lstDelistedClick(); });
    new ListClickWatcher(lstRecentIssues, this, [this] {
        // When hintDown takes the click, the list's own handler is skipped.
        if (!m_gate.hintDown(lstRecentIssues))
            lstRecentIssuesClick();
    });
}

void DelistedPage::rebuildLists()
{
    updateDelistedList();
    updateRecentIssues();
}

void DelistedPage::updateDelistedList()
{
    ScreenList list = buildDelistedList(m_state.store());
    setListItems(lstDelisted, m_delisted, std::move(list.items));
    // The items have been moved out of the list by now, so the page's own copy is asked whether
    // there are any.
    btnSelectAll->setEnabled(!m_delisted.empty());
    lblDelisted->setText(QString::fromStdString(list.caption));
}

void DelistedPage::updateRecentIssues()
{
    ScreenList list = buildRecentIssues(m_state.store(), m_state.priceFilter(), spnRecentDays->value());
    setListItems(lstRecentIssues, m_recentIssues, std::move(list.items));
}

void DelistedPage::currentShareChanged(bool)
{
    const CurrentShare& cur = m_state.currentShare();
    // A negative position means there is no share to combine with, and the store is then not
    // asked.
    btnCombine->setEnabled(cur.position >= 0 &&
                           combineEnabledForCurrent(m_state.store(), {cur.slot, cur.position}, cur.name,
                                                    int(lstDelisted->selectedItems().size())));
}

QList<QWidget*> DelistedPage::shareLists() const
{
    return {lstDelisted, lstRecentIssues};
}

std::optional<std::string> DelistedPage::selectedAllShares() const
{
    // No selection is reported as nullopt, which the Combine rule can tell apart from an empty
    // name.
    if (selectedRow(m_allShares) < 0)
        return std::nullopt;
    return selectedText(m_allShares);
}

void DelistedPage::lstDelistedClick()
{
    // The current item is the line with the focus. In a list with several selected lines it need
    // not be selected itself, so the selection is read separately below.
    QListWidgetItem* focused = lstDelisted->currentItem();
    if (!focused)
        return;
    // Emitted before the buttons are set: listeners run before this returns, and one that changes
    // the current share may set Combine by the other rule. The rule for the selection has to come
    // last.
    Q_EMIT m_state.shareChosen(focused->text().toStdString());
    const std::vector<std::string> selected = selectedTexts(lstDelisted);
    btnDelete->setEnabled(!selected.empty());
    btnCombine->setEnabled(
        combineEnabledForDelisted(int(selected.size()), selected.empty() ? "" : selected.front(), selectedAllShares()));
}

void DelistedPage::lstRecentIssuesClick()
{
    if (selectedRow(lstRecentIssues) < 0)
        return;
    Q_EMIT m_state.shareChosen(selectedText(lstRecentIssues));
    // Combine needs exactly one delisted line that is not the current share.
    const std::vector<std::string> selected = selectedTexts(lstDelisted);
    // Delete being enabled stands for a live selection in the delisted list, and without it
    // Combine stays off whatever the rule says.
    btnCombine->setEnabled(
        btnDelete->isEnabled() &&
        combineEnabledForDelisted(int(selected.size()), selected.empty() ? "" : selected.front(), selectedAllShares()));
}

void DelistedPage::spnRecentDaysChange()
{
    const std::string text = spnRecentDays->text().toStdString();
    // While the text is not a usable number in range, the caption and the list stay as they were.
    if (!processSpinEdit(text, spnRecentDays->minimum(), spnRecentDays->maximum()))
        return;
    lblRecentDays2->setText(QString::fromLatin1(dayOrDays(text)));
    updateRecentIssues();
}

void DelistedPage::btnSelectAllClick()
{
    {
        // Both blockers keep a long selection from setting off handlers. The view is then not told
        // of the change either, so it is repainted by hand below.
        const QSignalBlocker block(lstDelisted);
        const QSignalBlocker blockSelection(lstDelisted->selectionModel());
        lstDelisted->selectAll();
        lstDelisted->viewport()->update();
    }
    // With every line selected there is nothing left to select. The button comes back when
    // updateDelistedList next finds lines.
    btnSelectAll->setEnabled(false);
    btnDelete->setEnabled(true);
}

void DelistedPage::btnDeleteClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The names are collected before any signal goes out, because marketsChanged leads to a
    // rebuild of the list they come from.
    const DeleteOutcome out = deleteDelistedShares(m_state.store(), selectedTexts(lstDelisted));
    // Their portfolio rows go with them.
    Q_EMIT m_state.sharesDeleted(out.deleted);
    // The portfolio is dealt with first, then the Save button, and the lists come last.
    Q_EMIT m_state.modifiedChanged();
    Q_EMIT m_state.marketsChanged();
    // The lines that were selected are gone, so Delete waits for a new click.
    btnDelete->setEnabled(false);
    QApplication::restoreOverrideCursor();
}

void DelistedPage::btnCombineClick()
{
    MarketStore& store = m_state.store();
    const CurrentShare& cur = m_state.currentShare();
    const std::vector<std::string> selected = selectedTexts(lstDelisted);
    // Checked again here, since the button's state was worked out earlier: combining needs a
    // loaded market, a selected share and exactly one delisted line.
    if (store.slotCount() == 0 || !cur.selected || selected.size() != 1)
        return;
    const ShareRef delisted = store.findShare(selected.front());
    const EditOutcome out = combineShares(store, {cur.slot, cur.position}, delisted);
    // The price grid and the graph show the filled prices.
    Q_EMIT m_state.currentShareChanged();
    // Comes after the signal, because currentShareChanged on this page may have enabled the button
    // again.
    btnCombine->setEnabled(false);
    // An attempt that filled no price leaves nothing to save.
    if (out.changed)
        Q_EMIT m_state.modifiedChanged();
}

void DelistedPage::layoutPage(const ResizeLayout& r)
{
    // Only heights and tops come from the rules; widths and left edges stay as they are.
    lstDelisted->resize(lstDelisted->width(), r.delistedHeight);
    btnSelectAll->move(btnSelectAll->x(), r.selectAllTop);
    btnDelete->move(btnDelete->x(), r.deleteTop);
    lstRecentIssues->resize(lstRecentIssues->width(), r.recentIssuesHeight);
}

} // namespace trendmill
