// Walks through the children of one wide element, the teardown of a parsed
// tree, and removing children during a walk. Inputs are flat lists read from
// text: <rows> with n children, either all named row (one_<n>) or row and gap
// in turn (two_<n>), each with an id attribute and its number as text. The
// walks visit every row and read both numbers; names are
// <operation>/<input>/<implementation>.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>

#include "Benchmarks.h"
#include "InputGenerator.h"
#include "KQ_XMLParser.h"

namespace bench {

namespace {

// Used for the child and offspring walks; the removal walks have their own, shorter list in
// RegisterWalkBenchmarks.
const int kSizes[] = {1000, 10000, 100000, 1000000};

// Builds each text on first use and keeps it for the rest of the process, so the benchmarks of one
// input share it. The returned reference stays valid while other texts are added, because std::map
// does not move its elements. Three children with two names give row 0, gap 1 and row 2. Callers
// ask for the text before their timed loop or while the timer is paused, so building it is not
// measured.
const std::string& FlatText(int nChildren, bool bTwoNames) {
    static std::map<std::pair<int, bool>, std::string> texts;
    std::string& text = texts[{nChildren, bTwoNames}];
    if (text.empty()) {
        text = "<rows>";
        for (int i = 0; i < nChildren; ++i) {
            const char* name = bTwoNames && i % 2 == 1 ? "gap" : "row";
            const std::string number = std::to_string(i);
            text += std::string("<") + name + " id=\"" + number + "\">" + number + "</" + name + ">";
        }
        text += "</rows>";
    }
    return text;
}

std::string Input(int nChildren, bool bTwoNames) { return (bTwoNames ? "two_" : "one_") + std::to_string(nChildren); }

// Rows sit at the even positions when the names alternate, so an odd count has one row more than
// gaps: 3 children give (3 + 1) / 2 = 2 rows.
int Rows(int nChildren, bool bTwoNames) { return bTwoNames ? (nChildren + 1) / 2 : nChildren; }

// Guards the timings: a walk that stops early or skips rows would look fast, so a wrong count
// marks the benchmark as failed.
void CheckCount(benchmark::State& state, int nFound, int nExpected) {
    if (nFound != nExpected) {
        state.SkipWithError("the walk missed rows");
    }
}

void PerChild(benchmark::State& state, int nChildren) {
    // kIsRate divides the children by the elapsed time and kInvert turns the result over into
    // seconds per child: 10 iterations over 1,000 children in 1 ms give 100 ns. Call it after the
    // loop, when iterations() holds the full count. The gaps count as children too, although the
    // walk does not return them.
    state.counters["per_child"] = benchmark::Counter(static_cast<double>(state.iterations()) * nChildren,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RegisterChildWalks(int n, bool bTwo) {
    const std::string input = Input(n, bTwo);
    // The body runs long after this function has returned, so it captures n and bTwo by value.
    benchmark::RegisterBenchmark(("walk_children/" + input + "/ours").c_str(), [=](benchmark::State& state) {
        KQ::KQ_GXMLParser parser;
        parser.Parser(FlatText(n, bTwo));
        KQ::iXmlElement* root = parser.GetRootElement();
        for (auto _ : state) {
            // The element itself remembers how far FindChildElement has got, so each iteration has
            // to rewind it before walking again.
            root->ResetChildElementPos();
            long long sum = 0;
            int nFound = 0;
            while (KQ::iXmlElement* row = root->FindChildElement("row")) {
                sum += row->GetAttributeInt("id") + row->GetElementInt();
                ++nFound;
            }
            benchmark::DoNotOptimize(sum);
            CheckCount(state, nFound, Rows(n, bTwo));
        }
        PerChild(state, n);
    });
    benchmark::RegisterBenchmark(("walk_children/" + input + "/tinyxml2").c_str(), [=](benchmark::State& state) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        doc.Parse(FlatText(n, bTwo).c_str());
        const tinyxml2::XMLElement* root = doc.RootElement();
        for (auto _ : state) {
            long long sum = 0;
            int nFound = 0;
            for (auto* row = root->FirstChildElement("row"); row != nullptr; row = row->NextSiblingElement("row")) {
                // The Query calls leave their output unchanged when they fail, so the zeros keep a
                // failed read from adding an indeterminate value to the sum.
                int id = 0;
                int value = 0;
                row->QueryIntAttribute("id", &id);
                row->QueryIntText(&value);
                sum += id + value;
                ++nFound;
            }
            benchmark::DoNotOptimize(sum);
            CheckCount(state, nFound, Rows(n, bTwo));
        }
        PerChild(state, n);
    });
    benchmark::RegisterBenchmark(("walk_children/" + input + "/pugixml").c_str(), [=](benchmark::State& state) {
        pugi::xml_document doc;
        const std::string& text = FlatText(n, bTwo);
        // load_buffer parses a copy of its own, so the cached text stays intact for the benchmarks
        // that use it later.
        doc.load_buffer(text.data(), text.size());
        const pugi::xml_node root = doc.document_element();
        for (auto _ : state) {
            long long sum = 0;
            int nFound = 0;
            for (pugi::xml_node row = root.child("row"); row; row = row.next_sibling("row")) {
                sum += row.attribute("id").as_int() + row.text().as_int();
                ++nFound;
            }
            benchmark::DoNotOptimize(sum);
            CheckCount(state, nFound, Rows(n, bTwo));
        }
        PerChild(state, n);
    });
    // Every row is a direct child, so the offspring walk finds them all in
    // its first pass over the root's children.
    benchmark::RegisterBenchmark(("walk_offspring/" + input + "/ours").c_str(), [=](benchmark::State& state) {
        KQ::KQ_GXMLParser parser;
        parser.Parser(FlatText(n, bTwo));
        KQ::iXmlElement* root = parser.GetRootElement();
        for (auto _ : state) {
            // The offspring walk has a reset of its own, separate from the one for the child walk.
            root->ResetOffspringElementPos();
            long long sum = 0;
            int nFound = 0;
            while (KQ::iXmlElement* row = root->FindOffspringElement("row")) {
                sum += row->GetAttributeInt("id") + row->GetElementInt();
                ++nFound;
            }
            benchmark::DoNotOptimize(sum);
            CheckCount(state, nFound, Rows(n, bTwo));
        }
        PerChild(state, n);
    });
}

// Destroying a parsed records tree; reading it is left out of the time. A
// fixed count of rounds, since each needs a fresh tree: fewer for the
// largest, whose reading takes most of the time.
void RegisterTeardown(const RecordsSize& size) {
    const std::size_t nBytes = size.nBytes;
    // The comparison is strict, so a text of exactly 10 MiB (10,485,760 bytes) still gets 20
    // rounds and only larger ones get 5.
    const int nRounds = nBytes > (std::size_t{10} << 20) ? 5 : 20;
    const std::string name = std::string("teardown/") + size.name;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), [nBytes](benchmark::State& state) {
        for (auto _ : state) {
            // The timer is already running when an iteration begins. Pausing it here keeps
            // fetching the text and building the tree out of the result, and leaves only the reset
            // below to be timed.
            state.PauseTiming();
            auto parser = std::make_unique<KQ::KQ_GXMLParser>();
            parser->Parser(RecordsText(nBytes));
            state.ResumeTiming();
            // The parser is held by a unique_ptr so that its destruction happens at this
            // statement, inside the timed part, and not at the end of the scope.
            parser.reset();
        }
    })->Iterations(nRounds);
    benchmark::RegisterBenchmark((name + "/tinyxml2").c_str(), [nBytes](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
            doc->Parse(RecordsText(nBytes).c_str());
            state.ResumeTiming();
            doc.reset();
        }
    })->Iterations(nRounds);
    benchmark::RegisterBenchmark((name + "/pugixml").c_str(), [nBytes](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto doc = std::make_unique<pugi::xml_document>();
            const std::string& text = RecordsText(nBytes);
            doc->load_buffer(text.data(), text.size());
            state.ResumeTiming();
            doc.reset();
        }
    })->Iterations(nRounds);
}

// A walk that removes every other row by pointer as it finds them.
void RegisterRemovalWalks(int n) {
    const std::string input = Input(n, false);
    benchmark::RegisterBenchmark(("remove_walk/" + input + "/ours").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            // The walk takes half of the rows out of the tree, so each iteration needs a freshly
            // parsed one, built while the timer is paused. The new tree is also why no reset of
            // the child position comes before the walk.
            state.PauseTiming();
            auto parser = std::make_unique<KQ::KQ_GXMLParser>();
            parser->Parser(FlatText(n, false));
            KQ::iXmlElement* root = parser->GetRootElement();
            state.ResumeTiming();
            int nFound = 0;
            while (KQ::iXmlElement* row = root->FindChildElement("row")) {
                // The postfix increment counts every row found, removed or not, so the total must
                // still be n. Of 5 rows, those numbered 0, 2 and 4 are removed, and 1 and 3 stay.
                if (nFound++ % 2 == 0) {
                    // Removes the row that the walk has just returned and then goes on without a
                    // reset, so the position kept in root has to survive the removal. CheckCount
                    // reports a walk that loses its place.
                    root->RemoveChildElement(row);
                }
            }
            CheckCount(state, nFound, n);
            // Destroying what is left of the tree is not part of the walk. The timer must run
            // again before the next iteration, which starts by pausing it.
            state.PauseTiming();
            parser.reset();
            state.ResumeTiming();
        }
        PerChild(state, n);
    });
    benchmark::RegisterBenchmark(("remove_walk/" + input + "/tinyxml2").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
            doc->Parse(FlatText(n, false).c_str());
            tinyxml2::XMLElement* root = doc->RootElement();
            state.ResumeTiming();
            int nFound = 0;
            for (auto* row = root->FirstChildElement("row"); row != nullptr;) {
                // Fetched before the removal, because DeleteChild frees the row and its sibling
                // link could not be read afterwards.
                auto* next = row->NextSiblingElement("row");
                if (nFound++ % 2 == 0) {
                    root->DeleteChild(row);
                }
                row = next;
            }
            CheckCount(state, nFound, n);
            state.PauseTiming();
            doc.reset();
            state.ResumeTiming();
        }
        PerChild(state, n);
    });
}

}  // namespace

void RegisterWalkBenchmarks() {
    for (int n : kSizes) {
        // Each size is walked in both shapes, which shows what stepping over children of another
        // name costs.
        for (bool bTwo : {false, true}) {
            RegisterChildWalks(n, bTwo);
        }
    }
    for (const RecordsSize& size : kRecordSizes) {
        RegisterTeardown(size);
    }
    // Removal during a walk costs time in n², so its sizes stop at 100,000.
    for (int n : {1000, 3000, 10000, 30000, 100000}) {
        RegisterRemovalWalks(n);
    }
}

}  // namespace bench
