/*
 * Runs a price download on a worker thread while a dialog shows its progress. downloadPrices
 * builds the dialog, then the channels, then the run that refers to them, and starts the worker.
 * The run calls back into this object for progress, status, the store and prompts. Cancelling, or
 * the worker's end together with a close request, finishes the dialog; its destruction brings
 * dialogClosed, which frees the run, turns the update commands on again and emits closed().
 */
#include "app/acquisition/PriceUpdate.h"

#include "acquisition/HttpChannels.h"
#include "app/acquisition/ServerDialog.h"
#include "app/shell/GuiExecutor.h"
#include "app/shell/WindowState.h"

#include <QCoreApplication>
#include <QPushButton>

namespace trendmill {

PriceUpdate::PriceUpdate(QWidget* mainWindow, WindowState& state, UpdateHost& host, HttpClientFactory clients)
    : m_mainWindow(mainWindow), m_state(state), m_host(host), m_clients(std::move(clients))
{
}

PriceUpdate::~PriceUpdate()
{
    // A window that goes while a run is on: the run stops, and its last
    // hand-overs are served without touching the window any more.
    m_active = false;
    m_tearingDown = true;
    if (m_run)
        m_run->requestStop();
    m_worker.reset();
    // The destroyed signal still reaches dialogClosed, which returns at once because m_active is
    // already false, so closed() is not emitted from here.
    if (m_dialog)
        delete m_dialog.data();
}

ServerDialog* PriceUpdate::dialog() const
{
    return m_dialog;
}

void PriceUpdate::downloadPrices(PriceRunSetup setup)
{
    m_dialog = new ServerDialog(m_mainWindow);
    connect(m_dialog, &ServerDialog::cancelRequested, this, &PriceUpdate::cancel);
    connect(m_dialog, &ServerDialog::closeRequested, this, &PriceUpdate::finish);
    connect(m_dialog, &QObject::destroyed, this, &PriceUpdate::dialogClosed);
    m_dialog->setWindowTitle(QStringLiteral("Updating prices"));
    m_active = true;
    m_host.setUpdateCommandsEnabled(false);
    // Bringing up an Internet connection: nothing to do on this platform.
    m_dialog->show();

    m_channels = std::make_unique<HttpChannels>(m_clients, *this);
    // The hand-over lambda reads m_context when called, not now; the worker sets it just before
    // execute() and clears it after, so hand-overs work only inside execute().
    m_run = std::make_unique<TGetPrices>(
        std::move(setup), *this, [this](const std::function<void()>& work) { m_context->handOver(work); }, *m_channels,
        *this);
    m_worker = std::make_unique<Worker>(guiExecutor(this), Worker::Progress(), [this] { workerFinished(); });
    m_worker->start([this](Worker::Context& context) {
        m_context = &context;
        m_run->execute();
        m_context = nullptr;
    });
}

void PriceUpdate::cancel()
{
    if (!m_dialog || !m_dialog->running())
        return;
    m_dialog->setWindowTitle(QStringLiteral("Cancelling"));
    m_dialog->btnCancel->setEnabled(false);
    // Lets the new title and the disabled button show before the wait below holds up this thread.
    QCoreApplication::processEvents();
    if (m_run)
        m_run->requestStop();
    if (m_worker) {
        m_worker->stop();
        m_worker->wait();
    }
    if (m_dialog)
        m_dialog->closeFinished();
}

void PriceUpdate::finish()
{
    if (m_worker)
        m_worker->wait();
    if (m_dialog)
        m_dialog->closeFinished();
}

void PriceUpdate::workerFinished()
{
    // Closing needs both this flag and m_closeWhenDone; whichever is set second brings about
    // finish().
    m_workerDone = true;
    if (m_closeWhenDone)
        finish();
}

void PriceUpdate::dialogClosed()
{
    if (!m_active)
        return;
    m_active = false;
    // The worker's clients go with the run.
    m_run.reset();
    // The run was given a reference to the channels, so they go after it.
    m_channels.reset();
    m_host.setUpdateCommandsEnabled(true);
    Q_EMIT closed();
}

void PriceUpdate::applyProgress()
{
    // Cleared before the values are read: a change arriving after this queues another call,
    // whereas clearing last could lose it.
    m_progressQueued = false;
    if (!m_dialog)
        return;
    m_dialog->setProgressMax(m_max);
    m_dialog->setProgress(m_position);
}

void PriceUpdate::setProgressMax(int max)
{
    m_max = max;
    // Only the call that finds the flag clear queues an update. A maximum of 50, position 10 and
    // one step, all before the event loop runs, give one applyProgress showing 11 of 50.
    if (!m_progressQueued.exchange(true))
        QMetaObject::invokeMethod(this, &PriceUpdate::applyProgress, Qt::QueuedConnection);
}

void PriceUpdate::setProgress(int position)
{
    m_position = position;
    if (!m_progressQueued.exchange(true))
        QMetaObject::invokeMethod(this, &PriceUpdate::applyProgress, Qt::QueuedConnection);
}

void PriceUpdate::stepProgress()
{
    ++m_position;
    if (!m_progressQueued.exchange(true))
        QMetaObject::invokeMethod(this, &PriceUpdate::applyProgress, Qt::QueuedConnection);
}

MarketStore& PriceUpdate::store()
{
    return m_state.store();
}

Prompts& PriceUpdate::prompts()
{
    return m_state.prompts();
}

void PriceUpdate::showStatus(const std::string& text)
{
    if (m_dialog)
        m_dialog->showStatus(QString::fromStdString(text));
}

void PriceUpdate::endWithMessage(const std::string& text)
{
    if (m_dialog)
        m_dialog->endWithMessage(QString::fromStdString(text));
}

void PriceUpdate::closeDialog()
{
    // The dialog closes once the worker has ended (it may still install a
    // markets list); never from inside a hand-over, which the worker waits for.
    m_closeWhenDone = true;
    if (m_workerDone)
        QMetaObject::invokeMethod(this, &PriceUpdate::finish, Qt::QueuedConnection);
}

void PriceUpdate::refreshLists()
{
    if (m_tearingDown)
        return;
    m_host.rebuildListsForUpdate();
    // Repeated after the rebuild so that the update commands stay off until dialogClosed.
    m_host.setUpdateCommandsEnabled(false);
}

UpdateChoices PriceUpdate::choices()
{
    return m_host.updateChoices();
}

void PriceUpdate::setPriceServerUrl(const std::string& url)
{
    m_state.setPriceServerUrl(url);
}

void PriceUpdate::marketInstalled(int)
{
    // The views see the finished market at once; positions may have moved.
    refreshLists();
}

void PriceUpdate::marketsListInstalled()
{
    // Checked here too, since marketsListChanged() runs before refreshLists() makes its own check.
    if (m_tearingDown)
        return;
    m_host.marketsListChanged();
    refreshLists();
}

} // namespace trendmill
