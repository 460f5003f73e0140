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
#include <QDesktopServices>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace trendmill {

void TForm1::btnUpdateClick()
{
    if (updateRunning())
        return;
    PriceRunSetup setup;
    setup.dataDir = m_dataDir;
    setup.baseUrl = m_priceServerUrl;
    setup.locatorUrl = m_serverLocatorUrl;
    setup.account = accountNumber();
    setup.target = updateTargetDate(m_clock->today());
    setup.needsUpdate = marketsNeedingUpdate(m_store, setup.target);

    m_update = std::make_unique<PriceUpdate>(*this, m_httpClients);
    connect(m_update.get(), &PriceUpdate::closed, this, [this] {
        // The run is over: it goes once its signal has returned.
        if (m_update)
            m_update.release()->deleteLater();
    });
    m_update->downloadPrices(std::move(setup));
}

bool TForm1::updateRunning() const
{
    return m_update && m_update->active();
}

void TForm1::setUpdateCommandsEnabled(bool enabled)
{
    DelistedPage& delisted = *m_delistedPage;
    if (!enabled && btnUpdate->isEnabled()) {
        // Delete and Combine depend on the delisted selection: they get their state back.
        m_deleteEnabled = delisted.btnDelete->isEnabled();
        m_combineEnabled = delisted.btnCombine->isEnabled();
    }
    m_indicesPage->lstMarkets->setEnabled(enabled);
    delisted.btnCombine->setEnabled(enabled && m_combineEnabled);
    delisted.btnDelete->setEnabled(enabled && m_deleteEnabled);
    if (enabled && delisted.lstDelisted->selectedItems().isEmpty()) {
        delisted.btnDelete->setEnabled(false);
        delisted.btnCombine->setEnabled(false);
    }
    btnUndo->setEnabled(enabled);
    btnUpdate->setEnabled(enabled);
    m_indicesPage->btnImport->setEnabled(enabled);
    btnExit->setEnabled(enabled);
    if (enabled)
        updateSaveButton();
    else
        btnSave->setEnabled(false);
}

void TForm1::marketsListChanged()
{
    m_indicesPage->fillMarketsList();
}

void TForm1::ShowFundamentals1Click()
{
    if (!m_current.selected || m_current.slot < 0 || m_current.slot >= m_store.slotCount())
        return;
    const int key = m_store.slots[size_t(m_current.slot)].key;
    const std::string groupServer =
        key >= 0 && key < int(m_store.groupServers.size()) ? m_store.groupServers[size_t(key)] : std::string();
    const std::string url = fundamentalsUrl(groupServer, m_store.header, m_current.name);
    if (isWebAddress(url))
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

std::string TForm1::accountNumber()
{
    QSettings settings(QStringLiteral("Brackfern"), QStringLiteral("Trendmill"));
    const std::string stored = settings.value(QString::fromLatin1(kAccountSetting)).toString().toStdString();
    if (isAccountNumber(stored))
        return stored;
    const std::string made = makeAccountNumber();
    settings.setValue(QString::fromLatin1(kAccountSetting), QString::fromStdString(made));
    settings.sync();
    return made;
}

} // namespace trendmill
