/*
 * Turns the command line into one call of a registered command, and the outcome into an exit code.
 * Static Registrar objects fill the registry; main reads the options before the command word,
 * looks that word up and hands the remaining words to the command. The command parses them with
 * Args and reaches the market data through Context, which loads the store when it is first asked
 * for. Failures travel back as exceptions: UsageError gives 2, other standard exceptions give 1.
 */
#include "cli/Cli.h"

#include "common/Text.h"
#include "platform/curl/CurlHttpClient.h"
#include "store/MarketActivation.h"

#include <iostream>
#include <map>

namespace trendmill::cli {

void CliPrompts::showError(const std::string& text)
{
    // Counted so that a command can compare the number before and after a step, as import does for
    // its exit code.
    ++errorCount;
    m_err << text << '\n';
}

void CliPrompts::showMessage(const std::string& text)
{
    m_err << text << '\n';
}

// Returns the preset answer without printing the question; import sets that answer from
// --keep-holidays.
Answer CliPrompts::confirm(const std::string& text, Buttons, BoxIcon, std::optional<ScreenPos>)
{
    return answer;
}

Args::Args(const std::vector<std::string>& words, const std::set<std::string>& valued,
           const std::set<std::string>& flags)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A lone "--" and words with a single dash, such as "-5", count as positional. The word
        // after a valued option is taken as it is, even if it starts with "--", and a repeated
        // option keeps its last value.
        if (w.size() > 2 && w.compare(0, 2, "--") == 0) {
            if (valued.count(w)) {
                if (i + 1 >= words.size())
                    throw UsageError("option " + w + " needs a value");
                m_values[w] = words[++i];
            } else if (flags.count(w)) {
                m_flags.insert(w);
            } else {
                throw UsageError("unknown option " + w);
            }
        } else {
            m_positional.push_back(w);
        }
    }
}

void Args::expectPositional(size_t n, const char* what) const
{
    if (m_positional.size() != n)
        throw UsageError(std::string("expected ") + what);
}

// Looks only at options that take a value; for a switch such as --backup use flag().
bool Args::has(const std::string& name) const
{
    return m_values.count(name) != 0;
}

std::string Args::value(const std::string& name, const std::string& fallback) const
{
    auto it = m_values.find(name);
    return it == m_values.end() ? fallback : it->second;
}

// The limits apply to a typed value only; the fallback is returned unchecked, so callers must pass
// one that suits them.
long Args::number(const std::string& name, long fallback, long lo, long hi) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return fallback;
    long v = 0;
    if (!parseInt(it->second, v) || v < lo || v > hi)
        throw UsageError(name + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// The match is exact, including case. Callers rely on the position of the word in the list, so
// reordering a list changes its meaning.
int Args::choice(const std::string& name, const std::vector<std::string>& words, int fallback) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return fallback;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] == it->second)
            return int(i);
    throw UsageError(name + " must be one of " + join(words, ", "));
}

MarketStore& Context::store()
{
    // Filled once and then kept, so references that commands hold into the store stay valid for
    // the life of the Context.
    if (!m_store) {
        m_store.emplace();
        std::error_code ec;
        if (!std::filesystem::is_directory(dataDir, ec))
            throw CommandError("no data folder at " + dataDir.string());
        processMarketsFile(*m_store, dataDir, prompts);
    }
    return *m_store;
}

int Context::loadedSlot(const std::string& marketCode)
{
    MarketStore& s = store();
    // Two lookups: the code gives a key, the key gives a slot. A market can be known and still
    // have no slot or not be ticked, hence the two different messages.
    int key = s.keyOfMarket(padCode(marketCode));
    if (key < 0)
        throw CommandError("unknown market " + marketCode);
    int slot = s.slotOfMarket(key);
    if (slot < 0 || !s.marketTicked(slot))
        throw CommandError("market " + marketCode + " is not loaded");
    return slot;
}

namespace {

struct CommandEntry {
    std::string usage;
    CommandFn fn;
};

// A static inside the function is built on first use. Registrars in different source files run in
// no fixed order, so a plain global map might not exist yet when the first one runs.
std::map<std::string, CommandEntry>& registry()
{
    static std::map<std::string, CommandEntry> commands;
    return commands;
}

void printUsage(std::ostream& os)
{
    os << "usage: trendmill-cli [--data DIR] COMMAND ...\n\ncommands:\n";
    for (const auto& [name, entry] : registry())
        os << "  " << entry.usage << '\n';
}

} // namespace

Registrar::Registrar(const char* name, const char* usage, CommandFn fn)
{
    // Registering a name again replaces the earlier entry.
    registry()[name] = {usage, fn};
}

} // namespace trendmill::cli

int main(int argc, char** argv)
{
    using namespace trendmill::cli;
    trendmill::initHttp();
    std::vector<std::string> words(argv + 1, argv + argc);
    std::filesystem::path dataDir = "Data";
    size_t i = 0;
    // Only options ahead of the command word are handled here; the loop stops at the first word
    // that does not start with "--", and later options belong to the command.
    while (i < words.size() && words[i].rfind("--", 0) == 0) {
        if (words[i] == "--data" && i + 1 < words.size()) {
            dataDir = words[i + 1];
            i += 2;
        } else if (words[i] == "--help" || words[i] == "-h") {
            printUsage(std::cout);
            return 0;
        } else {
            std::cerr << "trendmill-cli: unknown option " << words[i] << '\n';
            printUsage(std::cerr);
            return 2;
        }
    }
    if (i >= words.size()) {
        printUsage(std::cerr);
        return 2;
    }
    auto it = registry().find(words[i]);
    if (it == registry().end()) {
        std::cerr << "trendmill-cli: unknown command " << words[i] << '\n';
        printUsage(std::cerr);
        return 2;
    }
    std::vector<std::string> args(words.begin() + long(i) + 1, words.end());
    CliPrompts prompts(std::cerr);
    Context ctx{dataDir, std::cout, std::cerr, prompts};
    // UsageError derives from std::exception, so its handler must come first or usage errors would
    // end with 1 and no usage line.
    try {
        int rc = it->second.fn(ctx, args);
        std::cout.flush();
        return rc;
    } catch (const UsageError& e) {
        std::cerr << "trendmill-cli " << it->first << ": " << e.what() << "\nusage: trendmill-cli " << it->second.usage
                  << '\n';
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "trendmill-cli " << it->first << ": " << e.what() << '\n';
        return 1;
    }
}
