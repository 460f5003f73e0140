/*
 * Runs the portfolio page: it turns choices in the selector and actions on the table into changes
 * of one in-memory portfolio, m_portfolio, and shows the outcome. Handlers change it through the
 * pf functions, redraw the table or a single row, refresh the total and call modifiedChanged,
 * which passes the unsaved state on to WindowState. Text typed in a cell stays a pending edit of
 * one row until changePortfolioPrice or setPendingRow commits it. m_currentIndex is the selector
 * entry whose portfolio is loaded; during a switch it lags behind the selector until the old
 * portfolio has been dealt with. Table rows count holdings from 1, m_portfolio.rows from 0. The
 * page reacts to the user once connectHandlers has run.
 */
#include "app/portfolio/PortfolioPage.h"

#include "app/portfolio/PortfolioGrid.h"
#include "app/portfolio/PortfolioPrint.h"
#include "app/shell/ClickGate.h"
#include "app/shell/LayoutBuilder.h"
#include "app/shell/Locale.h"
#include "app/shell/PageControl.h"
#include "app/shell/ResizeRules.h"
#include "app/shell/WindowState.h"
#include "common/Text.h"
#include "portfolio/PortfolioFile.h"
#include "portfolio/PortfolioOutput.h"
#include "portfolio/PortfolioSelector.h"
#include "portfolio/PortfolioText.h"
#include "settings/WindowSettings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace trendmill {

namespace pf = portfolio;

namespace {

// Where the page's controls are in the normal and the wide width.
struct PageWidth {
    // Pixels: pageControl and grid are widths (the total label takes the grid's), the others are
    // left edges. The constants below fill the fields by position, so reordering them here would
    // silently swap values.
    int pageControl, grid, resizeLeft, addLeft, removeLeft, undoLeft, labelLeft, selectorLeft;
};
// Widening shifts the three buttons by 112 pixels (3 to 115, 82 to 194, 161 to 273) and the label
// and selector by 118 (8 to 126, 62 to 180). The resize button's left edge stays 16 less than the
// grid width in both: 234 - 218 and 451 - 435.
constexpr PageWidth kNormal{249, 234, 218, 3, 82, 161, 8, 62};
constexpr PageWidth kWide{465, 451, 435, 115, 194, 273, 126, 180};

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

QDate qdate(const CivilDate& d)
{
    return QDate(d.year, d.month, d.day);
}

} // namespace

// Binds the controls first, since the rest of the constructor works on them and PortfolioGrid
// needs both the table and the picker. A new portfolio is shown at once, so the table has defined
// contents before any file is read.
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
    popupPortfolio = c.menu(QStringLiteral("popupPortfolio"));
    Printportfolio1 = c.action(QStringLiteral("Printportfolio1"));
    Exportportfolio1 = c.action(QStringLiteral("Exportportfolio1"));
    m_addToPortfolio = c.action(QStringLiteral("AddtoPortfolio"));

    DateTimePicker1->hide();
    DateTimePicker1->setMinimumDate(QDate(1950, 1, 1));
    DateTimePicker1->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    DateTimePicker1->setCalendarPopup(true);
    // Without this, Enter in the editable selector would make Qt insert the typed text as an entry
    // of its own; entries are added and renamed in editPortfolioName instead.
    lstPortfolio->setInsertPolicy(QComboBox::NoInsert);
    // Both buttons start disabled: updateAddEnabled turns Add on once a named portfolio is chosen,
    // and Remove depends on a holding being selected.
    btnAdd->setEnabled(false);
    btnRemove->setEnabled(false);
    m_grid = new PortfolioGrid(grdPortfolio, DateTimePicker1);
    m_printDialog = std::make_unique<QtPortfolioPrintDialog>();
    pf::newPortfolio(m_portfolio);
    m_grid->showPortfolio(m_portfolio);
    showTotal();
}

PortfolioPage::~PortfolioPage() = default;

// Takes ownership and frees the previous dialog. A null dialog is accepted: Printportfolio1Click
// then returns without printing.
void PortfolioPage::setPrintDialog(std::unique_ptr<PortfolioPrintDialog> dialog)
{
    m_printDialog = std::move(dialog);
}

// Meant to run once, as a second call would add the plain connections again and run those handlers
// twice per signal.
void PortfolioPage::connectHandlers()
{
    connect(&m_state, &WindowState::portfolioOutdated, this, &PortfolioPage::updatePortfolioGrid);
    connect(&m_state, &WindowState::sharesDeleted, this, [this](const std::vector<std::string>& names) {
        for (const std::string& name : names)
            removeFromPortfolio(name);
    });

    // Row 0 is the header row and so no holding; addPortfolioShare takes it to mean "append".
    m_gate.connect(btnAdd, &QPushButton::clicked, this, [this] { addPortfolioShare(0); });
    m_gate.connect(btnRemove, &QPushButton::clicked, this, &PortfolioPage::btnRemoveClick);
    m_gate.connect(btnPortfolioUndo, &QPushButton::clicked, this, &PortfolioPage::btnPortfolioUndoClick);
    m_gate.connect(btnResize, &QPushButton::clicked, this, &PortfolioPage::btnResizeClick);
    // The action may be absent, so each use of it tests the pointer.
    if (m_addToPortfolio)
        connect(m_addToPortfolio, &QAction::triggered, this, [this] {
            if (m_state.currentShare().selected)
                addPortfolioShare(0);
        });

    // The selector: an entry chosen, Enter, Delete, leaving it, its popup menu.
    connect(lstPortfolio, &QComboBox::activated, this, &PortfolioPage::lstPortfolioChange);
    // Enter, Delete and loss of focus arrive at the line edit inside the combo box, not at the
    // combo box, so the filter has to sit there.
    lstPortfolio->lineEdit()->installEventFilter(this);
    // With NoContextMenu Qt leaves a right click on the line edit to its parent, so the combo
    // box's own popup menu appears in place of the usual text-editing menu.
    lstPortfolio->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    lstPortfolio->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstPortfolio, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupPortfolio->exec(lstPortfolio->mapToGlobal(at)); });
    for (QAction* a : {Printportfolio1, Exportportfolio1}) {
        // Limits the shortcuts to the time when the selector or its line edit has the focus.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        lstPortfolio->addAction(a);
    }
    connect(Printportfolio1, &QAction::triggered, this, &PortfolioPage::Printportfolio1Click);
    connect(Exportportfolio1, &QAction::triggered, this, &PortfolioPage::Exportportfolio1Click);

    // The table.
    m_grid->setDropAllowed([this] { return btnAdd->isEnabled(); });
    connect(m_grid, &PortfolioGrid::cellSelected, this, &PortfolioPage::cellSelected);
    connect(m_grid, &PortfolioGrid::cellEdited, this, &PortfolioPage::cellEdited);
    // The row test keeps Enter on the header row or the blank new-entry row from committing
    // anything. With 3 holdings, rows 1 to 3 pass and row 4 does not.
    connect(m_grid, &PortfolioGrid::enterPressed, this, [this] {
        const int row = m_grid->currentRow();
        if (row >= 1 && row <= m_portfolio.rowCount())
            changePortfolioPrice();
    });
    connect(m_grid, &PortfolioGrid::deletePressed, this, [this] {
        const int row = m_grid->currentRow();
        if (row >= 1 && row <= m_portfolio.rowCount())
            btnRemoveClick();
    });
    connect(m_grid, &PortfolioGrid::rowMoved, this, &PortfolioPage::rowMoved);
    connect(m_grid, &PortfolioGrid::columnMoved, this, &PortfolioPage::columnMoved);
    connect(m_grid, &PortfolioGrid::columnResized, this, [this](int logical, int width) {
        // A negative column would become a huge index once converted to size_t.
        if (logical < 0)
            return;
        m_portfolio.columns.width[size_t(logical)] = width;
        m_portfolio.modified = true;
        modifiedChanged();
        // The Date of Purchase cell may have moved or changed its width along with the resized
        // column, so the picker is laid over it again.
        if (m_grid->datePickerShown())
            m_grid->placeDatePicker();
    });
    // Pressing the header commits what was typed before a drag or a sort can rearrange the table.
    // While the date picker is open its row stays pending.
    connect(m_grid, &PortfolioGrid::headerPressed, this, [this] {
        if (!m_grid->datePickerShown())
            changePortfolioPrice();
        btnRemove->setEnabled(false);
    });
    connect(m_grid, &PortfolioGrid::headerReleased, this, &PortfolioPage::headerReleased);
    connect(m_grid, &PortfolioGrid::shareDropped, this, &PortfolioPage::shareDropped);
    connect(m_grid, &PortfolioGrid::scrolled, this, [this] {
        // The picker would no longer be over its cell; what was typed is kept.
        m_grid->hideDatePicker();
        changePortfolioPrice();
    });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &PortfolioPage::pickerDateChanged);
    // Focus leaving the table commits the pending edit, also when it leaves the application and
    // "now" is null. Moving into the date picker does not count as leaving, because the picker
    // still edits the same row. The isAncestorOf tests take in child widgets such as a cell's
    // editor.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        auto inTable = [this](const QWidget* w) { return w && (w == grdPortfolio || grdPortfolio->isAncestorOf(w)); };
        auto inPicker = [this](const QWidget* w) {
            return w && (w == DateTimePicker1 || DateTimePicker1->isAncestorOf(w));
        };
        // "Add to Portfolio" is not offered on the table itself.
        if (m_addToPortfolio)
            m_addToPortfolio->setVisible(!inTable(now));
        if (inTable(old) && !inTable(now) && !inPicker(now) && !m_grid->datePickerShown())
            changePortfolioPrice();
    });
}

// Built afresh for each calculation, so a change of the averaging settings or the decimal
// separator takes effect at the next call without any notification.
pf::ValuationSettings PortfolioPage::valuation() const
{
    const AveragingSettings& a = m_state.averaging();
    return {a.a, a.b, a.kind, localeDecimalSeparator()};
}

// An index outside the selector, such as -1 for no selection, gives an empty string.
std::string PortfolioPage::entryText(int index) const
{
    return index >= 0 && index < lstPortfolio->count() ? lstPortfolio->itemText(index).toStdString() : std::string();
}

// The last entry is the placeholder for a new portfolio and is recognised by its position, not its
// text. For an empty selector index -1 also counts as last (-1 == 0 - 1), so callers that need a
// real entry test for negative indexes too.
bool PortfolioPage::isLastEntry(int index) const
{
    return index == lstPortfolio->count() - 1;
}

// ---- the selector ------------------------------------------------------------

void PortfolioPage::fillPortfolioSelector()
{
    // Runs before the folder is listed, so that the names below reflect the state after recovery.
    pf::recoverInterruptedPortfolioSaves(m_state.dataDir());
    // Clearing and refilling would otherwise emit index and text changes for half-built lists. The
    // selector is only filled here; reading the chosen portfolio is left to updatePortfolioGrid.
    const QSignalBlocker block(lstPortfolio);
    lstPortfolio->clear();
    for (const std::string& name : portfolioNamesInFolder(m_state.dataDir()))
        lstPortfolio->addItem(q(name));
    // Has to be added after the names, because isLastEntry and updateAddEnabled identify it by
    // being last.
    lstPortfolio->addItem(QString::fromLatin1(kAddNewPortfolio));
    m_currentIndex = initialPortfolioIndex(m_storedIndex, lstPortfolio->count());
    lstPortfolio->setCurrentIndex(m_currentIndex);
}

int PortfolioPage::selectedPortfolioIndex() const
{
    return lstPortfolio->currentIndex();
}

QString PortfolioPage::portfolioName() const
{
    return lstPortfolio->currentText();
}

// Adding needs a named portfolio as its target. With two portfolios the selector has 3 entries:
// indexes 0 and 1 enable the button and the menu action, index 2 (the placeholder) and -1 disable
// them.
void PortfolioPage::updateAddEnabled()
{
    const int chosen = lstPortfolio->currentIndex();
    // The last entry of the selector is "[Add new portfolio]".
    const bool enabled = chosen >= 0 && chosen < lstPortfolio->count() - 1;
    btnAdd->setEnabled(enabled);
    if (m_addToPortfolio)
        m_addToPortfolio->setEnabled(enabled);
}

// Switches to the entry the user chose: offers to save the old portfolio, then loads the new one
// or starts an empty one. Qt emits activated for user choices but not for setCurrentIndex, so code
// that switches by itself has to call this as well.
void PortfolioPage::lstPortfolioChange(int index)
{
    if (index < 0)
        return;
    const QString text = lstPortfolio->currentText();
    // The name was wiped out: the entry's own text is put back and its portfolio is read again,
    // since updatePortfolioGrid finds the file by the text shown.
    if (text.isEmpty()) {
        lstPortfolio->setEditText(lstPortfolio->itemText(index));
        updatePortfolioGrid();
        return;
    }
    if (text != lstPortfolio->itemText(index))
        return; // the user is typing a name
    // m_currentIndex still stands for the old portfolio here, so both the question and
    // savePortfolio use the old name although the selector already shows the new one. After "No"
    // the changes are dropped when m_portfolio is refilled below.
    if (m_portfolio.modified) {
        const ScreenPos at{lstPortfolio->x() + 261, lstPortfolio->y() + 132};
        if (m_state.prompts().confirm("Save changes to '" + entryText(m_currentIndex) + "'?", Buttons::YesNo,
                                      BoxIcon::Question, at) == Answer::Yes) {
            const QString error = savePortfolio();
            if (!error.isEmpty())
                m_state.prompts().showError(error.toStdString());
        }
    }
    // Must not move above the save, which would then store the old holdings under the new name.
    m_currentIndex = index;
    if (isLastEntry(index)) {
        pf::newPortfolio(m_portfolio);
        m_grid->hideDatePicker();
        showPortfolio();
        // With the placeholder text selected, the first key typed replaces it with the new
        // portfolio's name.
        lstPortfolio->lineEdit()->selectAll();
    } else {
        updatePortfolioGrid();
    }
    updateAddEnabled();
    modifiedChanged();
}

// Applies the name typed in the selector, after Enter or on leaving the field. On the placeholder
// it names a new portfolio, on any other entry it renames the files and the entry. A refused name
// is reported and the old text comes back.
void PortfolioPage::editPortfolioName()
{
    const std::string text = trim(lstPortfolio->currentText().toStdString());
    const std::string old = entryText(m_currentIndex);
    // Nothing to do for an empty or unchanged name. An open drop-down list means that the user is
    // choosing an entry, so the text is not taken as a new name.
    if (text.empty() || text == old || lstPortfolio->view()->isVisible())
        return;
    auto refuse = [&](const std::string& message) {
        m_state.prompts().showError(message);
        lstPortfolio->setEditText(q(old));
    };
    if (const std::string problem = pf::portfolioNameProblem(text); !problem.empty())
        return refuse(problem);
    // Names are compared without regard to case, so "Main" and "MAIN" are the same portfolio. The
    // search stops at the first match; -1 means the name is free.
    int same = -1;
    for (int i = 0; i < lstPortfolio->count() && same < 0; ++i)
        if (toLower(entryText(i)) == toLower(text))
            same = i;

    if (isLastEntry(m_currentIndex)) {
        // Naming a new portfolio: an existing name switches to that portfolio.
        if (same >= 0) {
            // Setting the index emits no activated signal, so the switch, with its question about
            // unsaved changes, is started by hand.
            lstPortfolio->setCurrentIndex(same);
            lstPortfolioChange(same);
            return;
        }
        // The old placeholder becomes the new portfolio and a fresh placeholder goes behind it.
        // With two portfolios it has index 2: the new one is appended at 3, then entry 2 takes the
        // typed name. m_currentIndex stays 2, which is no longer the last entry, so savePortfolio
        // will now write a file.
        lstPortfolio->addItem(QString::fromLatin1(kAddNewPortfolio));
        lstPortfolio->setItemText(m_currentIndex, q(text));
        lstPortfolio->setCurrentIndex(m_currentIndex);
        updateAddEnabled();
        return;
    }
    // Renaming: never onto another portfolio or its files.
    if (same >= 0 && same != m_currentIndex)
        return refuse("There is already a portfolio called '" + entryText(same) + "'. Please choose another name.");
    // A change of case alone skips this test: where file names ignore case, the portfolio's own
    // files would be found and "Main" could never become "MAIN".
    if (toLower(text) != toLower(old) && pf::portfolioFilesExist(m_state.dataDir(), text))
        return refuse("The data folder already holds a portfolio file called '" + text +
                      "'. Please choose another name.");
    pf::renamePortfolioFiles(m_state.dataDir(), old, text);
    lstPortfolio->setItemText(m_currentIndex, q(text));
    lstPortfolio->setCurrentIndex(m_currentIndex);
}

// Deletes the chosen portfolio after a question. The whole name must be selected, so that Delete
// pressed while correcting a few letters cannot remove a portfolio; the placeholder cannot be
// deleted.
void PortfolioPage::deletePortfolio()
{
    const int index = lstPortfolio->currentIndex();
    QLineEdit* edit = lstPortfolio->lineEdit();
    if (index < 0 || isLastEntry(index) || edit->text().isEmpty() || edit->selectedText() != edit->text())
        return;
    // The portfolio the question names is the one deleted.
    const std::string name = entryText(index);
    if (m_state.prompts().confirmDestructive("Are you sure you want to delete the portfolio '" + name + "'?",
                                             Buttons::YesNo, BoxIcon::Question, ScreenPos{10, 150}) != Answer::Yes)
        return;
    // An entry whose text does not qualify as a portfolio file name is taken off the selector
    // without touching the disk.
    if (pf::isPortfolioFileName(name))
        pf::deletePortfolioFiles(m_state.dataDir(), name);
    lstPortfolio->removeItem(index);
    // The unsaved changes belonged to the deleted portfolio, so they must not lead to a save
    // question later.
    m_portfolio.modified = false;
    // Entry 0 is the first remaining portfolio or, if that was the last one, the placeholder.
    m_currentIndex = 0;
    lstPortfolio->setCurrentIndex(0);
    updatePortfolioGrid();
    updateAddEnabled();
}

// Returning true swallows the key before the line edit sees it; other events go on to Page.
bool PortfolioPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstPortfolio->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                editPortfolioName();
                // Opened after the edit, because editPortfolioName ignores the text while the list
                // is visible.
                lstPortfolio->showPopup();
                return true;
            }
            // The same conditions as in deletePortfolio. When they fail, the key goes through and
            // deletes characters as usual.
            if (key == Qt::Key_Delete && !isLastEntry(lstPortfolio->currentIndex()) &&
                !lstPortfolio->lineEdit()->text().isEmpty() &&
                lstPortfolio->lineEdit()->selectedText() == lstPortfolio->lineEdit()->text()) {
                deletePortfolio();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A new portfolio is named by Enter alone; leaving the field with the placeholder
            // chosen creates nothing.
            if (!isLastEntry(lstPortfolio->currentIndex()))
                editPortfolioName();
        }
    }
    return Page::eventFilter(watched, event);
}

// ---- reading, saving, showing -------------------------------------------------

void PortfolioPage::updatePortfolioGrid()
{
    // The portfolio is found by the text in the selector, not by m_currentIndex, so that text must
    // be a complete entry name when this is called.
    pf::updatePortfolioGrid(m_portfolio, m_state.store(), m_state.dataDir(), lstPortfolio->currentText().toStdString(),
                            valuation());
    m_grid->hideDatePicker();
    showPortfolio();
    modifiedChanged();
}

// Returns an empty string on success or when there is nothing to save, otherwise the error text,
// which the caller has to show.
QString PortfolioPage::savePortfolio()
{
    // What is being typed is committed (or refused) first.
    changePortfolioPrice();
    if (m_currentIndex < 0 || isLastEntry(m_currentIndex)) {
        // A new portfolio without a name has nothing to keep yet.
        m_portfolio.modified = false;
        return {};
    }
    const pf::PortfolioSaveResult r = pf::savePortfolio(m_portfolio, m_state.store(), m_state.dataDir(),
                                                        entryText(m_currentIndex), localeDecimalSeparator());
    return r.ok ? QString() : q(r.error);
}

// Full refresh after changes that may affect several rows. It also sets the Remove button from the
// selection left in the table, but does not report the modified state; callers follow up with
// modifiedChanged.
void PortfolioPage::showPortfolio()
{
    m_grid->showPortfolio(m_portfolio);
    showTotal();
    const int row = m_grid->currentRow();
    btnRemove->setEnabled(row >= 1 && row <= m_portfolio.rowCount());
}

void PortfolioPage::showTotal()
{
    lblTotal->setText(q(pf::updatePortfolioTotal(m_portfolio)));
}

// To be called after changes to m_portfolio. WindowState is set only when the value differs, so
// repeated edits do not set it again.
void PortfolioPage::modifiedChanged()
{
    if (m_state.portfolioModified() != m_portfolio.modified)
        m_state.setPortfolioModified(m_portfolio.modified);
}

// Goes back to the portfolio's file. The table is refreshed whatever the read returned, so it
// matches m_portfolio by the time the error box opens.
void PortfolioPage::btnPortfolioUndoClick()
{
    const pf::ReadStatus read =
        pf::getPortfolioFile(m_portfolio, m_state.store(), m_state.dataDir(), lstPortfolio->currentText().toStdString(),
                             m_portfolio.modified, valuation());
    m_grid->hideDatePicker();
    showPortfolio();
    modifiedChanged();
    if (read != pf::ReadStatus::Ok)
        m_state.prompts().showError("The required portfolio file is damaged or cannot be found.");
}

void PortfolioPage::removeFromPortfolio(const std::string& displayName)
{
    // The result 0 means that no holding had this name; the table and its selection are then left
    // alone.
    if (pf::removeFromPortfolio(m_portfolio, displayName) == 0)
        return;
    showPortfolio();
    modifiedChanged();
}

// ---- holdings ---------------------------------------------------------------

void PortfolioPage::addPortfolioShare(int tableRow)
{
    // Adds the current share, or puts it in place of the holding at tableRow. Without a selected
    // share that has a market slot nothing happens.
    const CurrentShare& current = m_state.currentShare();
    if (!current.selected || current.slot < 0)
        return;
    const ShareRef share{current.slot, current.position};
    if (pf::isDelistedShare(m_state.store(), share)) {
        m_state.prompts().showWarning(pf::kDelistedShareMessage);
        return;
    }
    // Rows outside 1 to N append, which takes in both 0 and the blank row. With 3 holdings, 0 and
    // 4 pass -1 to append, while 2 passes index 1 to replace the second holding.
    const bool append = tableRow < 1 || tableRow > m_portfolio.rowCount();
    int at = -1;
    if (!pf::addPortfolioShare(m_portfolio, append ? -1 : tableRow - 1, m_state.store(), share, m_state.clock().today(),
                               valuation(), &at))
        return;
    // A new holding changes the number of rows, so the whole table is rebuilt; its 0-based index
    // plus 1 is its table row. A replacement redraws that single row and leaves the scroll
    // position alone.
    if (append) {
        showPortfolio();
        m_grid->scrollToBottom();
        m_grid->selectCell(at + 1, 1);
    } else {
        m_grid->showRow(m_portfolio, at);
    }
    showTotal();
    btnRemove->setEnabled(true);
    modifiedChanged();
}

void PortfolioPage::btnRemoveClick()
{
    const int row = m_grid->currentRow();
    if (row < 1 || row > m_portfolio.rowCount())
        return;
    // Read before the table is rebuilt, so the selection can return to the same column. The
    // minimum of 1 keeps it off the name column.
    const int column = std::max(1, grdPortfolio->currentColumn());
    pf::removePortfolioShare(m_portfolio, row - 1);
    m_grid->hideDatePicker();
    showPortfolio();
    const int n = m_portfolio.rowCount();
    // Removing the last of 3 holdings leaves 2, and the selection at row 3 is now on the blank
    // row; it moves up to row 2, so that Remove can be pressed again. With no holdings left it
    // stays where it is.
    if (m_grid->currentRow() > n) {
        // The selection fell on the new-entry row.
        if (n > 0)
            m_grid->selectCell(n, column);
    }
    // Worked out again, because selectCell may have moved the selection after showPortfolio set
    // the button.
    btnRemove->setEnabled(n > 0 && m_grid->currentRow() >= 1 && m_grid->currentRow() <= n);
    modifiedChanged();
}

// Commits the pending edit, if there is one, and redraws its row and the total. Handlers can call
// it freely: when nothing was committed it returns without touching the display.
void PortfolioPage::changePortfolioPrice()
{
    // Remembered before the commit, so the redraw does not depend on what the commit leaves in
    // pendingRow.
    const int row = m_portfolio.hasPendingEdit() ? m_portfolio.pendingRow : -1;
    const pf::CommitResult r = pf::changePortfolioPrice(m_portfolio, m_state.store(), valuation());
    if (!r.committed)
        return;
    if (row >= 0)
        m_grid->showRow(m_portfolio, row);
    showTotal();
    modifiedChanged();
    reportCommit(r);
}

void PortfolioPage::reportCommit(const pf::CommitResult& r)
{
    if (!r.error.empty())
        m_state.prompts().showError(r.error);
}

// The user moved to another cell. Outside the date column the previous edit is committed at once;
// in the date column the row itself becomes the pending one, so that the picker has a row to write
// to.
void PortfolioPage::cellSelected(int tableRow, int logicalColumn)
{
    const int n = m_portfolio.rowCount();
    if (logicalColumn != pf::ColDateOfPurchase) {
        m_grid->hideDatePicker();
        changePortfolioPrice();
    }
    if (tableRow < 1 || tableRow > n) {
        btnRemove->setEnabled(false);
        m_grid->hideDatePicker();
        return;
    }
    if (logicalColumn == pf::ColDateOfPurchase) {
        // The commit concerns the row that was pending so far, not the one just selected, so its
        // index is kept for the redraw.
        const int before = m_portfolio.pendingRow;
        const pf::CommitResult r = pf::setPendingRow(m_portfolio, tableRow - 1, m_state.store(), valuation());
        if (r.committed && before >= 0 && before < n) {
            m_grid->showRow(m_portfolio, before);
            showTotal();
            modifiedChanged();
        }
        const auto date = pf::parsePurchaseDate(m_portfolio.rows[size_t(tableRow - 1)][pf::ColDateOfPurchase]);
        // A text that is no date, or a date value of 0, yields no calendar date; the picker then
        // starts at today.
        const auto civil = date && *date != 0 ? pf::purchaseCalendarDate(*date) : std::nullopt;
        {
            // The row is already pending, so an unblocked dateChanged would reach
            // pickerDateChanged and write the picker's starting date into the holding merely
            // because its cell was selected.
            const QSignalBlocker block(DateTimePicker1);
            DateTimePicker1->setDate(qdate(civil ? *civil : m_state.clock().today()));
        }
        m_grid->placeDatePicker();
        reportCommit(r);
    }
    btnRemove->setEnabled(true);
    selectRowShare(tableRow);
}

// Stores the typed text in the row and leaves the row pending; the calculation follows at the next
// commit. Making the row pending comes first, so an edit left in another row is finished before
// this one starts.
void PortfolioPage::cellEdited(int tableRow, int logicalColumn, const QString& text)
{
    const int n = m_portfolio.rowCount();
    if (tableRow < 1 || tableRow > n || logicalColumn < 0)
        return;
    const int before = m_portfolio.pendingRow;
    const pf::CommitResult r = pf::setPendingRow(m_portfolio, tableRow - 1, m_state.store(), valuation());
    // If the edited row itself was pending, it is not redrawn: the new text is stored only below,
    // and a redraw here would put the old text back into the cell.
    if (r.committed && before >= 0 && before < n && before != tableRow - 1)
        m_grid->showRow(m_portfolio, before);
    m_portfolio.rows[size_t(tableRow - 1)][size_t(logicalColumn)] = text.toStdString();
    if (r.committed) {
        showTotal();
        modifiedChanged();
    }
    reportCommit(r);
}

void PortfolioPage::pickerDateChanged()
{
    // The picker writes to the pending row, so without one its date has nowhere to go.
    if (!m_portfolio.hasPendingEdit())
        return;
    const QDate d = DateTimePicker1->date();
    pf::setPurchaseDate(m_portfolio, {d.year(), d.month(), d.day()});
    m_grid->showRow(m_portfolio, m_portfolio.pendingRow);
    modifiedChanged();
}

void PortfolioPage::rowMoved(int fromRow, int toRow)
{
    m_grid->hideDatePicker();
    const int n = m_portfolio.rowCount();
    pf::moveRow(m_portfolio, fromRow - 1, toRow - 1);
    showPortfolio();
    // The selection follows the dragged holding but stops at the last one: with 4 holdings,
    // dragging row 2 onto the blank row 5 selects row 4. If the blank row itself was dragged, no
    // cell is selected here.
    if (fromRow <= n)
        m_grid->selectCell(std::min(toRow, n), std::max(1, grdPortfolio->currentColumn()));
    modifiedChanged();
}

void PortfolioPage::columnMoved(int fromPosition, int toPosition)
{
    m_grid->hideDatePicker();
    pf::moveColumn(m_portfolio, fromPosition, toPosition);
    showPortfolio();
    modifiedChanged();
}

void PortfolioPage::headerReleased(int logicalColumn, bool rightButton)
{
    // Widths or positions may have changed.
    m_portfolio.modified = true;
    // A right-button release sorts by the column under the mouse; -1 means the release was not
    // over a column.
    if (rightButton && logicalColumn >= 0) {
        pf::sortPortfolio(m_portfolio, logicalColumn, localeDecimalSeparator());
        m_grid->hideDatePicker();
        showPortfolio();
    }
    modifiedChanged();
    // Sorting has hidden the picker already, so this applies to a release without a sort, after
    // which the date cell may lie elsewhere.
    if (m_grid->datePickerShown())
        m_grid->placeDatePicker();
}

void PortfolioPage::shareDropped(int tableRow, bool onName)
{
    // Dropping on a holding's name offers to replace that holding, and "No" leaves the portfolio
    // unchanged. A drop anywhere else appends the share.
    if (onName && tableRow >= 1 && tableRow <= m_portfolio.rowCount()) {
        const std::string from = m_portfolio.rows[size_t(tableRow - 1)][pf::ColName];
        const std::string to = m_state.currentShare().name;
        if (m_state.prompts().confirm("Are you sure you want to change the name in this row from \"" + from +
                                          "\" to \"" + to + "\"?",
                                      Buttons::YesNo) == Answer::Yes)
            addPortfolioShare(tableRow);
        return;
    }
    addPortfolioShare(0);
}

// ---- the current share ----------------------------------------------------------

void PortfolioPage::selectRowShare(int tableRow)
{
    if (m_selecting || tableRow < 1 || tableRow > m_portfolio.rowCount())
        return;
    // Makes the row's share the current one. With affixes on, the row's name is passed on as it
    // stands; otherwise the share is looked up and its bare code is sent.
    MarketStore& store = m_state.store();
    const std::string& name = m_portfolio.rows[size_t(tableRow - 1)][pf::ColName];
    if (store.affixOn) {
        Q_EMIT m_state.shareChosen(name);
        return;
    }
    const ShareRef ref = pf::findPortfolioShare(store, name);
    if (!ref.found())
        return;
    const std::string code = trimRight(store.shareCode(ref.slot, ref.position));
    Q_EMIT m_state.shareChosen(code);
    // The code alone may stand for a share of another market: the row's own is meant.
    CurrentShare& current = m_state.currentShare();
    // This relies on the handling of shareChosen having updated currentShare before the emit
    // returns. The slot and position are corrected only if the code was accepted, and a second
    // signal then announces the right share.
    if (current.name == code && (current.slot != ref.slot || current.position != ref.position)) {
        current.slot = ref.slot;
        current.position = ref.position;
        Q_EMIT m_state.currentShareChanged();
    }
}

// The reverse of selectRowShare: finds the current share among the holdings and selects its row.
// selectCell does not report the selection, so the two cannot set each other off in a loop. If the
// share is held more than once, the first row wins.
void PortfolioPage::autoSelectPortfolioItem()
{
    const CurrentShare& current = m_state.currentShare();
    if (!current.selected || current.slot < 0)
        return;
    const MarketStore& store = m_state.store();
    std::string name = current.name;
    // Row names include the market code even when the current share's name does not. For market
    // "AB" and share "XYZ" the row to find is "AB XYZ" with the prefix setting, else "XYZ AB".
    if (!store.affixOn) {
        const std::string market = store.marketFileCode(current.slot);
        name = store.affixPrefix ? market + ' ' + name : name + ' ' + market;
    }
    for (int r = 0; r < m_portfolio.rowCount(); ++r) {
        if (m_portfolio.rows[size_t(r)][pf::ColName] != name)
            continue;
        int column = grdPortfolio->currentColumn();
        // currentColumn is a table position, so the logical date column is translated before the
        // comparison. Column 1 replaces the date column, where a selection goes with the picker,
        // and the name column 0.
        if (column < 1 || column == m_portfolio.columns.position[pf::ColDateOfPurchase])
            column = 1;
        m_grid->hideDatePicker();
        m_grid->selectCell(r + 1, column);
        btnRemove->setEnabled(true);
        return;
    }
}

// Add is updated even while the page is hidden; the selection in the table follows the share only
// when the page is shown.
void PortfolioPage::currentShareChanged(bool shown)
{
    updateAddEnabled();
    if (shown)
        autoSelectPortfolioItem();
}

// On return to the page the selected row decides the current share, the opposite direction to
// currentShareChanged.
void PortfolioPage::pageShown()
{
    const int row = m_grid->currentRow();
    if (row >= 1 && row <= m_portfolio.rowCount())
        selectRowShare(row);
}

QList<QWidget*> PortfolioPage::shareLists() const
{
    return {grdPortfolio};
}

// ---- output -------------------------------------------------------------------

void PortfolioPage::Printportfolio1Click()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_printDialog || !m_printDialog->choose(printer, page->window()))
        return;
    // Let the dialog vanish first.
    QCoreApplication::processEvents();
    const QString date = QLocale().toString(qdate(m_state.clock().today()), QLocale::ShortFormat);
    const std::string title = pf::printTitle(lstPortfolio->currentText().toStdString(), date.toStdString());
    if (!printPortfolio(printer, title, m_portfolio)) {
        // The output file name is empty unless printing goes to a file, so the message names
        // either the file or the printer.
        const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        m_state.prompts().showError("Could not print the portfolio on " + where.toStdString() + ".");
    }
}

void PortfolioPage::Exportportfolio1Click()
{
    const auto chosen =
        m_state.prompts().saveFile("Export Portfolio", "*.csv (*.csv)", lstPortfolio->currentText().toStdString());
    if (!chosen)
        return;
    std::filesystem::path file = *chosen;
    // "Holdings" becomes "Holdings.csv", while "Holdings.txt" keeps the extension the user typed.
    if (!file.has_extension())
        file += ".csv";
    if (!pf::writeExportFile(file, pf::portfolioCsv(m_portfolio, localeDecimalSeparator())))
        m_state.prompts().showError(pf::kExportFailedMessage);
}

// ---- the page's width ----------------------------------------------------------

void PortfolioPage::setWide(bool wide)
{
    const PageWidth& w = wide ? kWide : kNormal;
    // The page control is an ancestor at no fixed depth, so the parents are searched upwards and
    // the nearest one is resized; its height is kept.
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto* control = qobject_cast<PageControl*>(p)) {
            control->resize(w.pageControl, control->height());
            break;
        }
    }
    grdPortfolio->resize(w.grid, grdPortfolio->height());
    lblTotal->resize(w.grid, lblTotal->height());
    if (wide)
        lblTotal->move(lblTotal->x(), 328);
    btnResize->move(w.resizeLeft, btnResize->y());
    btnAdd->move(w.addLeft, btnAdd->y());
    btnRemove->move(w.removeLeft, btnRemove->y());
    btnPortfolioUndo->move(w.undoLeft, btnPortfolioUndo->y());
    lblPortfolio->move(w.labelLeft, lblPortfolio->y());
    lstPortfolio->move(w.selectorLeft, lstPortfolio->y());
    // The caption doubles as the state: ">" means normal width and "<" wide. btnResizeClick and
    // normalPortfolioSize read it, so a different text would break both.
    btnResize->setText(wide ? QStringLiteral("<") : QStringLiteral(">"));
}

void PortfolioPage::btnResizeClick()
{
    m_grid->hideDatePicker();
    setWide(btnResize->text() == QLatin1String(">"));
    Q_EMIT m_state.layoutRequested();
    autoSelectPortfolioItem();
}

// Returns to the normal width and does nothing if the page has it already, so no needless layout
// request goes out.
void PortfolioPage::normalPortfolioSize()
{
    if (btnResize->text() == QLatin1String(">"))
        return;
    m_grid->hideDatePicker();
    setWide(false);
    Q_EMIT m_state.layoutRequested();
}

// Sets heights and vertical positions and keeps widths and left edges, which belong to setWide;
// the two can therefore run in either order.
void PortfolioPage::layoutPage(const ResizeLayout& r)
{
    grdPortfolio->resize(grdPortfolio->width(), r.portfolioGridHeight);
    lblTotal->move(lblTotal->x(), r.totalTop);
    for (QPushButton* b : {btnAdd, btnRemove, btnPortfolioUndo})
        b->move(b->x(), r.portfolioButtonsTop);
}

// The index is just kept here; fillPortfolioSelector uses it, so the settings have to be applied
// before the selector is filled.
void PortfolioPage::applySettings(const WindowSettings& s)
{
    m_storedIndex = s.portfolioIndex;
}

void PortfolioPage::captureSettings(WindowSettings& s) const
{
    s.portfolioIndex = storedPortfolioIndex(selectedPortfolioIndex(), grdPortfolio->rowCount());
}

} // namespace trendmill
