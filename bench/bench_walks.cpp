// Walks through the children of one wide element, a walk over every element
// of a records tree (walk_tree), the teardown of a parsed
// tree, removing children during a walk, and a document that keeps adding and
// removing children, reading and removing texts, or setting one value (the
// soaks). Inputs are flat lists read from
// text: <rows> with n children, either all named row (one_<n>) or row and gap
// in turn (two_<n>), each with an id attribute and its number as text. The
// walks visit every row and read both numbers; names are
// <operation>/<input>/<implementation>.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks.h"
#include "InputGenerator.h"
#include "KQ_XMLParser.h"

namespace bench {

namespace {

// Shared by the child walks and the removal walks, so both report times at the same four widths,
// each ten times the one before.
const int kSizes[] = {1000, 10000, 100000, 1000000};

// Each text is built on its first request and then kept for the life of the process. References
// into a std::map stay valid as others are added, so a caller may hold one while further sizes are
// built. FlatText(3, true) gives <rows><row id="0">0</row><gap id="1">1</gap><row
// id="2">2</row></rows>.
const std::string& FlatText(int nChildren, bool bTwoNames) {
    static std::map<std::pair<int, bool>, std::string> texts;
    std::string& text = texts[{nChildren, bTwoNames}];
    // The lookup above inserts an empty string for a new key, and that marks a text not yet built.
    // A finished text is never empty, since even zero children give <rows></rows>.
    if (text.empty()) {
        text = "<rows>";
        for (int i = 0; i < nChildren; ++i) {
            // && binds tighter than ?:, so gap is chosen for odd numbers of the two-name input and
            // row in all other cases.
            const char* name = bTwoNames && i % 2 == 1 ? "gap" : "row";
            const std::string number = std::to_string(i);
            text += std::string("<") + name + " id=\"" + number + "\">" + number + "</" + name + ">";
        }
        text += "</rows>";
    }
    return text;
}

// The inner parentheses matter: without them ?: would take the whole sum as its last operand and
// the number would be missing from "two_".
std::string Input(int nChildren, bool bTwoNames) { return (bTwoNames ? "two_" : "one_") + std::to_string(nChildren); }

// With two names the rows hold the even numbers, so the half is rounded up: 5 children have rows
// 0, 2 and 4, and (5 + 1) / 2 is 3.
int Rows(int nChildren, bool bTwoNames) { return bTwoNames ? (nChildren + 1) / 2 : nChildren; }

// Turns a wrong count into a reported error, so that a walk that stops early, or a tree that was
// not read, cannot pass for a fast one.
void CheckCount(benchmark::State& state, int nFound, int nExpected) {
    if (nFound != nExpected) {
        state.SkipWithError("the walk missed rows");
    }
}

// Reports time per child: the rate counter divides the children by the measured time, and the
// inversion makes that seconds per child. 10 iterations over 1000 children in 0.01 s give a
// million per second, shown as 1 us. Call it after the loop, when the iterations are complete. It
// divides by all children, so in the two-name input the gaps that a walk passes over count too.
void PerChild(benchmark::State& state, int nChildren) {
    state.counters["per_child"] = benchmark::Counter(static_cast<double>(state.iterations()) * nChildren,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The lambdas run after this function has returned, so they capture n and bTwo by value. Each one
// reads its document before the loop, which keeps the reading, and the first building of the text,
// out of the time.
void RegisterChildWalks(int n, bool bTwo) {
    const std::string input = Input(n, bTwo);
    benchmark::RegisterBenchmark(("walk_children/" + input + "/ours").c_str(), [=](benchmark::State& state) {
        KQ::KQ_GXMLParser parser;
        parser.Parser(FlatText(n, bTwo));
        KQ::iXmlElement* root = parser.GetRootElement();
        for (auto _ : state) {
            // FindChildElement takes no starting point: it goes on from a position kept with the
            // element. The position has to go back to the start here, or a later iteration would
            // depend on where the one before it ended.
            root->ResetChildElementPos();
            // Wider than int because the ids and the values are both added: for one_1000000 the
            // sum is 1000000 * 999999 = 999,999,000,000.
            long long sum = 0;
            int nFound = 0;
            while (KQ::iXmlElement* row = root->FindChildElement("row")) {
                sum += row->GetAttributeInt("id") + row->GetElementInt();
                ++nFound;
            }
            // The sum is used nowhere else. Without this the compiler could drop the number reads
            // and the walk would time less work.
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
            // The place in the walk is the row pointer itself, so nothing has to be reset between
            // iterations.
            for (auto* row = root->FirstChildElement("row"); row != nullptr; row = row->NextSiblingElement("row")) {
                // The queries below leave their target alone when they fail, so these zeros keep
                // an unread number from adding an indeterminate value to the sum.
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
        // load_buffer parses a private copy of the text, so the cached string stays intact for the
        // other benchmarks that share it.
        doc.load_buffer(text.data(), text.size());
        const pugi::xml_node root = doc.document_element();
        for (auto _ : state) {
            long long sum = 0;
            int nFound = 0;
            // A node handle that refers to nothing converts to false, which ends the loop after
            // the last row.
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
            // The offspring walk has its own reset call, which plays the same part here as
            // ResetChildElementPos does in the walk above.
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
    // Copied out so that the lambdas hold the number itself and not a reference to the caller's
    // object.
    const std::size_t nBytes = size.nBytes;
    // The limit is 10 * 1048576 = 10485760 bytes. A size of exactly that still gets 20 rounds,
    // since the comparison is strict.
    const int nRounds = nBytes > (std::size_t{10} << 20) ? 5 : 20;
    const std::string name = std::string("teardown/") + size.name;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), [nBytes](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            // Held by pointer so that the destructor runs at the reset below, with the clock on,
            // and not at the end of the scope along with whatever else happens there.
            auto parser = std::make_unique<KQ::KQ_GXMLParser>();
            parser->Parser(RecordsText(nBytes));
            state.ResumeTiming();
            // The one timed step: it destroys the parser together with the tree it read.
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

// A walk that removes every other row (remove_walk) or every row
// (remove_walk_all) by pointer as it finds them.
void RegisterRemovalWalks(int n, bool bAll) {
    // The removal walks use the one-name input, so each of the n children is a row and the count
    // expected below is simply n.
    const std::string input = Input(n, false);
    const std::string op = bAll ? "remove_walk_all/" : "remove_walk/";
    // The row count modulo this picks the rows to remove: modulo 1 is always 0, so all go, while
    // modulo 2 takes rows 0, 2, 4 and so on. For n = 1000 the walk finds 1000 rows either way and
    // removes 1000 or 500.
    const int nEvery = bAll ? 1 : 2;
    benchmark::RegisterBenchmark((op + input + "/ours").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            // The walk uses up its tree, so each iteration reads a new one with the clock stopped.
            state.PauseTiming();
            auto parser = std::make_unique<KQ::KQ_GXMLParser>();
            parser->Parser(FlatText(n, false));
            KQ::iXmlElement* root = parser->GetRootElement();
            state.ResumeTiming();
            int nFound = 0;
            // No reset is needed, as the tree is new. The loop relies on the kept position
            // outliving the removal of the row just returned: if it skipped rows or stopped, the
            // count check would report it.
            while (KQ::iXmlElement* row = root->FindChildElement("row")) {
                // The count before the increment is tested, so the first row is number 0 and is
                // removed in both variants. The increment happens for kept rows as well, which
                // makes nFound the number found, not the number removed.
                if (nFound++ % nEvery == 0) {
                    root->RemoveChildElement(row);
                }
            }
            CheckCount(state, nFound, n);
            // What is left of the tree is freed off the clock. Without the explicit reset the
            // destructor would run at the end of the scope, after timing has resumed.
            state.PauseTiming();
            parser.reset();
            state.ResumeTiming();
        }
        PerChild(state, n);
    });
    benchmark::RegisterBenchmark((op + input + "/tinyxml2").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
            doc->Parse(FlatText(n, false).c_str());
            tinyxml2::XMLElement* root = doc->RootElement();
            state.ResumeTiming();
            int nFound = 0;
            for (auto* row = root->FirstChildElement("row"); row != nullptr;) {
                // The next row has to be fetched first, because DeleteChild frees this one and its
                // sibling link with it.
                auto* next = row->NextSiblingElement("row");
                if (nFound++ % nEvery == 0) {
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
    benchmark::RegisterBenchmark((op + input + "/pugixml").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            auto doc = std::make_unique<pugi::xml_document>();
            const std::string& text = FlatText(n, false);
            doc->load_buffer(text.data(), text.size());
            pugi::xml_node root = doc->document_element();
            state.ResumeTiming();
            int nFound = 0;
            for (pugi::xml_node row = root.child("row"); row;) {
                // Taken before the removal for the same reason as in the tinyxml2 walk: the handle
                // of a removed node must not be used to go on.
                const pugi::xml_node next = row.next_sibling("row");
                if (nFound++ % nEvery == 0) {
                    root.remove_child(row);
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

// The heap of a process in use: bytes the C library has handed out.
double HeapInUse() {
    // Large blocks may be mapped directly from the system and are counted in hblkhd, not in
    // uordblks, so both are needed. The figures cover the whole process, so callers subtract an
    // earlier reading to get the share of one document.
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// A long-lived document that keeps changing: a root with 100 children, and
// nCycles times a child with an attribute and a grandchild added and removed
// again. heap_KiB is the heap the document holds after the cycles.
void RegisterSoak(int nCycles) {
    // One iteration already contains all the cycles, so the benchmarks below are fixed at a single
    // iteration.
    const std::string input = "cycles_" + std::to_string(nCycles);
    benchmark::RegisterBenchmark(("soak/" + input + "/ours").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            // Read before the document exists. The second reading is taken while the document is
            // still alive, so the difference is what it holds: the 100 kept children plus whatever
            // stays behind from removed ones.
            const double nBefore = HeapInUse();
            KQ::KQ_GXMLParser parser;
            KQ::iXmlElement* root = parser.GetCreateRootElement("soak");
            for (int i = 0; i < 100; ++i) {
                root->AddChildElement("kept", i);
            }
            for (int nCycle = 0; nCycle < nCycles; ++nCycle) {
                KQ::iXmlElement* item = root->AddChildElement("item", nCycle);
                item->AddAttribute("id", nCycle);
                // At 34 characters the text does not fit in the inline space of common std::string
                // implementations, so storing it as one takes a heap block that the removal has to
                // give back.
                item->AddChildElement("detail", std::string("a text too long for a short string"));
                // Takes the attribute and the grandchild along with the item, so after each cycle
                // the tree is back to the root and its 100 children.
                root->RemoveChildElement(item);
            }
            state.counters["heap_KiB"] = (HeapInUse() - nBefore) / 1024;
        }
    })->Iterations(1);
    benchmark::RegisterBenchmark(("soak/" + input + "/tinyxml2").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            const double nBefore = HeapInUse();
            tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
            tinyxml2::XMLElement* root = doc.NewElement("soak");
            doc.InsertEndChild(root);
            for (int i = 0; i < 100; ++i) {
                // NewElement makes a node that belongs to the document but has no place in the
                // tree yet. InsertEndChild returns it as a plain node, hence ToElement before the
                // text can be set.
                root->InsertEndChild(doc.NewElement("kept"))->ToElement()->SetText(i);
            }
            for (int nCycle = 0; nCycle < nCycles; ++nCycle) {
                tinyxml2::XMLElement* item = root->InsertEndChild(doc.NewElement("item"))->ToElement();
                item->SetText(nCycle);
                item->SetAttribute("id", nCycle);
                item->InsertEndChild(doc.NewElement("detail"))
                    ->ToElement()
                    ->SetText("a text too long for a short string");
                root->DeleteChild(item);
            }
            state.counters["heap_KiB"] = (HeapInUse() - nBefore) / 1024;
        }
    })->Iterations(1);
    benchmark::RegisterBenchmark(("soak/" + input + "/pugixml").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) {
            const double nBefore = HeapInUse();
            pugi::xml_document doc;
            pugi::xml_node root = doc.append_child("soak");
            for (int i = 0; i < 100; ++i) {
                root.append_child("kept").text() = i;
            }
            for (int nCycle = 0; nCycle < nCycles; ++nCycle) {
                pugi::xml_node item = root.append_child("item");
                item.text() = nCycle;
                item.append_attribute("id") = nCycle;
                item.append_child("detail").text() = "a text too long for a short string";
                root.remove_child(item);
            }
            state.counters["heap_KiB"] = (HeapInUse() - nBefore) / 1024;
        }
    })->Iterations(1);
}

// A text of about 100 KB whose names and values come in many lengths.
const std::string& SoakText() {
    // Built once, on the first call, by a lambda that is called on the spot. Later calls return
    // the same string, so the rounds add no text of their own to the heap.
    static const std::string text = [] {
        std::string strXml = "<doc a='first &amp; only' b='" + std::string(300, 'b') + "'>the text of the document";
        // The size is tested before an item is added, so the text ends a little above 100000
        // bytes.
        for (int i = 0; strXml.size() < 100000; ++i) {
            // The three remainders run out of step, so names, notes and texts combine differently
            // from item to item. Item 100 has a note of 100 % 70 = 30 characters, a text of 700 %
            // 600 = 100 and the leaf name leaf-1. The escaped brackets give the parsers entities
            // to decode.
            const std::string leaf = "leaf-" + std::to_string(i % 9);
            strXml += "<item id='" + std::to_string(i) + "' note='" +
                      std::string(static_cast<std::size_t>(i % 70), 'n') + "'>" +
                      std::string(static_cast<std::size_t>(i * 7 % 600), 'v') + "<" + leaf + ">&lt;" +
                      std::to_string(i) + "&gt;</" + leaf + "></item>";
        }
        return strXml + "</doc>";
    }();
    return text;
}

// The value of round n, 0 to 999 bytes long, made before any heap is read so
// that no temporary text of the host's lies in the C library's caches.
const std::string& Value(int nRound) {
    static const std::vector<std::string> values = [] {
        std::vector<std::string> made;
        for (std::size_t n = 0; n < 1000; ++n) {
            // Entry n has length n, so an index into the vector is also the length of the value.
            made.emplace_back(n, 'v');
        }
        return made;
    }();
    // 7919 shares no factor with 1000, so any 1000 rounds in a row use each length once, in
    // scattered order: rounds 1, 2 and 3 give 919, 838 and 757 bytes. The cast comes before the
    // multiplication because round 1000000 gives 7,919,000,000, too much for a 32-bit int.
    return values[static_cast<std::size_t>(nRound) * 7919 % values.size()];
}

// The heap a long-lived document holds after ten rounds (heap_10_KiB), a
// thousand (heap_1000_KiB, by when every length of value has been set) and
// all of them (heap_KiB), as the rounds either read the text above and
// remove all that was read, or set one value to texts of changing lengths.
template <class Round>
void RegisterSoakRounds(const std::string& name, int nRounds, Round round) {
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        // These two calls build the cached texts now. If they were first built inside a round,
        // their heap would be counted as the document's.
        Value(0);
        SoakText();
        for (auto _ : state) {
            const double nBefore = HeapInUse();
            // Round supplies Make, which returns an owning pointer to the starting document, and
            // Run, which does one round on it. The same document goes through all rounds, so
            // anything it fails to give back adds up.
            auto document = round.Make();
            double nAfterTen = 0;
            double nAfterThousand = 0;
            // Counts from 1, so that inside the loop, after Run, nRound is the number of rounds
            // completed. nRounds has to be at least 1000, or the reading for a thousand would stay
            // 0 and its counter would come out negative.
            for (int nRound = 1; nRound <= nRounds; ++nRound) {
                round.Run(*document, nRound);
                if (nRound == 10) {
                    nAfterTen = HeapInUse();
                } else if (nRound == 1000) {
                    nAfterThousand = HeapInUse();
                }
            }
            state.counters["heap_10_KiB"] = (nAfterTen - nBefore) / 1024;
            state.counters["heap_1000_KiB"] = (nAfterThousand - nBefore) / 1024;
            // Read while the document is still alive, since it is destroyed at the end of this
            // iteration. Compared with the two earlier counters it shows whether the heap levels
            // off or keeps growing.
            state.counters["heap_KiB"] = (HeapInUse() - nBefore) / 1024;
        }
    })->Iterations(1);
}

// The parser object lives on from round to round. Its content is taken out with removal calls on
// the root, where the two structs below empty the whole document with one call.
struct OursReadRound {
    static std::unique_ptr<KQ::KQ_GXMLParser> Make() { return std::make_unique<KQ::KQ_GXMLParser>(); }
    void Run(KQ::KQ_GXMLParser& parser, int) const {
        parser.Parser(SoakText());
        KQ::iXmlElement* root = parser.GetRootElement();
        root->RemoveChildElement("item");
        root->RemoveAttribute("a");
        root->RemoveAttribute("b");
    }
};

struct Tinyxml2ReadRound {
    static std::unique_ptr<tinyxml2::XMLDocument> Make() {
        return std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    }
    void Run(tinyxml2::XMLDocument& doc, int) const {
        doc.Parse(SoakText().c_str());
        // Empties the document at the end of the round, so the heap readings between rounds see
        // what it keeps when empty and not the tree just read.
        doc.Clear();
    }
};

struct PugixmlReadRound {
    static std::unique_ptr<pugi::xml_document> Make() { return std::make_unique<pugi::xml_document>(); }
    void Run(pugi::xml_document& doc, int) const {
        doc.load_buffer(SoakText().data(), SoakText().size());
        doc.reset();
    }
};

struct OursSetRound {
    // The tree with its one value element is made once. The rounds then change nothing but the
    // text of that element.
    std::unique_ptr<KQ::KQ_GXMLParser> Make() const {
        auto parser = std::make_unique<KQ::KQ_GXMLParser>();
        parser->GetCreateRootElement("soak")->AddChildElement("value");
        return parser;
    }
    void Run(KQ::KQ_GXMLParser& parser, int nRound) const {
        KQ::iXmlElement* root = parser.GetRootElement();
        // Each round searches for the same child again. Without the reset the search would go on
        // from where the last round left it, past the only child, and the result is used below
        // without a null check.
        root->ResetChildElementPos();
        root->FindChildElement("value")->SetElementValue(Value(nRound));
    }
};

struct Tinyxml2SetRound {
    std::unique_ptr<tinyxml2::XMLDocument> Make() const {
        auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
        // InsertEndChild returns the node it inserted, so the second call puts value inside soak
        // and not beside it.
        doc->InsertEndChild(doc->NewElement("soak"))->InsertEndChild(doc->NewElement("value"));
        return doc;
    }
    void Run(tinyxml2::XMLDocument& doc, int nRound) const {
        doc.RootElement()->FirstChildElement("value")->SetText(Value(nRound).c_str());
    }
};

struct PugixmlSetRound {
    std::unique_ptr<pugi::xml_document> Make() const {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->append_child("soak").append_child("value");
        return doc;
    }
    void Run(pugi::xml_document& doc, int nRound) const {
        doc.child("soak").child("value").text() = Value(nRound).c_str();
    }
};

// The reading rounds take in about 1 GB of text per library. The million setting rounds use each
// of the 1000 lengths 1000 times.
void RegisterTextSoaks() {
    RegisterSoakRounds("soak/read_100KB_10000/ours", 10000, OursReadRound());
    RegisterSoakRounds("soak/read_100KB_10000/tinyxml2", 10000, Tinyxml2ReadRound());
    RegisterSoakRounds("soak/read_100KB_10000/pugixml", 10000, PugixmlReadRound());
    RegisterSoakRounds("soak/set_value_1000000/ours", 1000000, OursSetRound());
    RegisterSoakRounds("soak/set_value_1000000/tinyxml2", 1000000, Tinyxml2SetRound());
    RegisterSoakRounds("soak/set_value_1000000/pugixml", 1000000, PugixmlSetRound());
}

// A walk over every element of a records tree in document order, by first
// child and next sibling, climbing back through the parents: what a host
// that does not know the names does.
void RegisterTreeWalks(const RecordsSize& size) {
    const std::size_t nBytes = size.nBytes;
    const std::string name = std::string("walk_tree/") + size.name;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), [nBytes](benchmark::State& state) {
        KQ::KQ_GXMLParser parser;
        parser.Parser(RecordsText(nBytes));
        KQ::iXmlElement* root = parser.GetRootElement();
        // Declared outside the loop so that the count of the last iteration is still there for the
        // counter. It is set to 0 at the start of each iteration, so it does not add up over them.
        long long nElements = 0;
        for (auto _ : state) {
            nElements = 0;
            KQ::iXmlElement* p = root;
            while (p != nullptr) {
                ++nElements;
                // Children come before siblings, which gives document order. For
                // <a><b><c/></b><d/></a> the walk counts a, b and c, climbs from c to b, moves on
                // to d, then climbs past a and ends with 4.
                if (KQ::iXmlElement* child = parser.GetFirstChildElement(p)) {
                    p = child;
                    continue;
                }
                KQ::iXmlElement* next = nullptr;
                // Climbs until some ancestor has a next sibling. p is tested first because the
                // climb sets it to null above the root; next is null by then, so the outer loop
                // ends as well.
                while (p != nullptr && (next = parser.GetNextSiblingElement(p)) == nullptr) {
                    p = parser.GetParentElement(p);
                }
                p = next;
            }
            benchmark::DoNotOptimize(nElements);
        }
        state.counters["elements"] = static_cast<double>(nElements);
    });
    benchmark::RegisterBenchmark((name + "/tinyxml2").c_str(), [nBytes](benchmark::State& state) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        doc.Parse(RecordsText(nBytes).c_str());
        const tinyxml2::XMLElement* root = doc.RootElement();
        long long nElements = 0;
        for (auto _ : state) {
            nElements = 0;
            const tinyxml2::XMLElement* p = root;
            while (p != nullptr) {
                ++nElements;
                if (const tinyxml2::XMLElement* child = p->FirstChildElement()) {
                    p = child;
                    continue;
                }
                const tinyxml2::XMLElement* next = nullptr;
                while (p != nullptr && (next = p->NextSiblingElement()) == nullptr) {
                    // Stops at the root instead of stepping up to its parent, which is the
                    // document and not an element.
                    p = p != root ? p->Parent()->ToElement() : nullptr;
                }
                p = next;
            }
            benchmark::DoNotOptimize(nElements);
        }
        state.counters["elements"] = static_cast<double>(nElements);
    });
    // pugixml's children include the text nodes, which the walk passes over.
    benchmark::RegisterBenchmark((name + "/pugixml").c_str(), [nBytes](benchmark::State& state) {
        pugi::xml_document doc;
        const std::string& text = RecordsText(nBytes);
        doc.load_buffer(text.data(), text.size());
        const pugi::xml_node root = doc.document_element();
        // Gives the first element at or after the node, or an empty handle when there is none. An
        // empty handle passed in comes straight back, so the results of first_child and
        // next_sibling can go in unchecked.
        const auto element = [](pugi::xml_node node) {
            while (node && node.type() != pugi::node_element) {
                node = node.next_sibling();
            }
            return node;
        };
        long long nElements = 0;
        for (auto _ : state) {
            nElements = 0;
            pugi::xml_node p = root;
            while (p) {
                ++nElements;
                if (const pugi::xml_node child = element(p.first_child())) {
                    p = child;
                    continue;
                }
                pugi::xml_node next;
                while (p && !(next = element(p.next_sibling()))) {
                    // The root's parent is the document node, which is not an empty handle, so the
                    // climb is cut off at the root explicitly.
                    p = p != root ? p.parent() : pugi::xml_node();
                }
                p = next;
            }
            benchmark::DoNotOptimize(nElements);
        }
        state.counters["elements"] = static_cast<double>(nElements);
    });
}

}  // namespace

// Registers the benchmarks without running them: no text is built and no document read until the
// library calls the lambdas.
void RegisterWalkBenchmarks() {
    for (const RecordsSize& size : kRecordSizes) {
        RegisterTreeWalks(size);
    }
    for (int n : kSizes) {
        for (bool bTwo : {false, true}) {
            RegisterChildWalks(n, bTwo);
        }
    }
    for (const RecordsSize& size : kRecordSizes) {
        RegisterTeardown(size);
    }
    for (int n : kSizes) {
        for (bool bAll : {false, true}) {
            RegisterRemovalWalks(n, bAll);
        }
    }
    // The same soak at two lengths a thousand times apart: a document that gives back what it
    // removes shows about the same heap_KiB for both.
    for (int nCycles : {1000, 1000000}) {
        RegisterSoak(nCycles);
    }
    RegisterTextSoaks();
}

}  // namespace bench
