// Real XML files: every file listed, the paths separated by zero bytes, in
// the file that $KQ_BENCH_XML_FILES names (scripts/bench.sh lists the XML
// files of the machine with scripts/xml_files.sh), read from memory by each library in turn, one after another in
// one process. Benchmark names are parse/real_files/<implementation>; the
// rows are left out when the variable is not set.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "KQ_XMLParser.h"

namespace bench {

namespace {

struct RealFiles {
    std::vector<std::string> texts;
    std::size_t nBytes = 0;
};

const RealFiles& Files(const std::string& strList) {
    static RealFiles files;
    if (files.texts.empty()) {
        std::ifstream list(strList);
        for (std::string strPath; std::getline(list, strPath, '\0');) {
            std::ifstream file(strPath, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (file.good() || file.eof()) {
                files.nBytes += text.size();
                files.texts.push_back(std::move(text));
            }
        }
    }
    return files;
}

template <class Read>
void ReadAll(benchmark::State& state, const std::string& strList, Read read) {
    const RealFiles& files = Files(strList);
    for (auto _ : state) {
        std::size_t nRead = 0;
        for (const std::string& text : files.texts) {
            nRead += read(text) ? 1 : 0;
        }
        benchmark::DoNotOptimize(nRead);
        state.counters["files_read"] = static_cast<double>(nRead);
    }
    state.counters["files"] = static_cast<double>(files.texts.size());
    state.counters["text_MiB"] = static_cast<double>(files.nBytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.nBytes));
}

}  // namespace

void RegisterRealFileBenchmarks() {
    const char* pList = std::getenv("KQ_BENCH_XML_FILES");
    if (pList == nullptr || *pList == '\0') {
        return;
    }
    const std::string strList = pList;
    benchmark::RegisterBenchmark("parse/real_files/ours", [strList](benchmark::State& state) {
        ReadAll(state, strList, [](const std::string& text) {
            KQ::KQ_GXMLParser parser;
            return parser.Parser(text) == 1;
        });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("parse/real_files/tinyxml2", [strList](benchmark::State& state) {
        ReadAll(state, strList, [](const std::string& text) {
            tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
            return doc.Parse(text.c_str()) == tinyxml2::XML_SUCCESS;
        });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("parse/real_files/pugixml", [strList](benchmark::State& state) {
        ReadAll(state, strList, [](const std::string& text) {
            pugi::xml_document doc;
            return static_cast<bool>(doc.load_buffer(text.data(), text.size()));
        });
    })->Unit(benchmark::kMillisecond);
}

}  // namespace bench
