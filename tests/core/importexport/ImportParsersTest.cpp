// The one-pass import parsers against the simple way (SimpleParsers.h) on
// texts of every layout and every kind of damage, and the limits that keep a
// hostile file from taking the program's memory.
#include "ImportFixture.h"
#include "SimpleParsers.h"

#include <bit>
#include <charconv>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace trendmill::test {
namespace {

namespace fs = std::filesystem;

// Random texts in the shape of import files, with the damage real files have.
class TextMaker {
  public:
    explicit TextMaker(uint32_t seed) : m_state(seed) {}
    uint32_t below(uint32_t n) { return next() % n; }
    bool chance(uint32_t percent) { return below(100) < percent; }

    std::string price()
    {
        switch (below(13)) {
        case 12:
            return std::string(40 + below(60), '1'); // makes the line longer than 64 bytes
        case 0:
            return "";
        case 1:
            return "n/a";
        case 2:
            return "1e3";
        case 3:
            return "-" + std::to_string(below(500)) + "." + std::to_string(below(100));
        case 4:
            return std::to_string(below(20000000)); // more digits than a float holds exactly
        case 5:
            return " 12.5 ";
        default:
            return std::to_string(below(5000)) + "." + std::to_string(below(100));
        }
    }
    // The next calendar date, one to three days on, now and then not a real one.
    void date(CivilDate& day, int& y, int& m, int& d)
    {
        day = addDays(day, 1 + int(below(3)));
        y = day.year;
        m = day.month;
        d = day.day;
        if (chance(1))
            m = 13;
    }
    std::string lineEnd() { return chance(20) ? "\r\n" : "\n"; }

    std::string history(HistoryLayout layout, int records)
    {
        std::string t;
        if (chance(10))
            t += "\xEF\xBB\xBF";
        if (layout == HistoryLayout::Adjusted)
            t += "Date,Open,High,Low,Close,Volume,Adj Close" + lineEnd();
        else if (layout == HistoryLayout::Close)
            t += "Date,Open,High,Low,Close,Volume" + lineEnd();
        static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        // Days that stay within the years the store holds.
        CivilDate day{std::max(1900, 2026 - records * 3 / 365), 1, 1};
        std::vector<std::string> lines;
        for (int i = 0; i < records; ++i) {
            int y, m, d;
            date(day, y, m, d);
            char buf[64];
            std::string line;
            if (layout == HistoryLayout::Adjusted) {
                std::snprintf(buf, sizeof buf, chance(3) ? "%d-%d-%d" : "%04d-%02d-%02d", y, m, d);
                line = buf;
                const int fields = chance(3) ? int(below(9)) : 6;
                for (int f = 0; f < fields; ++f)
                    line += "," + price();
            } else if (layout == HistoryLayout::Close) {
                std::snprintf(buf, sizeof buf, "%d-%s-%02d", d, months[(m - 1) % 12], y % 100);
                line = buf;
                const int fields = chance(3) ? int(below(8)) : 5;
                for (int f = 0; f < fields; ++f)
                    line += "," + price();
            } else {
                std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
                line = std::string(buf) + (chance(50) ? "," : "\t") + price();
            }
            if (chance(2))
                line = "";
            if (layout != HistoryLayout::Adjusted && chance(2)) {
                // A record of the adjusted layout's usual form in a file of another layout.
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,1,2,3,4.50,5,6.25", y, m, d);
                line = buf;
            }
            lines.push_back(line);
        }
        if (layout != HistoryLayout::Plain)
            std::reverse(lines.begin(), lines.end());
        for (const std::string& line : lines)
            t += line + lineEnd();
        if (chance(30) && !t.empty() && t.back() == '\n')
            t.resize(t.size() - (t.size() > 1 && t[t.size() - 2] == '\r' ? 2 : 1));
        return t;
    }

    std::string oneDay(int records)
    {
        std::string t;
        if (chance(5))
            t += "\xEF\xBB\xBF";
        if (chance(50))
            t += (chance(50) ? "Symbol,Date,Close,Volume" : "SYMBOL,DATE,CLOSE") + lineEnd();
        for (int i = 0; i < records; ++i) {
            std::string symbol = "S" + std::to_string(below(400));
            if (chance(3))
                symbol += ".L";
            if (chance(2))
                symbol = std::string(12, 'Q'); // longer than a code
            if (chance(1))
                symbol = std::string(20, 'R'); // longer than the bytes a symbol is first looked at in
            if (chance(2)) {
                // No code: blank, or with a control character.
                static const char* refused[] = {"", "  ", "A\tB", "\x1b[1m", "X\x7f"};
                symbol = refused[below(5)];
            }
            std::string line = symbol;
            const int fields = chance(3) ? int(below(5)) : 3;
            for (int f = 0; f < fields; ++f)
                line += "," + price();
            if (chance(2))
                line = "";
            t += line + lineEnd();
        }
        if (chance(20) && !t.empty() && t.back() == '\n')
            t.pop_back(); // the last line without its line feed (a carriage return then ends it)
        return t;
    }

  private:
    uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    uint32_t m_state;
};

void expectSameHistory(const std::string& text, bool unadjusted, const std::string& what)
{
    HistoryPrices fast, plain;
    const ImportParse f = parseHistoryFile(text, unadjusted, fast);
    const ImportParse p = simple::parseHistoryFile(text, unadjusted, plain);
    ASSERT_EQ(int(f), int(p)) << what;
    ASSERT_EQ(fast.days, plain.days) << what;
    ASSERT_EQ(fast.prices.size(), plain.prices.size()) << what;
    for (size_t i = 0; i < fast.prices.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(fast.prices[i]), std::bit_cast<uint32_t>(plain.prices[i])) << what << i;
}

TEST(ImportParsers, HistoryFilesAgreeWithTheSimpleWay)
{
    TextMaker make(1);
    for (int round = 0; round < 300; ++round) {
        for (HistoryLayout layout : {HistoryLayout::Adjusted, HistoryLayout::Close, HistoryLayout::Plain}) {
            std::string text = make.history(layout, 1 + int(make.below(40)));
            if (make.chance(5)) // damage: a NUL anywhere
                text.insert(make.below(uint32_t(text.size()) + 1), 1, '\0');
            if (make.chance(5)) // the words of another layout further down
                text.insert(text.find('\n') == std::string::npos ? text.size() : text.find('\n') + 1,
                            make.chance(50) ? "x,Close\n" : "Adj Close\n");
            const std::string what = "round " + std::to_string(round) + " layout " + std::to_string(int(layout));
            expectSameHistory(text, false, what);
            expectSameHistory(text, true, what + " unadjusted");
        }
    }
    // Long files: lines across the pieces in which a file is read.
    for (HistoryLayout layout : {HistoryLayout::Adjusted, HistoryLayout::Close, HistoryLayout::Plain}) {
        TextMaker big(7);
        std::string text = big.history(layout, 9000);
        expectSameHistory(text, false, "long");
        text += "later words: Adj Close\n";
        expectSameHistory(text, false, "long, words at the end");
    }
    // The words that choose the layout, in a record further down only.
    expectSameHistory("Date,O,H,L,C,V,AC\n2008-03-14,1,2,3,4,5,6\n2008-03-13,1,2,3,4,Adj Close,7\n", false,
                      "adjusted by a later line");
    expectSameHistory("Date,O,H,L,C,V\n14-Mar-08,1,2,3,4,5\n13-Mar-08,1,2,3,4,Close\n", false, "close by a later line");
    expectSameHistory("Date,O,H,L,Close,V\n2008-03-14,1,2,3,4,5,6\n2008-03-13,1,2,3,4,Adj Close,7\n", false,
                      "from close to adjusted");
    expectSameHistory("", false, "nothing");
    expectSameHistory("\n\n", false, "empty lines");
    expectSameHistory("\xEF\xBB\xBF", false, "a byte order mark alone");
    expectSameHistory("03/14/2008,12\r", false, "a carriage return at the very end");
}

// Files of the usual adjusted layout, read in batches of records, with one
// awkward thing somewhere: prices at the edges of the quick ways of reading
// them, dates the store cannot hold or that are no dates, days out of order,
// a record too short, and what a scan stops at after a bad record (a NUL byte,
// a line too long, the end without a line feed). The lines cross the blocks
// in which they are looked through at every offset.
TEST(ImportParsers, AwkwardAdjustedFilesAgreeWithTheSimpleWay)
{
    const char* prices[] = {"0.00",      "0.01",      ".25",      "1.",       "1.2.3",     "12.3a",      "-12.34",
                            "--1.00",    "99999.99",  "00000.01", "12345.67", "123456.78", "167772.16",  "167772.17",
                            "16777.216", "1677721.6", "12.345",   "1234.5",   "+1.25",     "1,25",       "12.34 ",
                            " 12.34",    "1e2.00",    "12:34",    "12/34",    "9.99\r",    "",           "-",
                            "0",         "1234567.8", "12345678", "1.234e5",  "2.50,",     "\x80\x80.12"};
    const char* dates[] = {"1900-01-01", "2027-12-31", "2024-02-29", "2023-02-29", "2023-04-31",
                           "2023-13-01", "2023-00-10", "2023-01-00", "2023-1a-10", "a023-01-10",
                           "2023-01-1 ", "20230-1-10", "2023-01-32"};
    const std::string afterwards[] = {"", std::string(1, '\0'), "x\n", "\n\n"};
    TextMaker make(5);
    for (int round = 0; round < 400; ++round) {
        // Newest first, one to three days apart, around four batches of records.
        const int records = 1 + int(make.below(1100));
        std::vector<std::string> lines;
        CivilDate day{2020, 1, 1};
        for (int i = 0; i < records; ++i) {
            day = addDays(day, -1 - int(make.below(3)));
            char buf[96];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,1,2,3,%d.%02d,7,%d.%02d", day.year, day.month, day.day,
                          int(make.below(900)), int(make.below(100)), int(make.below(99999)), int(make.below(100)));
            lines.push_back(buf);
        }
        const size_t at = make.below(uint32_t(records));
        std::string& line = lines[at];
        switch (make.below(6)) {
        case 0:
        case 1:
            line = line.substr(0, line.rfind(',') + 1) + prices[make.below(std::size(prices))];
            break;
        case 2:
            line = dates[make.below(std::size(dates))] + line.substr(10);
            break;
        case 3: // a day out of order
            if (at > 0)
                line = lines[at - 1];
            break;
        case 4: // a record too short, or with one field too many
            line = make.chance(50) ? line.substr(0, line.rfind(',')) : line + ",8";
            break;
        default:
            if (make.chance(30))
                line = std::string(kMaxCsvLine - line.size(), '0') + line; // a date no longer at its place
            else
                line.clear();
            break;
        }
        // Now and then every record made about as long as the first bytes
        // of a line that are looked at once: zeros before its volume.
        if (make.chance(25)) {
            const size_t length = 58 + make.below(10);
            for (std::string& l : lines) {
                size_t volume = 0;
                for (int k = 0; k < 5 && volume != std::string::npos; ++k)
                    volume = l.find(',', volume + (k > 0));
                if (volume != std::string::npos && l.size() < length)
                    l.insert(volume + 1, length - l.size(), '0');
            }
        }
        // The header's length sets where the records fall in the blocks of 64 bytes.
        std::string text = "Date,Open,High,Low,Close,Volume,Adj Close" + std::string(round % 64, ' ');
        const std::string end = round % 3 == 0 ? "\r\n" : "\n";
        text += end;
        for (const std::string& l : lines)
            text += l + end;
        text += afterwards[make.below(std::size(afterwards))];
        if (make.chance(10))
            text += std::string(kMaxCsvLine + 1, '5');
        if (make.chance(20))
            text.resize(text.size() - 1); // no line feed after the last line
        const std::string what = "round " + std::to_string(round) + " line " + std::to_string(at) + ": " + line;
        expectSameHistory(text, false, what);
        expectSameHistory(text, true, what + " unadjusted");
    }
    // A day the store cannot hold stops the reading where it is, whatever follows
    // (the simple way knows no such days): in a batch of records, at its edges,
    // after a record that is no record.
    const std::string header = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    for (size_t at : {0, 1, 254, 255, 256, 257, 600}) {
        for (const std::string& after :
             {std::string(), std::string(1, '\0'), "\n" + std::string(kMaxCsvLine + 1, '5')}) {
            for (const char* date : {"1899-12-31", "2028-01-01", "2023-02-30"}) {
                std::string text = header;
                CivilDate day{2020, 1, 1};
                for (size_t i = 0; i < 700; ++i) {
                    day = addDays(day, -1);
                    text += i == at ? std::string(date) : isoDate(day);
                    text += ",1,2,3,4,5,6.5\n";
                }
                text += after;
                const ImportParse want = date[0] == '1'   ? ImportParse::DateTooEarly
                                         : date[3] == '8' ? ImportParse::DateTooLate
                                                          : ImportParse::NotRecognized;
                HistoryPrices out;
                EXPECT_EQ(parseHistoryFile(text, false, out), want) << at << ' ' << date;
                EXPECT_TRUE(out.days.empty());
                // An unreadable record before it is what is told.
                text.insert(header.size(), "2020-01-0x,1,2,3,4,5,6\n");
                EXPECT_EQ(parseHistoryFile(text, false, out), ImportParse::NotRecognized) << at << ' ' << date;
            }
        }
    }
    // A file too large for the room kept for the next one, and a small file after it.
    std::string large = header;
    CivilDate day{2020, 1, 1};
    for (int i = 0; i < 2000; ++i) {
        day = addDays(day, -1);
        large += isoDate(day) + "," + std::string(1400, '1') + ",2,3,4,5,6.25\n";
    }
    expectSameHistory(large, false, "very long");
    expectSameHistory("Date,O,H,L,C,V,Adj Close\n2008-03-14,1,2,3,4,5,6.25\n", false, "short after very long");
}

// A text handed over a few bytes at a time, so that lines run over the ends of
// the pieces read; its size is told beforehand or not.
class PieceSource : public CsvSource {
  public:
    PieceSource(std::string_view text, uint32_t seed, bool sizeKnown, uint32_t largest = 100)
        : m_text(text), m_make(seed), m_sizeKnown(sizeKnown), m_largest(largest)
    {
    }
    long read(char* dst, size_t n) override
    {
        const size_t k = std::min({n, m_text.size() - m_pos, size_t(1 + m_make.below(m_largest))});
        std::memcpy(dst, m_text.data() + m_pos, k);
        m_pos += k;
        return long(k);
    }
    uint64_t sizeHint() const override { return m_sizeKnown ? m_text.size() : 0; }
    bool rewind() override
    {
        m_pos = 0;
        return true;
    }

  private:
    std::string_view m_text;
    size_t m_pos = 0;
    TextMaker m_make;
    bool m_sizeKnown;
    uint32_t m_largest;
};

TEST(ImportParsers, OneDayFilesAgreeWithTheSimpleWay)
{
    TextMaker make(2);
    for (int round = 0; round < 600; ++round) {
        std::string text = round < 5 ? make.oneDay(20000) : make.oneDay(1 + int(make.below(60)));
        if (make.chance(5))
            text.insert(make.below(uint32_t(text.size()) + 1), 1, '\0');
        std::vector<simple::DayLine> plain;
        std::vector<size_t> refused;
        const ImportParse p = simple::parseOneDayFile(text, plain, &refused);
        // The text whole, and a few bytes at a time with its size told or not.
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", way " << way);
            OneDayFile fast;
            PieceSource pieces(text, uint32_t(round), way == 1);
            const ImportParse f = way == 0 ? parseOneDayFile(text, fast) : parseOneDayFile(pieces, fast);
            ASSERT_EQ(int(f), int(p));
            ASSERT_EQ(fast.size(), plain.size());
            if (!plain.empty()) {
                ASSERT_EQ(fast.firstSymbol(), plain[0].symbol);
            }
            for (size_t i = 0; i < plain.size(); ++i) {
                // A symbol as a padded code, one longer than a code only told so.
                const OneDayLine& line = fast.lines()[i];
                const std::string_view symbol = plain[i].symbol;
                const size_t kept = std::min(symbol.size(), size_t(kCodeWidth));
                ASSERT_EQ(size_t(line.symbolSize), std::min(symbol.size(), size_t(kCodeWidth) + 1)) << i;
                ASSERT_EQ(std::string_view(line.code, kept), symbol.substr(0, kept)) << i;
                ASSERT_EQ(std::string_view(line.code + kept, size_t(kCodeWidth) - kept),
                          std::string(size_t(kCodeWidth) - kept, ' '))
                    << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(line.price), std::bit_cast<uint32_t>(plain[i].price));
            }
            if (f == ImportParse::Ok || f == ImportParse::Empty)
                ASSERT_EQ(fast.refusedLines, refused);
            else
                ASSERT_TRUE(fast.refusedLines.empty());
        }
    }
}

TEST(ImportParsers, AByteOrderMarkIsPassedOverWhenItsBytesComeOneByOne)
{
    const std::string oneDay = "\xEF\xBB\xBF"
                               "AA,x,1.25,1\nBB,x,2.50,1\n";
    const std::string history = "\xEF\xBB\xBF"
                                "03/14/2008,12.5\n03/17/2008,13\n";
    for (uint32_t largest : {1, 2, 3}) {
        PieceSource pieces(oneDay, largest, false, largest);
        OneDayFile lines;
        ASSERT_EQ(parseOneDayFile(pieces, lines), ImportParse::Ok) << largest;
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines.lines()[0].symbol(), "AA") << largest;
        PieceSource bytes(history, largest, false, largest);
        HistoryPrices prices;
        EXPECT_EQ(parseHistoryFile(bytes, false, prices), ImportParse::Ok) << largest;
        EXPECT_EQ(prices.prices, (std::vector<float>{12.5f, 13.0f})) << largest;
    }
}

// A source of `size` bytes made up as they are read, counting what was read.
class MadeUpSource : public CsvSource {
  public:
    MadeUpSource(uint64_t size, char fill, std::string start = "") : m_size(size), m_fill(fill), m_start(start) {}
    long read(char* dst, size_t n) override
    {
        const size_t k = size_t(std::min<uint64_t>(n, m_size - m_pos));
        for (size_t i = 0; i < k; ++i)
            dst[i] = m_pos + i < m_start.size() ? m_start[size_t(m_pos + i)] : m_fill;
        m_pos += k;
        return long(k);
    }
    bool rewind() override
    {
        m_pos = 0;
        return true;
    }
    uint64_t delivered() const { return m_pos; }

  private:
    uint64_t m_size, m_pos = 0;
    char m_fill;
    std::string m_start;
};

TEST(ImportParsers, RefuseWhatIsNoTextOrHasEndlessLinesAfterItsFirstBytes)
{
    constexpr uint64_t kGiB = uint64_t(1) << 30;
    struct Case {
        const char* what;
        char fill;
        std::string start;
    } cases[] = {
        {"NUL bytes", '\0', ""},
        {"a record and then NUL bytes", '\0', "03/14/2008,12\n"},
        {"one endless line", 'x', ""},
        {"a header and an endless line", '7', "Date,Open,High,Low,Close,Volume,Adj Close\n"},
    };
    for (const Case& c : cases) {
        MadeUpSource history(kGiB, c.fill, c.start);
        HistoryPrices prices;
        EXPECT_EQ(parseHistoryFile(history, false, prices), ImportParse::NotRecognized) << c.what;
        EXPECT_LT(history.delivered(), uint64_t(1) << 20) << c.what;
        MadeUpSource oneDay(kGiB, c.fill, c.start);
        OneDayFile lines;
        EXPECT_EQ(parseOneDayFile(oneDay, lines), ImportParse::NotRecognized) << c.what;
        EXPECT_LT(oneDay.delivered(), uint64_t(1) << 20) << c.what;
    }
    // The longest line allowed is far longer than any real one.
    const std::string longest = "03/14/2008," + std::string(kMaxCsvLine - 11, '1') + "\n";
    HistoryPrices prices;
    EXPECT_EQ(parseHistoryFile(longest, false, prices), ImportParse::Ok);
    EXPECT_EQ(parseHistoryFile("03/14/2008,1" + longest, false, prices), ImportParse::NotRecognized);
}

TEST(ImportParsers, PricesReadEightBytesAtATimeAgreeWithOneAtATime)
{
    // Every field of up to ten characters from a small alphabet, and then some.
    const char alphabet[] = "0123456789.-e x";
    std::vector<std::string> fields = {"",         ".",        "-",   "-.",     "5.",  ".5", "16777216", "16777217",
                                       "99999999", "0.000001", "1e3", "12.5.1", "--1", "-0", "00000000", "1234567.8"};
    uint32_t state = 3;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        std::string f(1 + (state >> 8) % 10, '0');
        for (char& c : f) {
            state = state * 1664525u + 1013904223u;
            const uint32_t r = (state >> 8) % 100;
            c = r < 80 ? char('0' + r % 10) : alphabet[r % (sizeof alphabet - 1)];
        }
        fields.push_back(f);
    }
    for (const std::string& f : fields) {
        // As in the import's buffer: more bytes after the field.
        const std::string buffer = f + "9.9,x\r\n0000000000";
        const float fast = parseCsvPriceInBuffer(std::string_view(buffer).substr(0, f.size()));
        ASSERT_EQ(std::bit_cast<uint32_t>(fast), std::bit_cast<uint32_t>(parseCsvPrice(f))) << f;
    }
}

TEST(ImportParsers, PlainDecimalsRoundAsTheStandardLibraryReadsThem)
{
    // Whole numbers up to 2^24 with up to ten decimals, written out and read
    // back both ways: every small one, the edges, and a spread of the rest.
    std::vector<uint32_t> mantissas;
    for (uint32_t d = 0; d < 70000; ++d)
        mantissas.push_back(d);
    for (uint32_t d = (1u << 24) - 2000; d <= (1u << 24); ++d)
        mantissas.push_back(d);
    uint32_t state = 7;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        mantissas.push_back(state % ((1u << 24) + 1));
    }
    char text[32];
    for (int decimals = 0; decimals <= 10; ++decimals) {
        for (uint32_t d : mantissas) {
            // The digits with the point `decimals` places from the right.
            std::string digits = std::to_string(d);
            if (digits.size() <= size_t(decimals))
                digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
            const std::string f = decimals == 0 ? digits
                                                : digits.substr(0, digits.size() - size_t(decimals)) + "." +
                                                      digits.substr(digits.size() - size_t(decimals));
            float expected = 0;
            std::from_chars(f.data(), f.data() + f.size(), expected);
            std::snprintf(text, sizeof text, "%s,1\r\n", f.c_str());
            const std::string_view field(text, f.size());
            ASSERT_EQ(std::bit_cast<uint32_t>(parseCsvPrice(f)), std::bit_cast<uint32_t>(expected)) << f;
            ASSERT_EQ(std::bit_cast<uint32_t>(parseCsvPriceInBuffer(field)), std::bit_cast<uint32_t>(expected)) << f;
        }
    }
}

long peakResidentKiB()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

using ImportLimits = ImportFixture;

TEST_F(ImportLimits, AHugeFileThatIsNoTextTakesNoMemory)
{
    // Half a gigabyte of NUL bytes (a sparse file: it takes no room on the disk).
    fs::create_directories(dir / "in");
    for (const char* name : {"BIN.csv", "BIN_20080314.csv"}) {
        const fs::path file = dir / "in" / name;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(512) << 20), 0);
        ::close(fd);
        prompts = ScriptedPrompts();
        const long before = peakResidentKiB();
        ImportResult r = run({file});
        EXPECT_LT(peakResidentKiB() - before, 32 * 1024) << name;
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0],
                  std::string("The file named ") + name + " is not recognized as a valid price file.");
        EXPECT_TRUE(r.stopped);
        fs::remove(file);
    }
}

TEST_F(ImportLimits, DatesBeyondWhatTheStoreHoldsAreNamed)
{
    struct Case {
        const char* name;
        std::string text;
        bool late;
    } cases[] = {
        {"ADJ.csv", "Date,Open,High,Low,Close,Volume,Adj Close\n2028-01-03,1,2,3,4,5,6\n2027-12-31,1,2,3,4,5,6\n",
         true},
        {"CLS.csv", "Date,Open,High,Low,Close,Volume\n5-Mar-28,1,2,3,4,5\n", true},
        {"PLN.csv", "12/31/2027,12\n01/03/2028,12.5\n", true},
        {"OLD.csv", "12/29/1899,12\n01/02/1900,12.5\n", false},
        {"XYZ_20280105.csv", "AA,x,12,1\n", true},
        {"XYZ_18991229.csv", "AA,x,12,1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarketStore fresh;
        store = fresh;
        prompts = ScriptedPrompts();
        addMarket("XYZ", {march(3)}, {{"^XYZ", {1}}, {"AA", {7}}});
        ImportResult r = run({write(c.name, c.text), fixture("CLS.csv")});
        ASSERT_EQ(prompts.errors.size(), 1u);
        EXPECT_EQ(prompts.errors[0], std::string("The file named ") + c.name +
                                         (c.late ? " holds prices dated after 31 December 2027, the last day "
                                                   "Trendmill can store, so nothing was imported from it."
                                                 : " holds prices dated before 1 January 1900, the first day "
                                                   "Trendmill can store, so nothing was imported from it."));
        EXPECT_TRUE(r.stopped);
        EXPECT_EQ(store.slots[0].days, std::vector<DayDate>{march(3)});
        EXPECT_FALSE(store.slots[0].modified);
        EXPECT_EQ(store.keyOfMarket(padCode("CLS")), -1); // the next file was not processed
    }
    // A date that is no date at all is still not recognized.
    prompts = ScriptedPrompts();
    run({write("BAD.csv", "02/30/2028,12\n")});
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_EQ(prompts.errors[0], "The file named BAD.csv is not recognized as a valid price file.");
}

TEST_F(ImportLimits, OneDaySymbolsThatCannotBeCodesArePassedOverAndNamed)
{
    addMarket("XYZ", {march(12)}, {{"^XYZ", {1}}, {"AA", {10}}});
    const std::string text = "Symbol,Date,Close,Volume\r\n"
                             "AA,x,11,1\r\n"
                             "   ,x,5,1\r\n"
                             "\x1b[31mRED,x,6,1\r\n"
                             "B\tC,x,7,1\r\n"
                             ",x,8,1\r\n"
                             "BB,x,12,1\r\n"
                             "B\aL,x,9,1\r\n";
    run({write("XYZ_20080312.csv", text)});
    EXPECT_TRUE(prompts.errors.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "In the file named XYZ_20080312.csv, lines 3, 4, 5, 6 and 8 were passed over: a "
                                   "share code must not be empty or hold a control character.");
    const MarketSlot& s = store.slots[0];
    ASSERT_EQ(s.shareCount(), 3);
    EXPECT_EQ(s.codeAt(2), padCode("BB"));
    EXPECT_EQ(s.series[1], std::vector<float>{11});
    EXPECT_EQ(s.series[2], std::vector<float>{12});
    // The index is the average over the lines taken in.
    EXPECT_EQ(s.series[0], std::vector<float>{(11.0f + 12.0f) / 2.0f});

    // Only refused lines: nothing to import.
    prompts = ScriptedPrompts();
    run({write("XYZ_20080313.csv", " ,x,1,1\n\x7f,x,2,2\n")});
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0], "In the file named XYZ_20080313.csv, lines 1 and 2 were passed over: a share "
                                   "code must not be empty or hold a control character.");
    EXPECT_EQ(prompts.messages[1], "The file named XYZ_20080313.csv holds no prices, so nothing was imported from it.");
}

} // namespace
} // namespace trendmill::test
