#pragma once

#include "common/Prompts.h"
#include "store/MarketStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace trendmill::fuzz {

// Ends the run with a report when a property does not hold: libFuzzer keeps
// the input that broke it.
void require(bool holds, const char* what);

// Answers every question with one answer and keeps nothing.
class SilentPrompts : public Prompts {
  public:
    explicit SilentPrompts(Answer answer = Answer::Yes) : m_answer(answer) {}
    void showError(const std::string&) override { ++errors; }
    Answer confirm(const std::string&, Buttons, BoxIcon, std::optional<ScreenPos>) override { return m_answer; }
    std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::vector<std::string> openFiles(const std::string&, const std::string&, bool) override { return {}; }
    std::optional<std::string> saveFile(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    int errors = 0;

  private:
    Answer m_answer;
};

// A folder of this process for the files a target writes (in memory where the
// machine has /dev/shm); removed when the process ends.
const std::filesystem::path& scratchFolder();

// Writes the bytes as a file of the scratch folder and returns its path.
std::filesystem::path writeScratchFile(const std::string& name, const uint8_t* data, size_t size);

// A market the input carries ahead of a download answer: the length of its
// price file (two bytes, the low one first), then the price file. Takes them
// off the front of `input`; a market that does not read, or holds a price
// that is not a number, is an empty one.
MarketSlot takeMarket(std::span<const uint8_t>& input);

// Every slot of the store keeps the store's shape, and what Save would write
// of it reads back the same: what an import makes, a save keeps and the next
// start loads.
void requireStoreReadsBack(const MarketStore& store);

// Every share code of the store holds a printable character and no control
// character: what an import stores, the lists, the exports and the
// command-line tool show as it is.
void requirePrintableCodes(const MarketStore& store);

// The same of one market on its own.
void requireMarketReadsBack(const MarketSlot& market);
void requirePrintableCodes(const MarketSlot& market);

} // namespace trendmill::fuzz
