// Finding elements by location path in the records document of 10 MB, against
// pugixml's XPath with the same path: the first match (FindElementByPath,
// select_node) and all of them (FindElementsByPath, select_nodes). Each call
// reads its path anew on both sides. Names are
// path_<first|all>_<path>/records_10MB/<implementation>.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "InputGenerator.h"
#include "KQ_XMLParser.h"

namespace bench {

namespace {

constexpr std::size_t kBytes = std::size_t{10} << 20;

struct PathRow {
    const char* name;
    std::string path;
};

// A record in the middle of the document, found by an attribute anywhere,
// by an attribute on a path of child steps and by a child's value; and the
// details of one level in ten, a match every 20 records.
std::vector<PathRow> Paths() {
    const Catalog& catalog = RecordsModel(kBytes);
    const Section& middle = catalog.sections[catalog.sections.size() / 2];
    const Record* pRecord = &middle.records.front();
    for (const Record& record : middle.records) {
        if (!record.empty) {
            pRecord = &record;
            break;
        }
    }
    const std::string id = std::to_string(pRecord->id);
    return {
        {"sku", "//record[@id='" + id + "']"},
        {"children_sku", "/catalog/section/record[@label='Item " + id + "']"},
        {"child_value", "//record[quantity='" + std::to_string(pRecord->quantity) + "']"},
        {"many", "//details[@level='3']"},
    };
}

// The number of matches pugixml finds, for the rows of ours to agree with.
std::size_t PugixmlCount(const std::string& path) {
    pugi::xml_document doc;
    doc.load_buffer(RecordsText(kBytes).data(), RecordsText(kBytes).size());
    return doc.select_nodes(path.c_str()).size();
}

void CheckFound(benchmark::State& state, std::size_t nFound, const std::string& path) {
    if (nFound != PugixmlCount(path)) {
        state.SkipWithError("ours and pugixml disagree on the matches");
    }
}

}  // namespace

void RegisterPathBenchmarks() {
    for (const PathRow& row : Paths()) {
        const std::string path = row.path;
        const std::string first = std::string("path_first_") + row.name + "/records_10MB/";
        const std::string all = std::string("path_all_") + row.name + "/records_10MB/";
        benchmark::RegisterBenchmark((first + "ours").c_str(), [path](benchmark::State& state) {
            KQ::KQ_GXMLParser parser;
            parser.Parser(RecordsText(kBytes));
            CheckFound(state, parser.FindElementByPath(path) != nullptr ? 1 : 0, "(" + path + ")[1]");
            for (auto _ : state) {
                benchmark::DoNotOptimize(parser.FindElementByPath(path));
            }
        });
        benchmark::RegisterBenchmark((first + "pugixml").c_str(), [path](benchmark::State& state) {
            pugi::xml_document doc;
            doc.load_buffer(RecordsText(kBytes).data(), RecordsText(kBytes).size());
            for (auto _ : state) {
                benchmark::DoNotOptimize(doc.select_node(path.c_str()).node());
            }
        });
        benchmark::RegisterBenchmark((all + "ours").c_str(), [path](benchmark::State& state) {
            KQ::KQ_GXMLParser parser;
            parser.Parser(RecordsText(kBytes));
            std::vector<KQ::iXmlElement*> found;
            CheckFound(state, static_cast<std::size_t>(parser.FindElementsByPath(path, found)), path);
            for (auto _ : state) {
                benchmark::DoNotOptimize(parser.FindElementsByPath(path, found));
            }
        });
        benchmark::RegisterBenchmark((all + "pugixml").c_str(), [path](benchmark::State& state) {
            pugi::xml_document doc;
            doc.load_buffer(RecordsText(kBytes).data(), RecordsText(kBytes).size());
            for (auto _ : state) {
                benchmark::DoNotOptimize(doc.select_nodes(path.c_str()).size());
            }
        });
    }
}

}  // namespace bench
