// What a host that reads small documents, or one text in a process of its
// own, sees:
//  - small/<size>/<implementation>: 100,000 small documents, each read into
//    a new document, one element looked up, the document deleted;
//  - first_read/records_10MB/<implementation>: the first read in a fresh
//    process, its page faults counted (faults);
//  - fresh_heap/records_10MB/<implementation>: reads one after another, each
//    tree deleted before the next, in a fresh process with glibc's default
//    heap settings, where a library that gives its pages back faults them in
//    again. The other rows read in the benchmark's own process, whose heap
//    earlier rows have warmed.
// A fresh process is this program run again with --kq-fresh-child; it
// prints the time of a read in nanoseconds and the page faults it took.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "InputGenerator.h"
#include "KQ_XMLParser.h"

namespace bench {

namespace {

constexpr int kSmallDocuments = 100000;
constexpr int kFreshReads = 10;

// Small documents of a host's settings: 183 bytes, and one of about 1 KB
// with more of the same entries; a few variants, so that the reads do not
// all see one text.
std::vector<std::string> SmallDocuments(int nEntries) {
    std::vector<std::string> texts;
    for (int nVariant = 0; nVariant < 8; ++nVariant) {
        std::string text = "<?xml version=\"1.0\"?>\n<settings version=\"" + std::to_string(nVariant + 1) + "\">\n";
        for (int i = 0; i < nEntries; ++i) {
            text += "  <entry key=\"k" + std::to_string(i) + "\" type=\"int\">" +
                    std::to_string(1000 + i * 7 + nVariant) + "</entry>\n";
        }
        text += "  <owner>host &amp; service accts</owner>\n</settings>\n";
        texts.push_back(std::move(text));
    }
    return texts;
}

struct SmallSize {
    const char* name;
    int nEntries;
};
constexpr SmallSize kSmallSizes[] = {{"doc_183B", 2}, {"doc_1KB", 21}};

template <class Read>
void ReadSmall(benchmark::State& state, int nEntries, Read read) {
    const std::vector<std::string> texts = SmallDocuments(nEntries);
    std::size_t nBytes = 0;
    for (auto _ : state) {
        std::size_t nFound = 0;
        for (int i = 0; i < kSmallDocuments; ++i) {
            nFound += read(texts[static_cast<std::size_t>(i) % texts.size()]) ? 1 : 0;
        }
        if (nFound != kSmallDocuments) {
            state.SkipWithError("a small document was not read");
        }
    }
    for (int i = 0; i < kSmallDocuments; ++i) {
        nBytes += texts[static_cast<std::size_t>(i) % texts.size()].size();
    }
    state.counters["bytes_each"] = static_cast<double>(texts[0].size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nBytes));
}

bool SmallOurs(const std::string& text) {
    auto parser = std::make_unique<KQ::KQ_GXMLParser>();
    return parser->Parser(text) == 1 && parser->GetRootElement()->FindChildElement("owner") != nullptr;
}

bool SmallTinyxml2(const std::string& text) {
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    return doc->Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS &&
           doc->RootElement()->FirstChildElement("owner") != nullptr;
}

bool SmallPugixml(const std::string& text) {
    auto doc = std::make_unique<pugi::xml_document>();
    return doc->load_string(text.c_str()) && doc->document_element().child("owner");
}

long MinorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One read of text by implementation, its teardown untimed; nanoseconds.
double TimedRead(const std::string& strImplementation, const std::string& text) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    double ns = 0;
    if (strImplementation == "ours") {
        auto parser = std::make_unique<KQ::KQ_GXMLParser>();
        parser->Parser(text);
        ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    } else if (strImplementation == "tinyxml2") {
        auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
        doc->Parse(text.c_str(), text.size());
        ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    } else {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(text.data(), text.size());
        ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    return ns;
}

// The run of this program again, for one fresh process; false when it could
// not be run or said nothing.
bool RunFresh(const std::string& strWhat, const std::string& strImplementation, double& ns, double& nFaults) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return false;
    }
    path[n] = '\0';
    const std::string command = std::string("'") + path + "' --kq-fresh-child " + strWhat + " " + strImplementation;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    const bool bRead = std::fscanf(pipe, "%lf %lf", &ns, &nFaults) == 2;
    return ::pclose(pipe) == 0 && bRead;
}

void RegisterFresh(const std::string& strWhat) {
    for (const char* implementation : {"ours", "tinyxml2", "pugixml"}) {
        const std::string strImplementation = implementation;
        benchmark::RegisterBenchmark((strWhat + "/records_10MB/" + strImplementation).c_str(),
                                     [strWhat, strImplementation](benchmark::State& state) {
                                         double nFaults = 0;
                                         for (auto _ : state) {
                                             double ns = 0;
                                             if (!RunFresh(strWhat, strImplementation, ns, nFaults)) {
                                                 state.SkipWithError("the fresh process failed");
                                                 return;
                                             }
                                             state.SetIterationTime(ns / 1e9);
                                         }
                                         state.counters["faults"] = nFaults;
                                     })
            ->UseManualTime()
            ->Iterations(1);
    }
}

}  // namespace

int RunFreshChild(const std::string& strWhat, const std::string& strImplementation) {
    const std::string& text = RecordsText(kRecordSizes[1].nBytes);
    if (strWhat == "first_read") {
        const long nFaults = MinorFaults();
        const double ns = TimedRead(strImplementation, text);
        std::printf("%.0f %ld\n", ns, MinorFaults() - nFaults);
        return 0;
    }
    // The first read is left out: the others show the steady state.
    TimedRead(strImplementation, text);
    const long nFaults = MinorFaults();
    double ns = 0;
    for (int i = 0; i < kFreshReads; ++i) {
        ns += TimedRead(strImplementation, text);
    }
    std::printf("%.0f %ld\n", ns / kFreshReads, (MinorFaults() - nFaults) / kFreshReads);
    return 0;
}

void RegisterFreshBenchmarks() {
    for (const SmallSize& size : kSmallSizes) {
        const int nEntries = size.nEntries;
        const std::string input = size.name;
        benchmark::RegisterBenchmark(("small/" + input + "/ours").c_str(), [nEntries](benchmark::State& state) {
            ReadSmall(state, nEntries, SmallOurs);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("small/" + input + "/tinyxml2").c_str(), [nEntries](benchmark::State& state) {
            ReadSmall(state, nEntries, SmallTinyxml2);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("small/" + input + "/pugixml").c_str(), [nEntries](benchmark::State& state) {
            ReadSmall(state, nEntries, SmallPugixml);
        })->Unit(benchmark::kMillisecond);
    }
    RegisterFresh("first_read");
    RegisterFresh("fresh_heap");
}

}  // namespace bench
