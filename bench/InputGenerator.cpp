/*
 * Builds the benchmark inputs the first time each is asked for and keeps them in static maps until
 * the process ends. A records document is made as model and text in one pass: a seeded generator
 * draws a record, the section stores it, and that stored record is appended to the text, so both
 * describe the same data. RecordsModel and RecordsText hand out the two halves of one cached
 * entry. The wide and deep texts come from plain loops with a cache each. Returned references stay
 * valid while other sizes are added, because std::map doesn't move its elements.
 */
#include "InputGenerator.h"

#include <tinyxml2.h>

#include <cstdio>
#include <map>
#include <random>

namespace bench {

namespace {

constexpr std::uint64_t kRandomStart = 0x4b51584d4cULL;

// Words picks an entry with Below(16), so this list must keep at least 16 entries.
const char* const kWords[] = {"alpha", "bravo",  "charlie", "delta", "echo", "foxtrot",  "golf",  "hotel",
                              "india", "juliet", "kilo",    "lima",  "mike", "november", "oscar", "papa"};

// Every 16th title carries characters the text must escape.
const char* const kSpecialTitles[] = {"Nuts & bolts", "a < b", "x > y", "caf\xc3\xa9 \"noir\""};

// The order and number of draws are part of the input: a draw added, dropped or moved changes the
// values drawn after it.
class Generator {
public:
    explicit Generator(std::uint64_t start) : m_random(start) {}

    unsigned Below(unsigned n) { return static_cast<unsigned>(m_random() % n); }
    // The standard fixes the output of mt19937_64 but not the algorithm of this distribution, so
    // another standard library may give other values from the same start.
    double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    std::string Words(unsigned n) {
        std::string text;
        for (unsigned i = 0; i < n; ++i) {
            if (i != 0) {
                text += ' ';
            }
            text += kWords[Below(16)];
        }
        return text;
    }

    Record MakeRecord(int id) {
        Record r;
        r.id = id;
        r.count = static_cast<unsigned>(m_random());
        r.price = Real(0.01, 10000.0);
        r.label = "Item " + std::to_string(id);
        r.empty = Below(20) == 0;
        if (r.empty) {
            return r;
        }
        // Below gives 0 to 199999, so the result runs from -100000 to 99999; the cast comes first
        // so that the subtraction is signed.
        r.quantity = static_cast<int>(Below(200000)) - 100000;
        r.weight = Real(-1e-3, 1e6);
        // The shift of 0 to 63 spreads the values over all magnitudes, from full 64-bit numbers
        // down to a single bit; a shift of 64 would be undefined.
        r.stock = m_random() >> Below(64);
        r.title = Below(16) == 0 ? kSpecialTitles[Below(4)] : Words(1 + Below(5));
        r.hasDetails = Below(2) == 0;
        if (r.hasDetails) {
            r.details.level = static_cast<int>(Below(10));
            r.details.code = static_cast<int>(m_random());
            r.details.ratio = Real(-1.0, 1.0) * 1e-5;
            const unsigned nParts = Below(4);
            for (unsigned i = 0; i < nParts; ++i) {
                Part p;
                p.serial = static_cast<unsigned>(m_random());
                p.name = Words(2);
                p.hasMeasure = Below(2) == 0;
                p.measure = Real(0, 500);
                r.details.parts.push_back(p);
            }
        }
        return r;
    }

private:
    std::mt19937_64 m_random;
};

// Only the title is escaped. Label and part names are written as they are, since MakeRecord builds
// them from digits and plain words; any other source for them would need the same escaping.
void AppendRecord(std::string& out, const Record& r) {
    out += "        <record id=\"" + std::to_string(r.id) + "\" count=\"" + std::to_string(r.count) + "\" price=\"" +
           GText(r.price) + "\" label=\"" + r.label + "\"";
    if (r.empty) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    out += "            <quantity>" + std::to_string(r.quantity) + "</quantity>\n";
    out += "            <weight>" + GText(r.weight) + "</weight>\n";
    out += "            <stock>" + std::to_string(r.stock) + "</stock>\n";
    out += "            <title>";
    for (char c : r.title) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    out += "</title>\n";
    if (r.hasDetails) {
        const Details& d = r.details;
        out += "            <details level=\"" + std::to_string(d.level) + "\">\n";
        out += "                <code>" + std::to_string(d.code) + "</code>\n";
        out += "                <ratio>" + GText(d.ratio) + "</ratio>\n";
        for (const Part& p : d.parts) {
            out += "                <part serial=\"" + std::to_string(p.serial) + "\" name=\"" + p.name + "\"";
            if (p.hasMeasure) {
                out += ">\n                    <measure unit=\"mm\">" + GText(p.measure) +
                       "</measure>\n                </part>\n";
            } else {
                out += "/>\n";
            }
        }
        out += "            </details>\n";
    }
    out += "        </record>\n";
}

struct RecordsInput {
    Catalog model;
    std::string text;
};

const RecordsInput& Records(std::size_t nBytes) {
    static std::map<std::size_t, RecordsInput> cache;
    auto it = cache.find(nBytes);
    if (it != cache.end()) {
        return it->second;
    }
    RecordsInput& input = cache[nBytes];
    // Each size starts again from the same value, so a small document's records are also the first
    // records of a larger one.
    Generator generator(kRandomStart);
    std::string& out = input.text;
    out.reserve(nBytes + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalog generator=\"kq-bench\">\n";
    int nId = 0;
    while (out.size() < nBytes) {
        Section section;
        section.id = static_cast<int>(input.model.sections.size());
        out += "    <section id=\"" + std::to_string(section.id) + "\">\n";
        // The size is checked before each record, so the text passes nBytes by no more than the
        // last piece and the closing tags, which the extra 4096 reserved bytes can hold.
        for (int i = 0; i < kRecordsPerSection && out.size() < nBytes; ++i) {
            section.records.push_back(generator.MakeRecord(nId++));
            AppendRecord(out, section.records.back());
        }
        out += "    </section>\n";
        input.model.sections.push_back(std::move(section));
    }
    out += "</catalog>\n";
    return input;
}

}  // namespace

std::string GText(double value) {
    char buffer[32];
    // %g keeps six significant digits, so 1234.5678 becomes 1234.57 and the text holds rounded
    // forms of the model's doubles. Even with sign and exponent that fits well within 32
    // characters.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

const Catalog& RecordsModel(std::size_t nBytes) { return Records(nBytes).model; }

const std::string& RecordsText(std::size_t nBytes) { return Records(nBytes).text; }

const std::string& WideText(int nChildren) {
    static std::map<int, std::string> cache;
    std::string& text = cache[nChildren];
    if (text.empty()) {
        text = "<wide>\n";
        for (int i = 0; i < nChildren; ++i) {
            text += "    <item n=\"" + std::to_string(i) + "\">" + std::to_string(i * 7) + "</item>\n";
        }
        text += "</wide>\n";
    }
    return text;
}

int DeepestReadLevels() {
    // tinyxml2 9 declares the limit outside its namespace, later versions
    // inside it; the using-directive finds it either way.
    using namespace tinyxml2;
    return TINYXML2_MAX_ELEMENT_DEPTH - 2;
}

const std::string& DeepText(int nLevels) {
    static std::map<int, std::string> cache;
    std::string& text = cache[nLevels];
    if (text.empty()) {
        for (int i = 0; i < nLevels; ++i) {
            text += "<level depth=\"" + std::to_string(i + 1) + "\">";
        }
        text += "bottom";
        for (int i = 0; i < nLevels; ++i) {
            text += "</level>";
        }
        text += '\n';
    }
    return text;
}

}  // namespace bench
