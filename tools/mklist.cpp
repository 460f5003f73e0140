// Builds a markets list file (length + zlib stream) from its text.
// The text file may use LF line ends; the list always has CR LF.
#include "store/MarketsList.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: mklist TEXT-FILE LIST-FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "mklist: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::string text, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        text += line + "\r\n";
    }
    if (!trendmill::parseMarketsList(text)) {
        std::cerr << "mklist: " << argv[1] << " is not a valid markets list\n";
        return 1;
    }
    auto bytes = trendmill::compressMarketsList(text);
    if (!bytes) {
        std::cerr << "mklist: the markets list is longer than 65535 bytes\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    if (!out) {
        std::cerr << "mklist: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
