// Whole documents: reading, printing, loading and saving, walking and building
// by hand, and the memory of a parsed tree. Every operation is timed for ours,
// raw tinyxml2 and pugixml on the same input; benchmark names are
// <operation>/<input>/<implementation>.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks.h"
#include "InputGenerator.h"
#include "KQ_XMLParser.h"

namespace bench {

namespace {

// Divisor for the MiB counters. The byte counts are cast to double before they are divided, so
// fractions of a MiB survive.
constexpr std::size_t kMiB = 1024 * 1024;
// Seconds of measured time asked for per benchmark, below the library's default of half a second.
// The library raises the iteration count until this is reached, so a body may be entered several
// times and its setup code must stand being repeated.
constexpr double kDocumentMinTime = 0.1;

// Load, save, walk and build are measured on the middle size only.
const RecordsSize kMiddle = kRecordSizes[1];

using TextSource = std::function<const std::string&()>;

// The result of Parser is dropped here: 1 means read and 0 refused, as RegisterDeep and
// parse_refused rely on. A caller that must know asks the returned parser for its error code, as
// parse_utf16 does.
std::unique_ptr<KQ::KQ_GXMLParser> ParseOurs(const std::string& text) {
    auto parser = std::make_unique<KQ::KQ_GXMLParser>();
    parser->Parser(text);
    return parser;
}

// The first argument turns entity processing on. PRESERVE_WHITESPACE keeps the white space inside
// text as it stands instead of collapsing it. The other tinyxml2 documents here are made with the
// same two settings; keep them alike, or parse, load and build no longer measure the same work.
std::unique_ptr<tinyxml2::XMLDocument> ParseTinyxml2(const std::string& text) {
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    doc->Parse(text.c_str());
    return doc;
}

// load_buffer copies the text into the document, so the caller's string stays untouched and can be
// parsed again in the next pass. It detects the encoding itself, which is why parse_utf16 can use
// this function unchanged.
std::unique_ptr<pugi::xml_document> ParsePugixml(const std::string& text) {
    auto doc = std::make_unique<pugi::xml_document>();
    doc->load_buffer(text.data(), text.size());
    return doc;
}

// Collects what pugixml prints. The library hands its output over in pieces, so write has to
// append; assigning would keep just the last piece.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

std::string PrintPugixml(const pugi::xml_document& doc) {
    StringWriter writer;
    // Four spaces and no declaration, as tinyxml2's printer does by default. The save benchmark
    // for pugixml passes the same arguments to save_file, so print and save produce the same
    // layout.
    doc.save(writer, "    ", pugi::format_default | pugi::format_no_declaration);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // printed document would be copied inside the timed loop.
    return std::move(writer.text);
}

// A scratch file per input, removed when the benchmark ends.
class ScratchFiles {
public:
    ~ScratchFiles() {
        for (const auto& path : m_paths) {
            // The error_code overload doesn't throw for a file system error, which matters in a
            // destructor. A path can be listed twice, because a benchmark body that is entered
            // again calls Make with the same name; removing it the second time finds nothing and
            // does no harm.
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }
    // Writes the text to a file in the temporary directory and returns its path. The process id
    // keeps two runs at the same time apart: process 1234 gets
    // kq_bench_1234_records_10MB_load_ours.xml. A repeated name overwrites the file, so names must
    // differ between benchmarks that need different contents.
    std::string Make(const std::string& name, const std::string& text) {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("kq_bench_" + std::to_string(::getpid()) + "_" + name + ".xml"))
                .string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller opens the path. Binary mode keeps the bytes equal to those the parse
        // benchmarks read from memory.
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        m_paths.push_back(path);
        return path;
    }

private:
    std::vector<std::string> m_paths;
};
// Has static storage, so the files stay until the program exits normally and can be reused by
// later entries into the same benchmark body.
ScratchFiles g_scratch;

// Times only what the body does; the objects it returns are destroyed with the
// clock stopped, since teardown is not part of reading.
template <class Make>
void TimeWithoutTeardown(benchmark::State& state, Make make) {
    // Make returns a smart pointer, which get and reset below depend on. Anything else that the
    // callable creates and destroys before it returns is inside the timed part.
    for (auto _ : state) {
        auto made = make();
        benchmark::DoNotOptimize(made.get());
        state.PauseTiming();
        // The reset has to happen between the pause and the resume. Left to the end of the scope,
        // the object would be destroyed after the clock had started again.
        made.reset();
        state.ResumeTiming();
    }
}

void SetBytes(benchmark::State& state, const std::string& text) {
    // Total bytes over all passes, from which the library derives bytes per second. Call it after
    // the timing loop, when the iteration count is final.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The lambdas take source by value because they run after this function has returned and its
// parameters are gone. Calling source inside the body delays making the text until the benchmark
// runs, and doing so before the loop keeps that cost out of the timing.
void RegisterParse(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("parse/" + input + "/ours").c_str(), [source](benchmark::State& state) {
        const std::string& text = source();
        TimeWithoutTeardown(state, [&] { return ParseOurs(text); });
        SetBytes(state, text);
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("parse/" + input + "/tinyxml2").c_str(), [source](benchmark::State& state) {
        const std::string& text = source();
        TimeWithoutTeardown(state, [&] { return ParseTinyxml2(text); });
        SetBytes(state, text);
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("parse/" + input + "/pugixml").c_str(), [source](benchmark::State& state) {
        const std::string& text = source();
        TimeWithoutTeardown(state, [&] { return ParsePugixml(text); });
        SetBytes(state, text);
    })->MinTime(kDocumentMinTime);
    // A text of the same size refused at its very end: the only case in
    // which the reader counts lines, to say where the fault is.
    benchmark::RegisterBenchmark(("parse_refused/" + input + "/ours").c_str(), [source](benchmark::State& state) {
        // A copy, since the string behind source is shared with other benchmarks and must not
        // change. It is ten bytes longer than the input of parse/<input>/ours.
        const std::string text = source() + "<unclosed>";
        for (auto _ : state) {
            // Made inside the loop and destroyed there with the clock running, so unlike
            // parse/<input>/ours this time includes the teardown of the parser.
            KQ::KQ_GXMLParser parser;
            // The line is asked for only after Parser has returned 0. A result other than 0, or a
            // line of 0, marks the benchmark as failed, so a time for a text that was accepted
            // isn't reported as a refusal.
            if (parser.Parser(text) != 0 || parser.GetErrorLine() == 0) {
                state.SkipWithError("the text was not refused with a position");
            }
        }
        SetBytes(state, text);
    })->MinTime(kDocumentMinTime);
}

// Parser, then the line of every section, record and record child asked
// for: what positions cost a host that uses them, against parse/<input>/ours,
// where none is asked for.
void RegisterParsePositions(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("parse_positions/" + input + "/ours").c_str(), [source](benchmark::State& state) {
        const std::string& text = source();
        std::size_t nAsked = 0;
        TimeWithoutTeardown(state, [&] {
            auto parser = ParseOurs(text);
            long long nLines = 0;
            KQ::iXmlElement* root = parser->GetRootElement();
            // Repeated calls with one name step through the matching children and end with null.
            // The parser is new in each pass, so the search starts at the first section without a
            // reset, which WalkOurs does need.
            while (KQ::iXmlElement* section = root->FindChildElement("section")) {
                nLines += parser->GetElementLine(section);
                while (KQ::iXmlElement* record = section->FindChildElement("record")) {
                    nLines += parser->GetElementLine(record);
                    for (const char* child : {"quantity", "weight", "stock", "title", "details"}) {
                        nLines += parser->GetElementLine(record->FindChildElement(child));
                    }
                    // One question for the record and five for its children. The question for the
                    // section isn't counted.
                    nAsked += 6;
                }
            }
            // Keeps the sum alive, so the compiler can't drop the line queries whose results are
            // used for nothing else.
            benchmark::DoNotOptimize(nLines);
            return parser;
        });
        // nAsked grows over all passes, so dividing by the iterations gives the questions of one
        // pass.
        state.counters["asked"] = static_cast<double>(nAsked) / static_cast<double>(state.iterations());
        SetBytes(state, text);
    })->MinTime(kDocumentMinTime);
}

// The text in UTF-16 LE behind its byte-order mark.
std::string Utf16Of(const std::string& text) {
    // The mark tells the reader that the low byte comes first, which is the order in which put
    // writes each unit.
    std::string wide = "\xFF\xFE";
    // Two bytes per input byte is the most that can be needed: ASCII doubles, two-byte sequences
    // keep their size, three bytes become two and four stay four. The string therefore doesn't
    // grow again in the loop.
    wide.reserve(2 * text.size() + 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length of the sequence. The text must be well-formed
        // UTF-8, since the bytes that follow are taken without a check.
        const std::size_t nLength = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 this gives 3, and the loop below makes 3 << 6 | 0x29 = 0xE9,
        // written as E9 00.
        std::uint32_t nCode = nLength == 1 ? c : c & (0x7F >> nLength);
        for (std::size_t k = 1; k < nLength; ++k) {
            nCode = nCode << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += nLength;
        const auto put = [&wide](std::uint32_t nUnit) {
            wide += static_cast<char>(nUnit & 0xFF);
            wide += static_cast<char>(nUnit >> 8);
        };
        // Code points above the 16-bit range become a surrogate pair, high half first. For U+1F600
        // the offset is 0xF600: its upper bits 0x3D give D83D and its lower ten bits 0x200 give
        // DE00.
        if (nCode >= 0x10000) {
            put(0xD800 + ((nCode - 0x10000) >> 10));
            put(0xDC00 + ((nCode - 0x10000) & 0x3FF));
        } else {
            put(nCode);
        }
    }
    return wide;
}

// Parser of the text as UTF-16, against parse/<input>/ours of the same text
// as UTF-8; pugixml converts it as it loads the buffer.
void RegisterParseUtf16(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("parse_utf16/" + input + "/ours").c_str(), [source](benchmark::State& state) {
        // Converted before the timing starts, so the loop measures just the reading. This string
        // belongs to the body and is made again whenever the library enters it.
        const std::string text = Utf16Of(source());
        TimeWithoutTeardown(state, [&] {
            auto parser = ParseOurs(text);
            // ParseOurs doesn't report a refusal, and a refused text could pass for a very fast
            // read. The check is therefore made here, inside the timed part, where its cost is
            // tiny beside the parse.
            if (parser->GetErrorCode() != KQ::XmlError::None) {
                state.SkipWithError("the UTF-16 text was refused");
            }
            return parser;
        });
        // Counts the UTF-16 bytes, about twice those of parse/<input>/ours for mostly ASCII text.
        // Compare the times of the two benchmarks rather than their byte rates.
        SetBytes(state, text);
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("parse_utf16/" + input + "/pugixml").c_str(), [source](benchmark::State& state) {
        const std::string text = Utf16Of(source());
        TimeWithoutTeardown(state, [&] { return ParsePugixml(text); });
        SetBytes(state, text);
    })->MinTime(kDocumentMinTime);
}

void RegisterPrint(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("print/" + input + "/ours").c_str(), [source](benchmark::State& state) {
        auto parser = ParseOurs(source());
        // Declared outside the loop, so every pass prints into the same string. Its size after the
        // last pass also serves as the byte count, which is the size of the output, not of the
        // source text.
        std::string out;
        for (auto _ : state) {
            parser->GetXml(out);
            benchmark::DoNotOptimize(out.data());
        }
        SetBytes(state, out);
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("print/" + input + "/tinyxml2").c_str(), [source](benchmark::State& state) {
        auto doc = ParseTinyxml2(source());
        std::size_t nSize = 0;
        for (auto _ : state) {
            // XMLPrinter adds to its buffer with each visit, so every pass needs a fresh one; a
            // shared printer would hold one more copy of the document after each pass.
            tinyxml2::XMLPrinter printer;
            doc->Accept(&printer);
            benchmark::DoNotOptimize(printer.CStr());
            // CStrSize includes the terminating null, so this count is one byte above the length
            // of the printed text. The printer is gone after the loop, hence the copy into nSize.
            nSize = static_cast<std::size_t>(printer.CStrSize());
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * nSize));
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("print/" + input + "/pugixml").c_str(), [source](benchmark::State& state) {
        auto doc = ParsePugixml(source());
        std::string out;
        for (auto _ : state) {
            out = PrintPugixml(*doc);
            benchmark::DoNotOptimize(out.data());
        }
        SetBytes(state, out);
    })->MinTime(kDocumentMinTime);
}

// Each benchmark has a file of its own, told apart by operation and implementation in the name.
// The load files are written just before they are read, so the reads will normally be served from
// the system's page cache and show little of the disk.
void RegisterFiles(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("load/" + input + "/ours").c_str(), [input, source](benchmark::State& state) {
        const std::string path = g_scratch.Make(input + "_load_ours", source());
        TimeWithoutTeardown(state, [&] {
            auto parser = std::make_unique<KQ::KQ_GXMLParser>();
            if (parser->LoadFromFile(path) != 1) {
                state.SkipWithError("LoadFromFile failed");
            }
            return parser;
        });
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("load/" + input + "/tinyxml2").c_str(), [input, source](benchmark::State& state) {
        const std::string path = g_scratch.Make(input + "_load_tinyxml2", source());
        TimeWithoutTeardown(state, [&] {
            auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
            doc->LoadFile(path.c_str());
            return doc;
        });
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("load/" + input + "/pugixml").c_str(), [input, source](benchmark::State& state) {
        const std::string path = g_scratch.Make(input + "_load_pugixml", source());
        TimeWithoutTeardown(state, [&] {
            auto doc = std::make_unique<pugi::xml_document>();
            doc->load_file(path.c_str());
            return doc;
        });
    })->MinTime(kDocumentMinTime);

    benchmark::RegisterBenchmark(("save/" + input + "/ours").c_str(), [input, source](benchmark::State& state) {
        auto parser = ParseOurs(source());
        // The empty file is made so that g_scratch knows the path and removes it at the end. Each
        // pass then saves to this same path.
        const std::string path = g_scratch.Make(input + "_save_ours", "");
        for (auto _ : state) {
            if (parser->SaveToFile(path) != 1) {
                state.SkipWithError("SaveToFile failed");
            }
        }
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("save/" + input + "/tinyxml2").c_str(), [input, source](benchmark::State& state) {
        auto doc = ParseTinyxml2(source());
        const std::string path = g_scratch.Make(input + "_save_tinyxml2", "");
        for (auto _ : state) {
            doc->SaveFile(path.c_str());
        }
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("save/" + input + "/pugixml").c_str(), [input, source](benchmark::State& state) {
        auto doc = ParsePugixml(source());
        const std::string path = g_scratch.Make(input + "_save_pugixml", "");
        for (auto _ : state) {
            doc->save_file(path.c_str(), "    ", pugi::format_default | pugi::format_no_declaration);
        }
    })->MinTime(kDocumentMinTime);
}

// Every record's id, count and price attributes and its quantity and weight
// values, summed so that nothing can be skipped.
double WalkOurs(KQ::iXmlElement* root) {
    double sum = 0;
    // The root outlives this call and is walked again in the next iteration, so its search
    // position is put back first. Otherwise a later walk could start where an earlier one stopped
    // and time less work.
    root->ResetChildElementPos();
    while (KQ::iXmlElement* section = root->FindChildElement("section")) {
        while (KQ::iXmlElement* record = section->FindChildElement("record")) {
            sum += record->GetAttributeInt("id") + record->GetAttributeDWORD("count") +
                   record->GetAttributeDouble("price") + record->GetChildElementInt("quantity") +
                   record->GetChildElementDouble("weight");
        }
    }
    return sum;
}

double WalkTinyxml2(const tinyxml2::XMLElement* root) {
    double sum = 0;
    for (auto* section = root->FirstChildElement("section"); section != nullptr;
         section = section->NextSiblingElement("section")) {
        for (auto* record = section->FirstChildElement("record"); record != nullptr;
             record = record->NextSiblingElement("record")) {
            // The Query calls leave their target alone when an attribute or a value is missing.
            // Starting from zero inside the loop makes an empty record add nothing for quantity
            // and weight, instead of the values of the record before.
            int id = 0;
            unsigned count = 0;
            double price = 0;
            int quantity = 0;
            double weight = 0;
            record->QueryIntAttribute("id", &id);
            record->QueryUnsignedAttribute("count", &count);
            record->QueryDoubleAttribute("price", &price);
            if (auto* e = record->FirstChildElement("quantity")) {
                e->QueryIntText(&quantity);
            }
            if (auto* e = record->FirstChildElement("weight")) {
                e->QueryDoubleText(&weight);
            }
            sum += id + count + price + quantity + weight;
        }
    }
    return sum;
}

// The node is a small handle, cheap to pass by value. A missing child or attribute yields an empty
// handle whose as_ functions return zero, so no checks are needed for empty records.
double WalkPugixml(const pugi::xml_node root) {
    double sum = 0;
    for (pugi::xml_node section = root.child("section"); section; section = section.next_sibling("section")) {
        for (pugi::xml_node record = section.child("record"); record; record = record.next_sibling("record")) {
            sum += record.attribute("id").as_int() + record.attribute("count").as_uint() +
                   record.attribute("price").as_double() + record.child("quantity").text().as_int() +
                   record.child("weight").text().as_double();
        }
    }
    return sum;
}

void RegisterWalk(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("walk/" + input + "/ours").c_str(), [source](benchmark::State& state) {
        auto parser = ParseOurs(source());
        for (auto _ : state) {
            // The document is parsed once, outside the loop; the passes time just the walk.
            // Handing the sum to DoNotOptimize is what makes the compiler carry it out.
            benchmark::DoNotOptimize(WalkOurs(parser->GetRootElement()));
        }
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("walk/" + input + "/tinyxml2").c_str(), [source](benchmark::State& state) {
        auto doc = ParseTinyxml2(source());
        for (auto _ : state) {
            benchmark::DoNotOptimize(WalkTinyxml2(doc->RootElement()));
        }
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("walk/" + input + "/pugixml").c_str(), [source](benchmark::State& state) {
        auto doc = ParsePugixml(source());
        for (auto _ : state) {
            benchmark::DoNotOptimize(WalkPugixml(doc->document_element()));
        }
    })->MinTime(kDocumentMinTime);
}

// Builds the tree of the model from the top down. BuildTinyxml2 and BuildPugixml add the same
// elements and attributes under the same conditions, so a change to one has to be made in all
// three or the build times stop being comparable.
std::unique_ptr<KQ::KQ_GXMLParser> BuildOurs(const Catalog& catalog) {
    auto parser = std::make_unique<KQ::KQ_GXMLParser>();
    KQ::iXmlElement* root = parser->GetCreateRootElement("catalog");
    // Wrapped in std::string so that the text arrives as a string; a bare literal would be left to
    // overload resolution among the value types AddAttribute accepts.
    root->AddAttribute("generator", std::string("kq-bench"));
    for (const Section& s : catalog.sections) {
        KQ::iXmlElement* section = root->AddChildElement("section");
        section->AddAttribute("id", s.id);
        for (const Record& r : s.records) {
            KQ::iXmlElement* record = section->AddChildElement("record");
            record->AddAttribute("id", r.id);
            record->AddAttribute("count", r.count);
            record->AddAttribute("price", r.price);
            record->AddAttribute("label", r.label);
            // An empty record keeps its four attributes and gets no children. The same early exit
            // further down leaves out the details of records that have none.
            if (r.empty) {
                continue;
            }
            record->AddChildElement("quantity", r.quantity);
            record->AddChildElement("weight", r.weight);
            record->AddChildElement("stock", r.stock);
            record->AddChildElement("title", r.title);
            if (!r.hasDetails) {
                continue;
            }
            KQ::iXmlElement* details = record->AddChildElement("details");
            details->AddAttribute("level", r.details.level);
            details->AddChildElement("code", r.details.code);
            details->AddChildElement("ratio", r.details.ratio);
            for (const Part& p : r.details.parts) {
                KQ::iXmlElement* part = details->AddChildElement("part");
                part->AddAttribute("serial", p.serial);
                part->AddAttribute("name", p.name);
                if (p.hasMeasure) {
                    // AddChildElement returns the element it made even when a value is given, so
                    // the unit can be set on it directly.
                    part->AddChildElement("measure", p.measure)->AddAttribute("unit", std::string("mm"));
                }
            }
        }
    }
    return parser;
}

std::unique_ptr<tinyxml2::XMLDocument> BuildTinyxml2(const Catalog& catalog) {
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    // An element made by NewElement belongs to the document's storage, so it must be inserted into
    // a tree of that same document. InsertEndChild returns the inserted node, and ToElement gives
    // back its element type for the attributes and text that follow.
    auto add = [&doc](tinyxml2::XMLNode* parent, const char* name) {
        return parent->InsertEndChild(doc->NewElement(name))->ToElement();
    };
    tinyxml2::XMLElement* root = add(doc.get(), "catalog");
    root->SetAttribute("generator", "kq-bench");
    for (const Section& s : catalog.sections) {
        tinyxml2::XMLElement* section = add(root, "section");
        section->SetAttribute("id", s.id);
        for (const Record& r : s.records) {
            tinyxml2::XMLElement* record = add(section, "record");
            record->SetAttribute("id", r.id);
            record->SetAttribute("count", r.count);
            record->SetAttribute("price", r.price);
            record->SetAttribute("label", r.label.c_str());
            if (r.empty) {
                continue;
            }
            add(record, "quantity")->SetText(r.quantity);
            add(record, "weight")->SetText(r.weight);
            // SetText has overloads for the fixed-width 64-bit types. On 64-bit Linux uint64_t is
            // unsigned long, so an unsigned long long matches none of them exactly and the call
            // would be ambiguous without the cast.
            add(record, "stock")->SetText(static_cast<std::uint64_t>(r.stock));
            add(record, "title")->SetText(r.title.c_str());
            if (!r.hasDetails) {
                continue;
            }
            tinyxml2::XMLElement* details = add(record, "details");
            details->SetAttribute("level", r.details.level);
            add(details, "code")->SetText(r.details.code);
            add(details, "ratio")->SetText(r.details.ratio);
            for (const Part& p : r.details.parts) {
                tinyxml2::XMLElement* part = add(details, "part");
                part->SetAttribute("serial", p.serial);
                part->SetAttribute("name", p.name.c_str());
                if (p.hasMeasure) {
                    tinyxml2::XMLElement* measure = add(part, "measure");
                    measure->SetText(p.measure);
                    measure->SetAttribute("unit", "mm");
                }
            }
        }
    }
    return doc;
}

// Handles returned by append_child and append_attribute refer to nodes owned by the document.
// Assigning to an attribute sets its value, and assigning to text() creates the text node when the
// element has none.
std::unique_ptr<pugi::xml_document> BuildPugixml(const Catalog& catalog) {
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node root = doc->append_child("catalog");
    root.append_attribute("generator") = "kq-bench";
    for (const Section& s : catalog.sections) {
        pugi::xml_node section = root.append_child("section");
        section.append_attribute("id") = s.id;
        for (const Record& r : s.records) {
            pugi::xml_node record = section.append_child("record");
            record.append_attribute("id") = r.id;
            record.append_attribute("count") = r.count;
            record.append_attribute("price") = r.price;
            record.append_attribute("label") = r.label.c_str();
            if (r.empty) {
                continue;
            }
            record.append_child("quantity").text() = r.quantity;
            record.append_child("weight").text() = r.weight;
            record.append_child("stock").text() = r.stock;
            record.append_child("title").text() = r.title.c_str();
            if (!r.hasDetails) {
                continue;
            }
            pugi::xml_node details = record.append_child("details");
            details.append_attribute("level") = r.details.level;
            details.append_child("code").text() = r.details.code;
            details.append_child("ratio").text() = r.details.ratio;
            for (const Part& p : r.details.parts) {
                pugi::xml_node part = details.append_child("part");
                part.append_attribute("serial") = p.serial;
                part.append_attribute("name") = p.name.c_str();
                if (p.hasMeasure) {
                    pugi::xml_node measure = part.append_child("measure");
                    measure.text() = p.measure;
                    measure.append_attribute("unit") = "mm";
                }
            }
        }
    }
    return doc;
}

// Takes the size rather than a text source because the builders read the model, not XML. The model
// is fetched before the loop, so making it isn't timed. No byte rate is set, as no text is read or
// written.
void RegisterBuild(const std::string& input, std::size_t nBytes) {
    benchmark::RegisterBenchmark(("build/" + input + "/ours").c_str(), [nBytes](benchmark::State& state) {
        const Catalog& catalog = RecordsModel(nBytes);
        TimeWithoutTeardown(state, [&] { return BuildOurs(catalog); });
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("build/" + input + "/tinyxml2").c_str(), [nBytes](benchmark::State& state) {
        const Catalog& catalog = RecordsModel(nBytes);
        TimeWithoutTeardown(state, [&] { return BuildTinyxml2(catalog); });
    })->MinTime(kDocumentMinTime);
    benchmark::RegisterBenchmark(("build/" + input + "/pugixml").c_str(), [nBytes](benchmark::State& state) {
        const Catalog& catalog = RecordsModel(nBytes);
        TimeWithoutTeardown(state, [&] { return BuildPugixml(catalog); });
    })->MinTime(kDocumentMinTime);
}

// Reading the same text as tinyxml2's document would, for the deep inputs
// whose result (success or refusal) is part of what is measured.
void RegisterDeep(int nLevels, bool bExpectSuccess) {
    const std::string input = "deep_" + std::to_string(nLevels);
    benchmark::RegisterBenchmark(("parse/" + input + "/ours").c_str(), [=](benchmark::State& state) {
        const std::string& text = DeepText(nLevels);
        for (auto _ : state) {
            KQ::KQ_GXMLParser parser;
            // Parser returns 1 for success, so this fails both when a readable depth is refused
            // and when one level too many is accepted.
            if ((parser.Parser(text) == 1) != bExpectSuccess) {
                state.SkipWithError("unexpected result of Parser");
            }
        }
    });
    benchmark::RegisterBenchmark(("parse/" + input + "/tinyxml2").c_str(), [=](benchmark::State& state) {
        const std::string& text = DeepText(nLevels);
        for (auto _ : state) {
            tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
            benchmark::DoNotOptimize(doc.Parse(text.c_str()));
        }
    });
    benchmark::RegisterBenchmark(("parse/" + input + "/pugixml").c_str(), [=](benchmark::State& state) {
        const std::string& text = DeepText(nLevels);
        for (auto _ : state) {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
        }
    });
}

// The first two numbers in statm are the total and the resident size, both in pages. With
// 4096-byte pages, 2560 resident pages give 10 MiB. If the file can't be opened or read as
// expected, the result is 0.
long ResidentBytes() {
    long nPages = 0;
    long nResident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &nPages, &nResident) != 2) {
            nResident = 0;
        }
        std::fclose(f);
    }
    return nResident * ::sysconf(_SC_PAGESIZE);
}

// The bytes the C library's heap has handed out and not yet taken back.
double HeapInUse() {
    // glibc serves large requests by mapping them separately, and those bytes are counted in
    // hblkhd, not in uordblks. Both are needed, or big blocks of a tree would be missed. The
    // fields of mallinfo2 are size_t, so they hold sizes beyond 2 GiB.
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Resident set growth while the parsed tree is alive, and the growth of the
// heap in use (heap_KiB), which counts every byte a tree holds, touched or
// not, and nothing else. Free heap pages are handed back before each reading,
// so memory that was released does not count and earlier benchmarks leave no
// slack.
template <class Parse>
void MeasureMemory(benchmark::State& state, const std::string& text, Parse parse) {
    for (auto _ : state) {
        ::malloc_trim(0);
        const long nBefore = ResidentBytes();
        // The two heap readings sit directly around the parse, so nothing else that allocates
        // falls between them. The source text was made before this function was entered and is in
        // both readings.
        const double nHeapBefore = HeapInUse();
        auto parsed = parse(text);
        const double nHeapAfter = HeapInUse();
        ::malloc_trim(0);
        // Read while parsed is still alive, after the second trim has returned pages the parse
        // used only for a while. What remains above nBefore is the resident cost of keeping the
        // tree.
        const long nAfter = ResidentBytes();
        benchmark::DoNotOptimize(parsed.get());
        // A counter is assigned, not added to, so just the last pass would show. RegisterMemory
        // fixes the run at one iteration.
        state.counters["rss_MiB"] = static_cast<double>(nAfter - nBefore) / kMiB;
        state.counters["heap_KiB"] = (nHeapAfter - nHeapBefore) / 1024;
        state.counters["text_MiB"] = static_cast<double>(text.size()) / kMiB;
    }
}

// The highest resident set while the text is read, above the resident set
// before: the kernel's high-water mark is reset first.
long PeakResidentBytes() {
    long nPeak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            // sscanf returns 1 only on the line that starts with VmHWM, so the lines before it are
            // passed over. The kernel gives the value in units of 1024 bytes. If the line isn't
            // found, the result is 0.
            if (std::sscanf(line, "VmHWM: %ld kB", &nPeak) == 1) {
                break;
            }
        }
        std::fclose(f);
    }
    return nPeak * 1024;
}

// Writing 5 to clear_refs makes the kernel set the resident high-water mark back to the current
// resident size. Returns false when the file can't be opened or written, and MeasurePeak then
// reports an error instead of a peak left by earlier work.
bool ResetPeak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) {
        return false;
    }
    const bool bDone = std::fputs("5", f) >= 0;
    // The write is buffered and usually reaches the kernel only in fclose, so a refusal can show
    // up there. fclose comes first in the condition so that the file is closed even when fputs
    // failed.
    return std::fclose(f) == 0 && bDone;
}

template <class Parse>
void MeasurePeak(benchmark::State& state, const std::string& text, Parse parse) {
    for (auto _ : state) {
        ::malloc_trim(0);
        // The order matters: trim first, then reset, then read the baseline. A reset before the
        // trim would start the mark at a level that includes free pages about to be returned.
        if (!ResetPeak()) {
            state.SkipWithError("the resident high-water mark can't be reset here");
            return;
        }
        const long nBefore = ResidentBytes();
        auto parsed = parse(text);
        benchmark::DoNotOptimize(parsed.get());
        // Counts temporary buffers as well as the tree, unlike rss_MiB. A mark of 150 MiB over a
        // baseline of 60 MiB gives 90.
        state.counters["peak_MiB"] = static_cast<double>(PeakResidentBytes() - nBefore) / kMiB;
    }
}

// One iteration and one repetition, since further passes would start from a heap already used by
// the first and overwrite its counters. The text is an argument of the measuring call, so it
// exists before the baseline is read and doesn't count as growth.
void RegisterMemory(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("peak/" + input + "/ours").c_str(),
                                 [source](benchmark::State& state) { MeasurePeak(state, source(), ParseOurs); })
        ->Iterations(1)
        ->Repetitions(1);
    benchmark::RegisterBenchmark(("peak/" + input + "/tinyxml2").c_str(),
                                 [source](benchmark::State& state) { MeasurePeak(state, source(), ParseTinyxml2); })
        ->Iterations(1)
        ->Repetitions(1);
    benchmark::RegisterBenchmark(("peak/" + input + "/pugixml").c_str(),
                                 [source](benchmark::State& state) { MeasurePeak(state, source(), ParsePugixml); })
        ->Iterations(1)
        ->Repetitions(1);
    benchmark::RegisterBenchmark(("memory/" + input + "/ours").c_str(),
                                 [source](benchmark::State& state) { MeasureMemory(state, source(), ParseOurs); })
        ->Iterations(1)
        ->Repetitions(1);
    benchmark::RegisterBenchmark(("memory/" + input + "/tinyxml2").c_str(),
                                 [source](benchmark::State& state) { MeasureMemory(state, source(), ParseTinyxml2); })
        ->Iterations(1)
        ->Repetitions(1);
    benchmark::RegisterBenchmark(("memory/" + input + "/pugixml").c_str(),
                                 [source](benchmark::State& state) { MeasureMemory(state, source(), ParsePugixml); })
        ->Iterations(1)
        ->Repetitions(1);
}

// The resident peak of reading the text in UTF-16, beside that of the same
// text in UTF-8: the conversion may add the UTF-8 text it makes, no more.
void RegisterPeakUtf16(const std::string& input, TextSource source) {
    benchmark::RegisterBenchmark(("peak/" + input + "/ours").c_str(),
                                 [source](benchmark::State& state) { MeasurePeak(state, source(), ParseOurs); })
        ->Iterations(1)
        ->Repetitions(1);
    benchmark::RegisterBenchmark(
        ("peak_utf16/" + input + "/ours").c_str(),
        [source](benchmark::State& state) { MeasurePeak(state, Utf16Of(source()), ParseOurs); })
        ->Iterations(1)
        ->Repetitions(1);
}

TextSource Records(std::size_t nBytes) {
    // The return type has to be spelled out. Without it the lambda would return the string by
    // value, and the reference that TextSource passes on would refer to a temporary already
    // destroyed.
    return [nBytes]() -> const std::string& { return RecordsText(nBytes); };
}

}  // namespace

void RegisterDocumentBenchmarks() {
    // The 1 MB input is left out of the memory measurements. They are registered ahead of the
    // timed benchmarks below, and the library runs benchmarks in the order of registration.
    for (const RecordsSize& size : {kRecordSizes[1], kRecordSizes[2]}) {
        RegisterMemory(size.name, Records(size.nBytes));
    }
    for (const RecordsSize& size : kRecordSizes) {
        RegisterParse(size.name, Records(size.nBytes));
        RegisterPrint(size.name, Records(size.nBytes));
    }
    RegisterParseUtf16(kMiddle.name, Records(kMiddle.nBytes));
    RegisterPeakUtf16("one_value_64MiB", []() -> const std::string& {
        // Built on the first call and kept for the rest of the run, so both peak benchmarks read
        // the same string. Nearly all of it is one value of 64 << 20 = 67108864 characters, which
        // becomes about 128 MiB in UTF-16.
        static const std::string text = "<r><v>" + std::string(std::size_t{64} << 20, 'x') + "</v></r>";
        return text;
    });
    RegisterParsePositions(kMiddle.name, Records(kMiddle.nBytes));
    RegisterFiles(kMiddle.name, Records(kMiddle.nBytes));
    RegisterWalk(kMiddle.name, Records(kMiddle.nBytes));
    RegisterBuild(kMiddle.name, kMiddle.nBytes);

    // No capture is needed, as the number of children is fixed. The text is made when a benchmark
    // first asks for it, not during registration.
    const TextSource wide = []() -> const std::string& { return WideText(100000); };
    RegisterMemory("wide_100000", wide);
    RegisterMemory("deep_" + std::to_string(DeepestReadLevels()),
                   []() -> const std::string& { return DeepText(DeepestReadLevels()); });
    RegisterParse("wide_100000", wide);
    RegisterPrint("wide_100000", wide);
    // The two depths lie on either side of the limit. With 98 readable levels, deep_98 must be
    // read and deep_99 refused, so ours is held to the same limit as tinyxml2.
    RegisterDeep(DeepestReadLevels(), true);
    RegisterDeep(DeepestReadLevels() + 1, false);
}

}  // namespace bench
