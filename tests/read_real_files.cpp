// Reads the XML files named on standard input (separated by zero bytes) with
// the reader, by Parser and by LoadFromFile, and with the reference
// (read_reference.h), and prints each file read differently with what
// differs, then the counts. Exits 1 when any file was read differently.
// With --sniff, only the files whose content starts like XML are read: after
// whitespace and a byte-order mark, "<?xml", "<!DOCTYPE" or "<!--".
// Run by scripts/read_real_files.sh.
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "read_reference.h"

namespace {

bool StartsLikeXml(const std::string& text) {
    std::size_t p = 0;
    while (p < text.size() && read_reference::IsSpace(text[p])) {
        ++p;
    }
    if (text.compare(p, 3, "\xEF\xBB\xBF") == 0) {
        p += 3;
    }
    for (const char* pStart : {"<?xml", "<!DOCTYPE", "<!--"}) {
        if (text.compare(p, std::string(pStart).size(), pStart) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bSniff = argc > 1 && std::string(argv[1]) == "--sniff";
    long nFiles = 0;
    long nUnreadable = 0;
    unsigned long long nBytes = 0;
    long nOursAccepted = 0;
    long nReferenceAccepted = 0;
    long nDifferent = 0;
    std::string strPath;
    while (std::getline(std::cin, strPath, '\0')) {
        std::ifstream in(strPath, std::ios::binary);
        if (!in.is_open()) {
            ++nUnreadable;
            continue;
        }
        if (bSniff) {
            std::string strHead(256, '\0');
            in.read(&strHead[0], static_cast<std::streamsize>(strHead.size()));
            strHead.resize(static_cast<std::size_t>(in.gcount()));
            if (!StartsLikeXml(strHead)) {
                continue;
            }
            in.clear();
            in.seekg(0);
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++nFiles;
        nBytes += text.size();
        KQ::KQ_GXMLParser parser;
        nOursAccepted += parser.Parser(text);
        bool bAccepted = false;
        const std::string strDifference = read_reference::ReadDifference(text, strPath, bAccepted);
        nReferenceAccepted += bAccepted ? 1 : 0;
        if (!strDifference.empty()) {
            ++nDifferent;
            std::cout << "DIFFERENT " << strPath << ": " << strDifference.substr(0, 2000) << "\n";
        }
    }
    std::cout << "files " << nFiles << ", bytes " << nBytes << ", unreadable " << nUnreadable << "\n"
              << "reader: " << nOursAccepted << " accepted, " << nFiles - nOursAccepted << " refused\n"
              << "reference: " << nReferenceAccepted << " accepted, " << nFiles - nReferenceAccepted << " refused\n"
              << "read differently: " << nDifferent << "\n";
    return nDifferent == 0 ? 0 : 1;
}
