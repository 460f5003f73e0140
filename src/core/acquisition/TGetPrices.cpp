/*
 * Runs a price update on a worker thread, handing over to the owner's thread for whatever touches
 * the store or the owner. The answer to an opening request either ends the run or lets it go
 * through the slots, where each due market is copied, updated on the copy and then installed. The
 * same answer may carry a new markets list, which is held back until the slots are done. The stop
 * flag is shared with the history stage and tested again after each market.
 */
#include "acquisition/TGetPrices.h"

#include "acquisition/MarketUpdate.h"
#include "acquisition/MarketsListUpdate.h"
#include "acquisition/ShareHistoryStage.h"
#include "acquisition/UpdateRequests.h"
#include "common/Prompts.h"
#include "common/Text.h"
#include "store/MarketActivation.h"

#include <ctime>
#include <sys/stat.h>

namespace trendmill {

CivilDate updateTargetDate(const CivilDate& today)
{
    switch (dayOfWeek(today)) {
    case 6: // Saturday
        return addDays(today, -1);
    case 0: // Sunday
        return addDays(today, -2);
    default:
        return today;
    }
}

std::vector<char> marketsNeedingUpdate(const MarketStore& store, const CivilDate& target)
{
    const DayDate targetDay = encodeDayDate(target);
    std::vector<char> needs(size_t(store.slotCount()), 0);
    for (int slot = 0; slot < store.slotCount(); ++slot) {
        const MarketSlot& s = store.slots[size_t(slot)];
        // The empty test must come first: a market without days has no last day to compare.
        needs[size_t(slot)] = store.marketTicked(slot) && (s.days.empty() || s.days.back() < targetDay);
    }
    return needs;
}

std::string marketsListFileDate(const std::filesystem::path& dataDir)
{
    struct stat st {};
    if (::stat((dataDir / kMarketsListFile).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "000000";
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    // The tm fields count years from 1900 and months from 0, so tm_year 124 and tm_mon 2 become
    // year 2024 and month 3.
    return marketsListDate({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday});
}

namespace {

// The market update's status and progress: status texts through the hand-over.
class RunEvents : public MarketUpdateEvents {
  public:
    RunEvents(std::function<void(const std::string&)> status, UpdateProgress& progress)
        : m_status(std::move(status)), m_progress(progress)
    {
    }
    // Status texts go through the run's hand-over and wait for the owner; the progress calls below
    // are passed straight on in the calling thread.
    void showStatus(const std::string& text) override { m_status(text); }
    void setProgressMax(int max) override { m_progress.setProgressMax(max); }
    void setProgress(int position) override { m_progress.setProgress(position); }
    void stepProgress() override { m_progress.stepProgress(); }

  private:
    std::function<void(const std::string&)> m_status;
    UpdateProgress& m_progress;
};

} // namespace

TGetPrices::TGetPrices(PriceRunSetup setup, PriceRunOwner& owner, HandOverFn handOver, ChannelFactory& channels,
                       UpdateProgress& progress)
    : m_setup(std::move(setup)), m_owner(owner), m_handOver(std::move(handOver)), m_channels(channels),
      m_progress(progress)
{
}

void TGetPrices::requestStop()
{
    // The flag is set before the requests are cut off, so a worker whose connection is closed
    // already sees it. The other way round, it could find no stop after the failed request and
    // draw the next share.
    m_stop = true;
    m_channels.cancelAll();
}

void TGetPrices::showStatus(const std::string& text)
{
    handOver([&] { m_owner.showStatus(text); });
}

std::optional<std::string> TGetPrices::openingRequest(RequestChannel& channel)
{
    const std::string listDate = marketsListFileDate(m_setup.dataDir);
    Fetched answer = channel.get(openingUrl(m_setup.baseUrl, m_setup.account, listDate));
    if (answer.closed())
        return std::nullopt;
    if (answer.status == FetchStatus::Ok)
        return answer.body;
    // The price server cannot be reached: ask the server locator where it is now.
    const std::string unreachable(1, char(253));
    const Fetched located = channel.get(m_setup.locatorUrl);
    if (located.closed())
        return std::nullopt;
    const std::optional<std::string> host =
        located.status == FetchStatus::Ok ? locatedServer(located.body) : std::nullopt;
    if (!host)
        return unreachable;
    // Kept in the setup for the second try below, and passed to the owner before that try, so the
    // owner has the new address even if the try fails.
    m_setup.baseUrl = "http://" + *host;
    handOver([&] { m_owner.setPriceServerUrl(m_setup.baseUrl); });
    answer = channel.get(openingUrl(m_setup.baseUrl, m_setup.account, listDate));
    if (answer.closed())
        return std::nullopt;
    return answer.status == FetchStatus::Ok ? answer.body : unreachable;
}

PriceRunEnd TGetPrices::execute()
{
    std::unique_ptr<RequestChannel> channel = m_channels.openChannel();
    showStatus("Communicating with server");
    channel->newClient(true, false);
    const std::optional<std::string> opening = openingRequest(*channel);
    if (!opening || m_stop)
        return PriceRunEnd::Cancelled;

    std::vector<std::string> notYetAvailable;
    // The byte 253 marks a failed opening, whether it came in the server's answer or from
    // openingRequest. The cast matters where char is signed, since the byte would then read as -3.
    if (!opening->empty() && uint8_t((*opening)[0]) == 253) {
        m_endMessage = kCouldNotConnect;
        handOver([&] { m_owner.endWithMessage(m_endMessage); });
        return PriceRunEnd::CouldNotConnect;
    }

    UpdateChoices choices;
    handOver([&] { choices = m_owner.choices(); });
    RunEvents events([this](const std::string& text) { showStatus(text); }, m_progress);
    ShareHistoryStage stage(m_channels, m_progress, m_stop);

    for (int slot = 0;; ++slot) {
        bool beyond = false, due = false;
        MarketSlot copy;
        MarketUpdateInputs in;
        handOver([&] {
            const MarketStore& store = m_owner.store();
            if (slot >= store.slotCount()) {
                beyond = true;
                return;
            }
            const MarketSlot& s = store.slots[size_t(slot)];
            // A key at or above listedMarkets is passed over because adoptMarketsList gives it no
            // group server or closing time, and the reads below would run past the end. A slot
            // beyond the end of needsUpdate is skipped as well.
            if (size_t(slot) >= m_setup.needsUpdate.size() || !m_setup.needsUpdate[size_t(slot)] || s.key < 0 ||
                s.key >= store.listedMarkets)
                return;
            due = true;
            copy = s;
            in.header = store.header;
            in.code = store.known[size_t(s.key)].code;
            in.groupServer = store.groupServers[size_t(s.key)];
            in.closingTime = store.closingTimes[size_t(s.key)];
        });
        if (beyond)
            break;
        if (!due)
            continue;
        in.target = m_setup.target;
        in.column = choices.unadjusted ? PriceColumn::Close : PriceColumn::AdjClose;
        in.indexOnly = choices.indexOnly;

        const MarketOutcome outcome = updateMarket(copy, in, *channel, stage, events);
        // The flag is tested even after Updated, so a late stop discards a finished copy. Markets
        // installed on earlier passes stay installed, and endOfRun is not reached, so a markets
        // list in the opening answer is dropped.
        if (m_stop || outcome == MarketOutcome::Cancelled) // the market keeps what it held before the run
            return PriceRunEnd::Cancelled;
        if (outcome == MarketOutcome::Updated) {
            handOver([&] {
                if (m_owner.store().installMarket(slot, std::move(copy))) {
                    m_updated.push_back(slot);
                    m_owner.marketInstalled(slot);
                }
            });
        } else if (outcome == MarketOutcome::NotYetAvailable) {
            notYetAvailable.push_back(marketEndpoints(in.header, in.code, in.groupServer).indexName);
        }
    }
    endOfRun(*opening, notYetAvailable);
    return PriceRunEnd::Finished;
}

void TGetPrices::endOfRun(const std::string& opening, const std::vector<std::string>& notYetAvailable)
{
    if (!notYetAvailable.empty())
        m_endMessage = "Closing prices for " + join(notYetAvailable, ", ") + " are not yet available.";
    handOver([&] {
        if (m_endMessage.empty())
            m_owner.closeDialog();
        else
            m_owner.endWithMessage(m_endMessage);
        m_owner.refreshLists();
    });
    // An answer longer than one byte is taken as a markets list. It goes in last because
    // adoptMarketsList gives the known markets new keys; a list that is refused leaves the run's
    // result at Finished.
    if (opening.size() > 1) {
        handOver([&] {
            if (installMarketsList(m_owner.store(), m_setup.dataDir, opening, m_owner.prompts()) ==
                ListInstall::Installed)
                m_owner.marketsListInstalled();
        });
    }
}

} // namespace trendmill
