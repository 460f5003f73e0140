#include "importexport/CsvScan.h"

#include "common/ThreadSpare.h"

#include <algorithm>

namespace trendmill {

namespace {

// Bytes asked of the source at a time.
constexpr size_t kPiece = 128 * 1024;
// Room after the bytes: a block of 64 is always read whole.
constexpr size_t kSlack = 64;

} // namespace

long CsvTextSource::read(char* dst, size_t n)
{
    const size_t k = std::min(n, m_text.size() - m_pos);
    if (k > 0)
        std::memcpy(dst, m_text.data() + m_pos, k);
    m_pos += k;
    return long(k);
}

bool CsvFileSource::open(const std::filesystem::path& file)
{
    m_path = file;
    return m_file.open(file) == FileReadStatus::Ok;
}

size_t CsvLine::commaFar(size_t k) const
{
    size_t at = text.find(',');
    for (size_t i = 0; i < k && at != npos; ++i)
        at = text.find(',', at + 1);
    return at;
}

CsvScanner::CsvScanner(CsvSource& source, bool findCapitalC) : m_source(source), m_findC(findCapitalC)
{
    // Enough for a whole piece after the longest unfinished line; a smaller
    // file needs no more than its own size.
    const uint64_t hint = source.sizeHint();
    const size_t piece = hint > 0 && hint < kPiece ? size_t(hint) + kSlack : kPiece;
    // Room after it for a line feed after the last line; the buffer of the
    // last scanner of this thread when it is large enough.
    size_t size = 0;
    m_buffer = takeSpare<char>(piece + kMaxCsvLine + 6 * kSlack, size);
    m_capacity = size - 2 * kSlack;
}

CsvScanner::~CsvScanner()
{
    keepSpare(m_buffer, m_capacity + 2 * kSlack);
}

void CsvScanner::refill()
{
    // The unfinished line moves to the front of the buffer.
    if (m_lineStart > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_lineStart, m_filled - m_lineStart);
        m_offset += m_lineStart;
        m_filled -= m_lineStart;
        if (m_nulBlock != SIZE_MAX)
            m_nulBlock -= m_lineStart;
        m_lineStart = 0;
    }
    char* const at = m_buffer.get() + m_filled;
    const long n = m_source.read(at, m_capacity - m_filled);
    if (n <= 0) {
        m_ended = true;
        m_failed = n < 0;
        // The last line without its line feed is a line all the same.
        if (!m_failed && m_filled > m_lineStart && m_buffer[m_filled - 1] != '\n')
            m_buffer[m_filled++] = '\n';
    } else {
        m_filled += size_t(n);
    }
    // The bytes after the last are read with it in blocks of 64, and never used.
    std::memset(m_buffer.get() + m_filled, 0, kSlack);
    if (m_atStart && (m_filled >= 3 || m_ended)) {
        m_atStart = false;
        if (m_filled >= 3 && std::memcmp(m_buffer.get(), "\xEF\xBB\xBF", 3) == 0)
            m_lineStart = m_blocksFrom = 3;
    }
    if (n > 0 && m_nulBlock == SIZE_MAX) {
        if (const void* nul = std::memchr(at, 0, size_t(n))) {
            // The block of 64 bytes that holds it.
            const size_t pos = size_t(static_cast<const char*>(nul) - m_buffer.get());
            m_nulBlock = pos - size_t((m_offset + pos - m_blocksFrom) % 64);
        }
    }
}

} // namespace trendmill
