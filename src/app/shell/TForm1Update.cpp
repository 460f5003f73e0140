// The Update command and the fundamentals link.
#include "acquisition/TGetPrices.h"
#include "acquisition/UpdateRequests.h"
#include "app/acquisition/PriceUpdate.h"
#include "app/shell/TForm1.h"
#include "app/store/DelistedPage.h"
#include "app/store/IndicesPage.h"
#include "settings/AccountNumber.h"
#include "settings/WindowSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace trendmill {

void TForm1::btnUpdateClick()
{
    // One run at a time: replacing m_update below would destroy a run that is still active.
    if (updateRunning())
        return;
    PriceRunSetup setup;
    setup.dataDir = dataDir();
    setup.baseUrl = priceServerUrl();
    setup.locatorUrl = m_serverLocatorUrl;
    setup.account = accountNumber();
    setup.target = updateTargetDate(clock().today());
    // Depends on the target date set just above, so the two lines cannot change places.
    setup.needsUpdate = marketsNeedingUpdate(store(), setup.target);

    m_update = std::make_unique<PriceUpdate>(this, *m_state, *this, m_httpClients);
    // The run is still emitting when this is called, so deleting it on the spot would destroy the
    // sender under its own signal. release() empties m_update at once, and deleteLater() frees the
    // object from the event loop. A second signal finds m_update null and does nothing.
    connect(m_update.get(), &PriceUpdate::closed, this, [this] {
        // The run is over: it goes once its signal has returned.
        if (m_update)
            m_update.release()->deleteLater();
    });
    // Started after the connection is made, so that a run which closes early is still cleaned up.
    m_update->downloadPrices(std::move(setup));
}

bool TForm1::updateRunning() const
{
    return m_update && m_update->active();
}

void TForm1::setUpdateCommandsEnabled(bool enabled)
{
    DelistedPage& delisted = page<DelistedPage>();
    // The two states are saved only on the change from enabled to disabled, with btnUpdate as the
    // mark. A second call with false would otherwise save the already disabled buttons, and both
    // would stay off afterwards.
    if (!enabled && btnUpdate->isEnabled()) {
        // Delete and Combine depend on the delisted selection: they get their state back.
        m_deleteEnabled = delisted.btnDelete->isEnabled();
        m_combineEnabled = delisted.btnCombine->isEnabled();
    }
    m_indices->lstMarkets->setEnabled(enabled);
    delisted.btnCombine->setEnabled(enabled && m_combineEnabled);
    delisted.btnDelete->setEnabled(enabled && m_deleteEnabled);
    // The selection may have gone while the commands were off, and then the saved states no longer
    // hold.
    if (enabled && delisted.lstDelisted->selectedItems().isEmpty()) {
        delisted.btnDelete->setEnabled(false);
        delisted.btnCombine->setEnabled(false);
    }
    btnUndo->setEnabled(enabled);
    btnUpdate->setEnabled(enabled);
    m_indices->btnImport->setEnabled(enabled);
    btnExit->setEnabled(enabled);
    // Save is worked out afresh instead of restored, since the run may have changed what is
    // unsaved.
    if (enabled)
        updateSaveButton();
    else
        btnSave->setEnabled(false);
}

void TForm1::marketsListChanged()
{
    m_indices->fillMarketsList();
}

UpdateChoices TForm1::updateChoices()
{
    return {m_indices->chkUnadjusted->isChecked(), m_indices->chkIndexOnly->isChecked()};
}

void TForm1::ShowFundamentals1Click()
{
    const CurrentShare& current = currentShare();
    const MarketStore& s = store();
    // The slot is checked against the store as it is now, before it is used as an index.
    if (!current.selected || current.slot < 0 || current.slot >= s.slotCount())
        return;
    // The slot's key is the index into groupServers. With 3 servers, keys 0 to 2 find one, and -1
    // or 3 gives an empty name.
    const int key = s.slots[size_t(current.slot)].key;
    const std::string groupServer =
        key >= 0 && key < int(s.groupServers.size()) ? s.groupServers[size_t(key)] : std::string();
    const std::string url = fundamentalsUrl(groupServer, s.header, current.name);
    // Anything that is not a web address is dropped without a message, so no other kind of link
    // reaches the desktop.
    if (isWebAddress(url))
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

// Returns the stored number if it is well formed. A missing or malformed one is replaced by a new
// number, which later calls then find in the settings.
std::string TForm1::accountNumber()
{
    QSettings settings(QStringLiteral("Brackfern"), QStringLiteral("Trendmill"));
    const std::string stored = settings.value(QString::fromLatin1(kAccountSetting)).toString().toStdString();
    if (isAccountNumber(stored))
        return stored;
    const std::string made = makeAccountNumber();
    settings.setValue(QString::fromLatin1(kAccountSetting), QString::fromStdString(made));
    // Asks for the new number to be written out now, before a run uses it.
    settings.sync();
    return made;
}

} // namespace trendmill
