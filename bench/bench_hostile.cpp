// Inputs built to be expensive: texts that make tinyxml2 do more than a
// constant amount of work per byte, texts it refuses late, attribute names
// that defeat a hash table in the printer, and many reads merged into one
// root. Benchmark names are hostile_parse/<input>/ours,
// hostile_print/<input>/ours and merge/<input>/ours; report.py sets their
// cost per MiB against the records documents of the same size.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Benchmarks.h"
#include "KQ_XMLParser.h"

namespace bench {

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct Size {
    const char* name;
    std::size_t nBytes;
};
const Size kSizes[] = {{"1MB", 1 * kMiB}, {"10MB", 10 * kMiB}};

// Repeats piece(i) for i = 0, 1, … inside prefix and suffix until the text
// reaches nBytes.
std::string Fill(std::size_t nBytes, const std::string& prefix, const std::function<std::string(std::size_t)>& piece,
                 const std::string& suffix) {
    std::string text = prefix;
    text.reserve(nBytes + suffix.size() + 256);
    for (std::size_t i = 0; text.size() < nBytes; ++i) {
        text += piece(i);
    }
    return text + suffix;
}

std::string Attributes(std::size_t nFirst, std::size_t nCount, const std::string& prefix) {
    std::string text;
    for (std::size_t i = nFirst; i < nFirst + nCount; ++i) {
        text += " " + prefix + std::to_string(i) + "=\"1\"";
    }
    return text;
}

std::string Repeat(const std::string& piece, std::size_t nTimes) {
    std::string text;
    text.reserve(piece.size() * nTimes);
    for (std::size_t i = 0; i < nTimes; ++i) {
        text += piece;
    }
    return text;
}

// piece repeated until the text reaches nBytes, then suffix.
std::string Repeated(std::size_t nBytes, const std::string& piece, const std::string& suffix) {
    return Fill(
        nBytes, "", [&piece](std::size_t) { return piece; }, suffix);
}

struct ParseFamily {
    const char* name;
    int nExpected;  // Parser's result
    std::function<std::string(std::size_t)> make;
};

const std::string kPrefix64(64, 'p');

const ParseFamily kParseFamilies[] = {
    // tinyxml2 9 compares each attribute name with all earlier ones of its
    // tag; the reader sorts the names of a tag with many.
    {"attributes_one_element", 1,
     [](std::size_t n) {
         return Fill(
             n, "<r", [](std::size_t i) { return Attributes(i, 1, "a"); }, "/>");
     }},
    {"attributes_32_per_element", 1,
     [](std::size_t n) {
         return Fill(
             n, "<doc>", [](std::size_t) { return "<e" + Attributes(0, 32, "a") + "/>"; }, "</doc>");
     }},
    {"attributes_500_per_element", 1,
     [](std::size_t n) {
         return Fill(
             n, "<doc>", [](std::size_t) { return "<e" + Attributes(0, 500, "a") + "/>"; }, "</doc>");
     }},
    {"attributes_500_long_names_per_element", 1,
     [](std::size_t n) {
         return Fill(
             n, "<doc>", [](std::size_t) { return "<e" + Attributes(0, 500, kPrefix64) + "/>"; }, "</doc>");
     }},
    {"attributes_1000_per_element", 1,
     [](std::size_t n) {
         return Fill(
             n, "<doc>", [](std::size_t) { return "<e" + Attributes(0, 1000, "a") + "/>"; }, "</doc>");
     }},
    {"attributes_10000_per_element", 1,
     [](std::size_t n) {
         return Fill(
             n, "<doc>", [](std::size_t) { return "<e" + Attributes(0, 10000, "a") + "/>"; }, "</doc>");
     }},
    {"attributes_100000_per_element", 1,
     [](std::size_t n) {
         return Fill(
             n, "<doc>", [](std::size_t) { return "<e" + Attributes(0, 100000, "a") + "/>"; }, "</doc>");
     }},
    {"end_tag_attributes", 1,
     [](std::size_t n) {
         return Fill(
             n, "<r></r", [](std::size_t i) { return Attributes(i, 1, "a"); }, ">");
     }},
    // tinyxml2 9 searches the rest of the value for ';' at each "&#", and
    // walks back over the digits in front of it; the reader finds both once
    // per ';'.
    {"references_one_text", 1,
     [](std::size_t n) {
         return Fill(
             n, "<r>", [](std::size_t) { return "&#1"; }, "</r>");
     }},
    {"references_10000_per_text", 1,
     [](std::size_t n) {
         const std::string element = "<t>" + Repeat("&#1", 10000) + "</t>";
         return Fill(
             n, "<doc>", [&element](std::size_t) { return element; }, "</doc>");
     }},
    {"references_one_attribute", 1,
     [](std::size_t n) {
         return Fill(
             n, "<r a=\"", [](std::size_t) { return "&#x"; }, "\"/>");
     }},
    {"references_before_long_digits", 1,
     [](std::size_t n) {
         const std::string references = Repeat("&#", n / 4);
         return Fill(
             n, "<r>" + references + "a", [](std::size_t) { return "1"; }, ";</r>");
     }},
    // A document type declaration whose internal subset spans the text.
    {"declaration_subset", 1,
     [](std::size_t n) {
         return Fill(
             n, "<!DOCTYPE r [", [](std::size_t) { return "<!ENTITY e \"<t>\"><!-- ] --><?p ]?>"; }, "]><r/>");
     }},
    // Document type declarations in front of the element, each starting
    // inside what the grammar read for the one before: the search for the
    // end of a subset, a literal, a comment or an instruction finds none,
    // or finds it at the end of the text, for every one of them. The first
    // six have no name and end at once; the last two read a subset, the
    // last with every comment ending at the same "-->", followed by a
    // subset of a twentieth of the text that ends badly.
    {"doctype_subset_gt", 1, [](std::size_t n) { return Repeated(n, "<!DOCTYPE [>", "<r/>"); }},
    {"doctype_no_space_subset_gt", 1, [](std::size_t n) { return Repeated(n, "<!DOCTYPE[>", "<r/>"); }},
    {"doctype_subset_apostrophe", 1, [](std::size_t n) { return Repeated(n, "<!DOCTYPE ['>", "<r/>"); }},
    {"doctype_subset_quote", 1, [](std::size_t n) { return Repeated(n, "<!DOCTYPE [\">", "<r/>"); }},
    {"doctype_subset_comment", 1, [](std::size_t n) { return Repeated(n, "<!DOCTYPE [<!-->", "<r/>"); }},
    {"doctype_subset_instruction", 1, [](std::size_t n) { return Repeated(n, "<!DOCTYPE [<?>", "<r/>"); }},
    {"doctype_unclosed_comment", 1, [](std::size_t n) { return Repeated(n, "<!DOCTYPE r [<!-- >", "<r/>"); }},
    {"doctype_comments_to_the_end", 1,
     [](std::size_t n) { return Repeated(n, "<!DOCTYPE r [<!-- > ", "-->" + Repeat(" %e;", n / 80) + "@<r/>"); }},
    // The most elements a byte of text can make.
    {"empty_elements", 1,
     [](std::size_t n) {
         return Fill(
             n, "<r>", [](std::size_t) { return "<a/>"; }, "</r>");
     }},
    // Linear in tinyxml2, listed to show that they stay so.
    {"entities", 1,
     [](std::size_t n) {
         return Fill(
             n, "<r>", [](std::size_t) { return "&amp;&lt;&unknown;&&#65;"; }, "</r>");
     }},
    {"unterminated_comment", 0,
     [](std::size_t n) {
         return Fill(
             n, "<r><!--", [](std::size_t) { return "- -> "; }, "");
     }},
    {"unterminated_value", 0,
     [](std::size_t n) {
         return Fill(
             n, "<r a=\"", [](std::size_t) { return "<>&'"; }, "");
     }},
    {"byte_order_mark_and_whitespace", 0,
     [](std::size_t n) {
         return Fill(
             n, "\xEF\xBB\xBF", [](std::size_t) { return " \t\r\n"; }, "");
     }},
    {"nesting_past_the_limit", 0,
     [](std::size_t n) {
         return Fill(
             n, "", [](std::size_t) { return "<a>"; }, "");
     }},
};

const std::string& ParseText(const ParseFamily& family, std::size_t nBytes) {
    static std::map<std::pair<std::string, std::size_t>, std::string> cache;
    std::string& text = cache[{family.name, nBytes}];
    if (text.empty()) {
        text = family.make(nBytes);
    }
    return text;
}

void RegisterParseFamilies() {
    for (const ParseFamily& family : kParseFamilies) {
        for (const Size& size : kSizes) {
            const std::string name = std::string("hostile_parse/") + family.name + "_" + size.name + "/ours";
            benchmark::RegisterBenchmark(name.c_str(), [&family, size](benchmark::State& state) {
                const std::string& text = ParseText(family, size.nBytes);
                // Teardown is left out, as in the records rows this is
                // compared with.
                for (auto _ : state) {
                    auto parser = std::make_unique<KQ::KQ_GXMLParser>();
                    if (parser->Parser(text) != family.nExpected) {
                        state.SkipWithError("unexpected result of Parser");
                    }
                    state.PauseTiming();
                    parser.reset();
                    state.ResumeTiming();
                }
                state.counters["text_MiB"] = static_cast<double>(text.size()) / kMiB;
            })->Unit(benchmark::kMillisecond);
        }
    }
}

// Names whose std::hash falls into one bucket of a table reserved for them,
// as the printer's duplicate check used to build one: found by trying
// candidates, so kept to a count that is found in about a second.
std::vector<std::string> CollidingNames(std::size_t nNames) {
    std::unordered_map<std::string_view, std::size_t> table;
    table.reserve(nNames);
    const std::size_t nBuckets = table.bucket_count();
    std::vector<std::string> names;
    for (std::size_t i = 0; names.size() < nNames; ++i) {
        std::string candidate = "c" + std::to_string(i);
        if (std::hash<std::string_view>()(candidate) % nBuckets == 0) {
            names.push_back(std::move(candidate));
        }
    }
    return names;
}

std::vector<std::string> PlainNames(std::size_t nNames, const std::string& prefix) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < nNames; ++i) {
        names.push_back(prefix + std::to_string(i));
    }
    return names;
}

// Names of about nBytes of attributes ` <name>="1"`.
std::vector<std::string> NamesFilling(std::size_t nBytes, const std::string& prefix) {
    std::vector<std::string> names;
    for (std::size_t nText = 0; nText < nBytes; nText += names.back().size() + 5) {
        names.push_back(prefix + std::to_string(names.size()));
    }
    return names;
}

void RegisterPrint(const std::string& input, std::function<std::vector<std::string>()> names) {
    benchmark::RegisterBenchmark(("hostile_print/" + input + "/ours").c_str(), [names](benchmark::State& state) {
        KQ::KQ_GXMLParser parser;
        KQ::iXmlElement* root = parser.GetCreateRootElement("r");
        for (const std::string& name : names()) {
            root->AddAttribute(name, 1);
        }
        std::string text;
        for (auto _ : state) {
            parser.GetXml(text);
            benchmark::DoNotOptimize(text.data());
        }
        state.counters["text_MiB"] = static_cast<double>(text.size()) / kMiB;
    })->Unit(benchmark::kMillisecond);
}

void RegisterPrintFamilies() {
    RegisterPrint("colliding_names_8192", [] { return CollidingNames(8192); });
    RegisterPrint("plain_names_8192", [] { return PlainNames(8192, "c"); });
    for (const Size& size : kSizes) {
        const std::size_t nBytes = size.nBytes;
        RegisterPrint(std::string("plain_names_") + size.name, [nBytes] { return NamesFilling(nBytes, "a"); });
        RegisterPrint(std::string("long_shared_prefix_") + size.name,
                      [nBytes] { return NamesFilling(nBytes, kPrefix64); });
    }
}

// k reads of one small document into one facade, against k fresh facades.
void RegisterMerges() {
    static const std::string kSmall = "<r a=\"1\"><x/></r>";
    for (int nReads : {10000, 20000, 40000}) {
        const std::string input = "k_" + std::to_string(nReads);
        benchmark::RegisterBenchmark(("merge/" + input + "/ours").c_str(), [nReads](benchmark::State& state) {
            for (auto _ : state) {
                KQ::KQ_GXMLParser parser;
                for (int i = 0; i < nReads; ++i) {
                    parser.Parser(kSmall);
                }
            }
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("merge_fresh/" + input + "/ours").c_str(), [nReads](benchmark::State& state) {
            for (auto _ : state) {
                for (int i = 0; i < nReads; ++i) {
                    KQ::KQ_GXMLParser parser;
                    parser.Parser(kSmall);
                }
            }
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

void RegisterHostileBenchmarks() {
    RegisterParseFamilies();
    RegisterPrintFamilies();
    RegisterMerges();
}

}  // namespace bench
