#pragma once

#include "acquisition/AnswerText.h"
#include "acquisition/UpdateChannel.h"
#include "common/Clock.h"
#include "store/MarketStore.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace trendmill {

class Prompts;

// The message of a run that could not reach the price server.
inline constexpr const char* kCouldNotConnect =
    "Could not connect to server. Please try again after checking your internet connection and firewall.";

// The day an update brings the markets up to: today, or the Friday before on a weekend.
CivilDate updateTargetDate(const CivilDate& today);
// Per slot: ticked, and its day list empty or ending before the target day.
std::vector<char> marketsNeedingUpdate(const MarketStore& store, const CivilDate& target);
// "yymmdd" of the markets list file's last change, or "000000" without one.
std::string marketsListFileDate(const std::filesystem::path& dataDir);

// The choices of the main window that a run reads once, when the price
// server has answered.
struct UpdateChoices {
    bool unadjusted = false; // chkUnadjusted: store Close instead of Adj Close
    bool indexOnly = false;  // chkIndexOnly
};

// The owner's side of a run: the window, or the command-line tool. Every call
// is made through the run's hand-over: on the owner's thread, while the run waits.
class PriceRunOwner {
  public:
    virtual ~PriceRunOwner() = default;
    virtual MarketStore& store() = 0;
    virtual Prompts& prompts() = 0;
    // The dialog's text.
    virtual void showStatus(const std::string& text) = 0;
    // The run ended with a message: the dialog's button reads "&Close".
    virtual void endWithMessage(const std::string& text) = 0;
    // The run ended without a message: the dialog closes.
    virtual void closeDialog() = 0;
    virtual void refreshLists() = 0;
    virtual UpdateChoices choices() = 0;
    // The server locator moved the price server.
    virtual void setPriceServerUrl(const std::string& url) = 0;
    // A market's finished copy went into its slot.
    virtual void marketInstalled(int slot) { (void)slot; }
    // A new markets list went in (the known markets and their keys changed).
    virtual void marketsListInstalled() {}
};

// Runs a piece of work on the owner's thread and waits for it. The
// command-line tool and tests run it at once.
using HandOverFn = std::function<void(const std::function<void()>&)>;

// What a run starts from.
struct PriceRunSetup {
    std::filesystem::path dataDir;
    std::string baseUrl;    // the price server base URL in use ("http://host")
    std::string locatorUrl; // the server locator page
    std::string account;    // the account number sent with the opening request
    CivilDate target;       // updateTargetDate of today
    std::vector<char> needsUpdate;
};

// How a run ended.
enum class PriceRunEnd {
    Finished,        // every market was visited (some may be in the not-yet-available message)
    CouldNotConnect, // the price server and the locator could not be reached
    Cancelled,       // a cancel stopped it
};

// The daily price update: the opening request to the price server (with the
// server locator when it cannot be reached), the market update of every
// market that needs it, each on a private copy installed when it is finished,
// and the end of the run (the message, the lists, a new markets list).
class TGetPrices {
  public:
    TGetPrices(PriceRunSetup setup, PriceRunOwner& owner, HandOverFn handOver, ChannelFactory& channels,
               UpdateProgress& progress);

    // The run itself, on the worker thread.
    PriceRunEnd execute();

    // From any thread: cuts off every request in progress (a connection-closed
    // failure), refuses every later one and asks the run to stop.
    void requestStop();
    bool stopRequested() const { return m_stop.load(); }
    const std::atomic<bool>& stopFlag() const { return m_stop; }

    // After the run: the not-yet-available message, if any.
    const std::string& endMessage() const { return m_endMessage; }
    // After the run: the slots whose markets were installed, in order.
    const std::vector<int>& updatedSlots() const { return m_updated; }

  private:
    void handOver(const std::function<void()>& work) { m_handOver(work); }
    void showStatus(const std::string& text);
    // The opening answer; nothing after a cancel.
    std::optional<std::string> openingRequest(RequestChannel& channel);
    void endOfRun(const std::string& opening, const std::vector<std::string>& notYetAvailable);

    PriceRunSetup m_setup;
    PriceRunOwner& m_owner;
    HandOverFn m_handOver;
    ChannelFactory& m_channels;
    UpdateProgress& m_progress;
    std::atomic<bool> m_stop{false};
    std::string m_endMessage;
    std::vector<int> m_updated;
};

} // namespace trendmill
