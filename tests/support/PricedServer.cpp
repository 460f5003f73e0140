/*
 * Starts the price server program on a port the system picks, learns that port from its output,
 * and reads its request log back from a temporary folder. Two helpers prepare the markets list
 * that such a server or a client reads.
 */
#include "support/PricedServer.h"

#include "common/Text.h"
#include "store/MarketsList.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trendmill::test {

PricedServer::PricedServer(const std::filesystem::path& master, const std::vector<std::string>& extraArgs)
{
    // Port 0 lets the system choose a free port, so several servers can run at once.
    std::vector<std::string> args{"--master", master.string(), "--port",
                                  "0",        "--log",         (m_dir / "requests.log").string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    m_process = std::make_unique<StartedProgram>(TRENDMILL_PRICED, args);
    // The constructor blocks here, because the port is known only once the server has printed its
    // address.
    const std::optional<std::string> line = m_process->waitForLine(" on http://");
    if (!line)
        throw std::runtime_error("trendmill-priced did not start");
    m_port = std::stoi(line->substr(line->rfind(':') + 1));
}

std::vector<std::string> PricedServer::log() const
{
    std::ifstream in(m_dir / "requests.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> PricedServer::targets() const
{
    std::vector<std::string> out;
    for (const std::string& line : log()) {
        const std::vector<std::string> fields = split(line, '\t');
        // Lines without exactly four tab-separated fields are skipped.
        if (fields.size() == 4)
            out.push_back(fields[1]);
    }
    return out;
}

std::string shippedMarketsListText(const std::string& hostPort)
{
    std::ifstream in(std::string(TRENDMILL_SOURCE_DIR) + "/data/indices.txt", std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read data/indices.txt");
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // Dropping an existing CR first gives the same text whether the source has LF or CR LF
        // line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text += line + "\r\n";
    }
    return replaceAll(text, "127.0.0.1:8431", hostPort);
}

void writeMarketsListFile(const std::filesystem::path& file, const std::string& text)
{
    std::optional<std::vector<uint8_t>> bytes = compressMarketsList(text);
    if (!bytes)
        throw std::runtime_error("markets list text too long");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
}

} // namespace trendmill::test
