// update: the daily price update without a window, for a cron job.
#include "acquisition/HttpChannels.h"
#include "acquisition/TGetPrices.h"
#include "cli/Cli.h"
#include "common/Text.h"
#include "platform/curl/CurlHttpClient.h"
#include "settings/AccountNumber.h"
#include "settings/WindowSettings.h"
#include "store/DayDate.h"
#include "store/MarketActivation.h"
#include "store/PriceFile.h"

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

namespace trendmill::cli {
namespace {

// Where the window keeps its settings (QSettings, organisation "Brackfern",
// application "Trendmill", in the user's configuration folder).
std::filesystem::path windowSettingsFile()
{
    // A non-empty XDG_CONFIG_HOME wins, then .config under HOME. With neither set the path is
    // empty, which storedAccount takes as having no file to read or write.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return base / "Brackfern" / "Trendmill.conf";
}

// The account number the window uses: its "account" value in the [General]
// section of the settings file; made and stored there when there is none.
std::string storedAccount()
{
    const std::filesystem::path file = windowSettingsFile();
    std::string text;
    // A settings file that does not exist leaves text empty, and the code goes on to make a new
    // number.
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    if (std::optional<std::string> account = accountInSettingsText(text))
        return *account;
    const std::string account = makeAccountNumber();
    if (!file.empty()) {
        // Errors go into ec instead of being thrown: failing to store the number must not stop the
        // update, which can still run with the number returned below.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        // The new text is written beside the settings file and then renamed over it, so a write
        // that fails halfway leaves the existing settings in place.
        const std::filesystem::path temp = file.string() + ".new";
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << settingsTextWithAccount(text, account);
        // Closed before the test below, because buffered data may only reach the disk now and a
        // failure would otherwise go unnoticed.
        out.close();
        if (out)
            std::filesystem::rename(temp, file, ec);
        else
            std::filesystem::remove(temp, ec);
    }
    return account;
}

// The run's owner on the command line: status texts go to stderr, one a line.
class CliOwner : public PriceRunOwner {
  public:
    // Keeps a reference to the context, which therefore has to outlive this object; the choices
    // are copied.
    CliOwner(Context& ctx, UpdateChoices choices) : m_ctx(ctx), m_choices(choices) {}
    MarketStore& store() override { return m_ctx.store(); }
    Prompts& prompts() override { return m_ctx.prompts; }
    void showStatus(const std::string& text) override { m_ctx.err << text << '\n'; }
    // Does nothing because updateCommand prints the run's end message itself after execute
    // returns.
    void endWithMessage(const std::string&) override {}
    void closeDialog() override {}
    void refreshLists() override {}
    UpdateChoices choices() override { return m_choices; }
    // The new address is only reported. It is not written to the settings, so a later run starts
    // again from --server or the default.
    void setPriceServerUrl(const std::string& url) override
    {
        m_ctx.err << "The price server is now at " << url << '\n';
    }

  private:
    Context& m_ctx;
    UpdateChoices m_choices;
};

class NoProgress : public UpdateProgress {
  public:
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void stepProgress() override {}
};

int updateCommand(Context& ctx, const std::vector<std::string>& given)
{
    // --market may be given more than once.
    std::vector<std::string> words, marketCodes;
    // Pulls the repeated option out before Args sees the words. From "--market A --no-save
    // --market B", marketCodes gets A and B, and words keeps only --no-save.
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--market") {
            if (i + 1 >= given.size())
                throw UsageError("option --market needs a value");
            marketCodes.push_back(given[++i]);
        } else {
            words.push_back(given[i]);
        }
    }
    Args args(words, {"--server", "--locator", "--today", "--account"}, {"--unadjusted", "--index-only", "--no-save"});
    args.expectPositional(0, "no positional arguments");

    // Starts as the system date and is overwritten only when --today is given.
    CivilDate today = SystemClock().today();
    if (args.has("--today") && !parseIsoDate(args.value("--today"), today))
        throw UsageError("--today must be a date written yyyy-mm-dd");
    std::string account;
    if (args.has("--account")) {
        account = args.value("--account");
        if (!isAccountNumber(account))
            throw UsageError("--account must be a decimal number");
    }
    const std::string server = args.value("--server", kDefaultPriceServerUrl);
    const std::string locator = args.value("--locator", kServerLocatorUrl);
    for (const std::string* url : {&server, &locator})
        if (!startsWith(*url, "http://") && !startsWith(*url, "https://"))
            throw UsageError("--server and --locator take http:// or https:// addresses");

    MarketStore& store = ctx.store();
    // Each market asked for is loaded, or started empty for its first download.
    bool ticked = false;
    for (const std::string& code : marketCodes) {
        const int key = store.keyOfMarket(padCode(code));
        // Both ends are checked: a negative key means an unknown code, and keys from listedMarkets
        // upwards are in known but not accepted here.
        if (key < 0 || key >= store.listedMarkets)
            throw UsageError("--market " + code + " is not in the markets list");
        // Only a market that was not ticked yet counts as a change. The loading below then happens
        // once for all of them, and not at all when each was ticked already.
        if (!store.known[size_t(key)].ticked) {
            store.known[size_t(key)].ticked = true;
            ticked = true;
        }
    }
    if (ticked)
        lstMarketsClickCheck(store, ctx.dataDir, ctx.prompts);
    // Left until the options and market codes have been checked, so a mistyped command does not
    // create an account number in the settings file.
    if (account.empty())
        account = storedAccount();

    PriceRunSetup setup;
    setup.dataDir = ctx.dataDir;
    setup.baseUrl = server;
    setup.locatorUrl = locator;
    setup.account = account;
    setup.target = updateTargetDate(today);
    // Has to follow the ticking above and the line that sets the target, since it works from both.
    setup.needsUpdate = marketsNeedingUpdate(store, setup.target);

    CliOwner owner(ctx, {args.flag("--unadjusted"), args.flag("--index-only")});
    NoProgress progress;
    HttpChannels channels([] { return std::make_unique<CurlHttpClient>(); }, progress);
    // The third argument runs each piece of work at once on the calling thread, so execute does
    // the work before it returns. The owner, channels and progress objects are declared earlier
    // and so outlive the run that uses them.
    TGetPrices run(
        setup, owner, [](const std::function<void()>& work) { work(); }, channels, progress);
    const PriceRunEnd end = run.execute();
    // The only end that returns 1, and it leaves before anything is saved. Other ends go on to the
    // save step and return 0.
    if (end == PriceRunEnd::CouldNotConnect) {
        ctx.err << run.endMessage() << '\n';
        return 1;
    }
    if (!run.endMessage().empty())
        ctx.out << run.endMessage() << '\n';

    if (!args.flag("--no-save")) {
        // The modified slots are noted before saving because the flag is used again afterwards: a
        // slot that was modified and no longer is counts as saved and gets a line of output. One
        // whose flag is still set is left out.
        std::vector<int> modified;
        for (int slot = 0; slot < store.slotCount(); ++slot)
            if (store.slots[size_t(slot)].modified)
                modified.push_back(slot);
        for (const std::string& e : saveModifiedMarkets(store, ctx.dataDir))
            ctx.prompts.showError(e);
        for (int slot : modified) {
            const MarketSlot& s = store.slots[size_t(slot)];
            if (!s.modified)
                ctx.out << store.marketFileCode(slot) << '\t' << s.shareCount() << '\t' << s.days.size() << '\n';
        }
    }
    return 0;
}

Registrar updater("update",
                  "update [--server URL] [--locator URL] [--today yyyy-mm-dd] [--market CODE]... [--unadjusted] "
                  "[--index-only] [--account N] [--no-save]",
                  updateCommand);

} // namespace
} // namespace trendmill::cli
