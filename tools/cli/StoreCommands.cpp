// markets, shares, prices: what the price store holds.
#include "cli/Cli.h"
#include "common/Text.h"

#include <ostream>

namespace trendmill::cli {
namespace {

int marketsCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, {}, {});
    args.expectPositional(0, "no arguments");
    MarketStore& store = ctx.store();
    for (int key = 0; key < int(store.known.size()); ++key) {
        const KnownMarket& m = store.known[size_t(key)];
        // A negative slot means the market has none. The test comes first in the && so that
        // marketTicked is never asked about a negative slot.
        int slot = store.slotOfMarket(key);
        bool loaded = slot >= 0 && store.marketTicked(slot);
        ctx.out << key << '\t' << trimRight(m.code) << '\t' << (loaded ? "loaded" : "unloaded");
        if (loaded) {
            const MarketSlot& s = store.slots[size_t(slot)];
            // A loaded market fills five columns here: shares, delisted shares, days, first day
            // and last day. The other branches print dashes in their place, so each row has nine
            // columns and the line text stays last.
            ctx.out << '\t' << s.shareCount() << '\t' << s.delisted << '\t' << s.days.size();
            if (s.days.empty())
                ctx.out << "\t-\t-";
            else
                ctx.out << '\t' << isoDate(s.days.front()) << '\t' << isoDate(s.days.back());
        } else {
            ctx.out << "\t-\t-\t-\t-\t-";
        }
        ctx.out << '\t' << m.lineText << '\n';
    }
    return 0;
}

int sharesCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, {}, {});
    args.expectPositional(1, "MARKET");
    int slot = ctx.loadedSlot(args.positional()[0]);
    const MarketSlot& s = ctx.store().slots[size_t(slot)];
    for (int pos = 0; pos < s.shareCount(); ++pos) {
        const auto& series = s.series[size_t(pos)];
        ctx.out << pos << '\t' << trimRight(s.codeAt(pos)) << '\t' << series.size() << '\t'
                << (series.empty() ? std::string("-") : shortestFloat(series.back())) << '\n';
    }
    return 0;
}

int pricesCommand(Context& ctx, const std::vector<std::string>& words)
{
    Args args(words, {}, {});
    args.expectPositional(2, "MARKET CODE");
    int slot = ctx.loadedSlot(args.positional()[0]);
    const MarketSlot& s = ctx.store().slots[size_t(slot)];
    // The typed code is padded before the lookup, the reverse of the trimming done when codes are
    // printed. A negative position means the market has no such share.
    int pos = MarketStore::positionOfCode(s, padCode(args.positional()[1]));
    if (pos < 0)
        throw CommandError("no share " + args.positional()[1] + " in market " + args.positional()[0]);
    const auto& series = s.series[size_t(pos)];
    // A series lines up with the end of the day list, not its start. With 10 days and 4 prices the
    // offset is 6, so the first price belongs to days[6] and the last to days[9]. This relies on a
    // series never being longer than the day list.
    const size_t offset = s.days.size() - series.size();
    for (size_t j = 0; j < series.size(); ++j)
        ctx.out << isoDate(s.days[offset + j]) << '\t' << shortestFloat(series[j]) << '\n';
    return 0;
}

Registrar markets("markets", "markets", marketsCommand);
Registrar shares("shares", "shares MARKET", sharesCommand);
Registrar prices("prices", "prices MARKET CODE", pricesCommand);

} // namespace
} // namespace trendmill::cli
