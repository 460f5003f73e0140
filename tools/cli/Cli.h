#pragma once

#include "common/Prompts.h"
#include "store/MarketStore.h"

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace trendmill::cli {

// A usage error: the command line itself is wrong (exit 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Any other failure (exit 1).
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Prompts for the command line: errors and messages go to stderr, questions
// take the answer given on the command line (Yes unless told otherwise).
class CliPrompts : public Prompts {
  public:
    explicit CliPrompts(std::ostream& err) : m_err(err) {}
    Answer answer = Answer::Yes;
    int errorCount = 0;

    void showError(const std::string& text) override;
    void showMessage(const std::string& text) override;
    Answer confirm(const std::string& text, Buttons buttons, BoxIcon icon, std::optional<ScreenPos> pos) override;
    std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::vector<std::string> openFiles(const std::string&, const std::string&, bool) override { return {}; }
    std::optional<std::string> saveFile(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }

  private:
    std::ostream& m_err;
};

// Options of one command: "--name value" options, "--flag" switches and positional words.
class Args {
  public:
    // `valued` names the options that take a value, `flags` those that do not.
    Args(const std::vector<std::string>& words, const std::set<std::string>& valued,
         const std::set<std::string>& flags);

    const std::vector<std::string>& positional() const { return m_positional; }
    // Exactly n positional words, or a usage error naming them.
    void expectPositional(size_t n, const char* what) const;
    bool has(const std::string& name) const;
    bool flag(const std::string& name) const { return m_flags.count(name) != 0; }
    std::string value(const std::string& name, const std::string& fallback = std::string()) const;
    // Whole number in [lo, hi], or a usage error.
    long number(const std::string& name, long fallback, long lo, long hi) const;
    // One of the given words; returns its index.
    int choice(const std::string& name, const std::vector<std::string>& words, int fallback) const;

  private:
    std::vector<std::string> m_positional;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
};

// What a command gets to work with.
struct Context {
    Context(std::filesystem::path dir, std::ostream& o, std::ostream& e, CliPrompts& p)
        : dataDir(std::move(dir)), out(o), err(e), prompts(p)
    {
    }

    std::filesystem::path dataDir;
    std::ostream& out;
    std::ostream& err;
    CliPrompts& prompts;

    // The store with every writable price file loaded (done on first use).
    MarketStore& store();
    // Slot of a loaded market by its code, or a command error.
    int loadedSlot(const std::string& marketCode);

  private:
    std::optional<MarketStore> m_store;
};

using CommandFn = int (*)(Context&, const std::vector<std::string>& args);

// Each command file registers its commands with a static Registrar.
struct Registrar {
    Registrar(const char* name, const char* usage, CommandFn fn);
};

} // namespace trendmill::cli
