// Deterministic benchmark inputs: a model of record documents, their XML text,
// and the wide and deep documents. Everything derives from one fixed start
// value, so every run measures the same bytes.
#ifndef KQ_BENCH_INPUTGENERATOR_H
#define KQ_BENCH_INPUTGENERATOR_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct Part {
    unsigned serial = 0;
    std::string name;
    bool hasMeasure = false;  // a sixth level: <measure unit="mm">value</measure>
    double measure = 0;
};

struct Details {
    int level = 0;
    int code = 0;
    double ratio = 0;
    std::vector<Part> parts;  // empty: the record is five levels deep
};

// A record is three levels deep when empty, four with its value children,
// five with details and six with a part's measure.
struct Record {
    int id = 0;
    unsigned count = 0;
    double price = 0;
    std::string label;
    bool empty = false;
    int quantity = 0;
    double weight = 0;
    unsigned long long stock = 0;
    std::string title;  // now and then with characters that need entities
    bool hasDetails = false;
    Details details;
};

struct Section {
    int id = 0;
    std::vector<Record> records;
};

struct Catalog {
    std::vector<Section> sections;
};

constexpr int kRecordsPerSection = 100;

// Records are added until the text would reach about nBytes.
const Catalog& RecordsModel(std::size_t nBytes);
const std::string& RecordsText(std::size_t nBytes);

// <wide> with nChildren children all named item.
const std::string& WideText(int nChildren);
// nLevels elements, each nested in the one before.
const std::string& DeepText(int nLevels);
// The deepest DeepText that tinyxml2 reads: tinyxml2's limit
// (TINYXML2_MAX_ELEMENT_DEPTH) counts the document as a level and is itself
// refused, which leaves two levels fewer (98 with tinyxml2 9).
int DeepestReadLevels();

// Numbers in %g form, the way the library writes them.
std::string GText(double value);

}  // namespace bench

#endif
