// The screening commands of trendmill-cli print what the list boxes show.
#include "sample/SampleData.h"
#include "support/TempDir.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace trendmill {
namespace {

std::vector<std::string> runCli(const std::filesystem::path& data, const std::string& args)
{
    // The arguments reach the shell as written, so callers quote them: search '' passes one empty
    // argument. Error output is dropped, which is why a usage error comes back as no lines, the
    // same as when popen fails.
    const std::string cmd = std::string(TRENDMILL_CLI) + " --data '" + data.string() + "' " + args + " 2>/dev/null";
    std::FILE* f = popen(cmd.c_str(), "r");
    std::vector<std::string> lines;
    if (!f)
        return lines;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    pclose(f);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits "Title (n)" sections: returns the count of each caption and checks it
// matches the items that follow.
void expectSections(const std::vector<std::string>& lines, const std::vector<std::string>& titles)
{
    size_t i = 0;
    for (size_t t = 0; t < titles.size(); ++t) {
        // An ASSERT leaves only this function and the calling test goes on, so the test must check
        // the size itself before it indexes the lines.
        ASSERT_LT(i, lines.size());
        const std::string head = titles[t] + " (";
        ASSERT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
        // stoi stops at the closing bracket: "Shares (8)" leaves "8)", which reads as 8.
        const int count = std::stoi(lines[i].substr(head.size()));
        ++i;
        int items = 0;
        // A section ends at the caption of the next title, and the last one takes all remaining
        // lines. Titles therefore have to be given in printed order.
        while (i < lines.size() && (t + 1 == titles.size() || lines[i].rfind(titles[t + 1] + " (", 0) != 0)) {
            ++items;
            ++i;
        }
        EXPECT_EQ(items, count) << titles[t];
    }
}

TEST(ScreeningCli, PrintsCaptionsAndItemsInListOrder)
{
    test::TempDir dir;
    sample::writeSampleData(dir.path(), {});

    std::vector<std::string> all = runCli(dir.path(), "list all --filter below --threshold 20 --affix suffix");
    expectSections(all, {"Shares"});
    ASSERT_GT(all.size(), 2u);
    EXPECT_NE(all[1].find(' '), std::string::npos); // the market code follows the name

    // all[0] is the caption, so all[2] is the second share. The suffix affix puts the market code
    // behind the name, and the cut at the first space takes it off again.
    std::vector<std::string> hit = runCli(dir.path(), "search " + all[2].substr(0, all[2].find(' ')));
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_NE(hit[0].find('\t'), std::string::npos);
    EXPECT_TRUE(runCli(dir.path(), "search ''").empty());

    expectSections(runCli(dir.path(), "list delisted"), {"Delisted?"});

    std::vector<std::string> movers = runCli(dir.path(), "movers --to 2030-01-01 --period 3");
    expectSections(movers, {"Risers", "Fallers"});
    // Needs at least one riser: without one, movers[1] would be the Fallers caption, which holds
    // no tab.
    ASSERT_GT(movers.size(), 2u);
    EXPECT_EQ(movers[1].size() - movers[1].find('\t'), 8u); // tab, 6-wide change, "%"

    expectSections(runCli(dir.path(), "highlow --closeness 5 --range 3"), {"Highs", "Lows"});
    expectSections(runCli(dir.path(), "crossings --a 87 --b 27 --kind exp --within 5 --rising"), {"Above", "Below"});
    EXPECT_TRUE(runCli(dir.path(), "crossings --a 5 --b 99x").empty()); // a usage error prints nothing here
}

} // namespace
} // namespace trendmill
