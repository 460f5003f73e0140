#pragma once

#include "acquisition/HttpClient.h"
#include "acquisition/TGetPrices.h"
#include "common/Worker.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

namespace trendmill {

class HttpChannels;
class ServerDialog;
class WindowState;

// What a run needs of the main window besides the window state.
class UpdateHost {
  public:
    virtual ~UpdateHost() = default;
    // Disables the commands that change the store or the loaded markets while
    // a run goes on, and enables them again.
    virtual void setUpdateCommandsEnabled(bool enabled) = 0;
    // refreshLists.
    virtual void rebuildListsForUpdate() = 0;
    // The known markets changed: the markets check list is filled again.
    virtual void marketsListChanged() = 0;
    // chkUnadjusted and chkIndexOnly as they stand.
    virtual UpdateChoices updateChoices() = 0;
};

// One run of the Update command in the window: the server communication
// dialog, the commands that change the store disabled while it runs, and the
// TGetPrices worker, whose status texts, finished markets, end-of-run message
// and new markets list reach the window through hand-overs.
class PriceUpdate : public QObject, public PriceRunOwner, public UpdateProgress {
    Q_OBJECT
  public:
    PriceUpdate(QWidget* mainWindow, WindowState& state, UpdateHost& host, HttpClientFactory clients);
    ~PriceUpdate() override;

    // Shows the dialog, disables the commands and starts the worker.
    void downloadPrices(PriceRunSetup setup);
    ServerDialog* dialog() const;
    // The dialog is open (the run goes on, or has ended with a message).
    bool active() const { return m_active; }

  Q_SIGNALS:
    // The dialog has closed and the commands are enabled again.
    void closed();

  private:
    // The dialog's button while the run goes on.
    void cancel();
    // Waits for the worker (serving its hand-overs) and closes the dialog.
    void finish();
    void dialogClosed();
    void workerFinished();
    void applyProgress();

    // PriceRunOwner: on the GUI thread, while the worker waits.
    MarketStore& store() override;
    Prompts& prompts() override;
    void showStatus(const std::string& text) override;
    void endWithMessage(const std::string& text) override;
    void closeDialog() override;
    void refreshLists() override;
    UpdateChoices choices() override;
    void setPriceServerUrl(const std::string& url) override;
    void marketInstalled(int slot) override;
    void marketsListInstalled() override;

    // UpdateProgress: from the worker threads, without waiting.
    void setProgressMax(int max) override;
    void setProgress(int position) override;
    void stepProgress() override;

    QWidget* m_mainWindow;
    WindowState& m_state;
    UpdateHost& m_host;
    HttpClientFactory m_clients;
    QPointer<ServerDialog> m_dialog;
    std::unique_ptr<HttpChannels> m_channels;
    std::unique_ptr<TGetPrices> m_run;
    std::unique_ptr<Worker> m_worker;
    Worker::Context* m_context = nullptr; // the worker's, while its job runs
    bool m_active = false;
    bool m_closeWhenDone = false;
    bool m_workerDone = false;
    bool m_tearingDown = false;

    std::atomic<int> m_max{100};
    std::atomic<int> m_position{0};
    std::atomic<bool> m_progressQueued{false};
};

} // namespace trendmill
