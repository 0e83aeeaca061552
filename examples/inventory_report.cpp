// inventory_report: reads a warehouse inventory, reports stock value and items
// to reorder, records a delivery and the reorders in the document, drops
// discontinued items, and writes the updated document.
//
//   inventory_report [--output FILE] [INVENTORY.xml]
//   inventory_report --find PATH [INVENTORY.xml]
//
// With --find it only lists the elements that the location path PATH selects
// (such as "//item[@category='electrical']"): the name, line and value of
// each, then how many; a malformed path is refused with exit status 2.
// Without an input the bundled sample is read; without --output the result
// goes to inventory-report.xml in the current folder. The input is never
// overwritten, and an output that can't be saved for a reason that shows
// before any work is refused before it.
// When the inventory can't be read, the library's message says why and the
// exit status is 1; so it is, with nothing saved, when an item's quantity,
// reorder level or price is not a number, each named with its file and line.
#include <KQ_XMLParser.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kDefaultOutput = "inventory-report.xml";

struct Options {
    std::string input = KQ_INVENTORY_SAMPLE;
    std::string output = kDefaultOutput;
    std::string find;
    bool bFind = false;
};

int Usage(const char* program) {
    std::cerr << "usage: " << program << " [--output FILE] [INVENTORY.xml]\n"
              << "       " << program << " --find PATH [INVENTORY.xml]\n";
    return 2;
}

// The text without the white space around it.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Lists what path selects: the name, the line and the own value of each.
void ListMatches(KQ::KQ_GXMLParser& document, const std::string& path) {
    std::vector<KQ::iXmlElement*> matches;
    const int count = document.FindElementsByPath(path, matches);
    for (KQ::iXmlElement* element : matches) {
        std::cout << element->GetElementName() << ", line " << document.GetElementLine(element) << ": '"
                  << Trimmed(element->GetElementString()) << "'\n";
    }
    std::cout << count << (count == 1 ? " element" : " elements") << "\n";
}

int Misuse(const char* program, const std::string& problem) {
    std::cerr << "inventory_report: " << problem << "\n";
    return Usage(program);
}

// Why the report can't be saved at path, or an empty text, found without
// changing anything. The library writes a new file in the output's folder and
// renames it over the output, or writes into the output itself where the
// folder allows no new file: an output that exists must open for writing
// (it is not truncated), and a new one needs a new file in its folder, which
// is made there under a name of its own and removed at once.
std::string OutputFault(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return std::string();
    }
    if (errno != ENOENT) return std::strerror(errno);
    std::string folder = std::filesystem::path(path).parent_path().string();
    std::string probe = (folder.empty() ? std::string(".") : folder) + "/.inventory_report.XXXXXX";
    const int probeFd = ::mkstemp(&probe[0]);
    if (probeFd < 0) return std::strerror(errno);
    ::close(probeFd);
    ::unlink(probe.c_str());
    return std::string();
}

// The one wording of a report that can't be saved, found before the work or
// by the save itself.
int SaveFailed(const std::string& path, const std::string& reason) {
    std::cerr << "inventory_report: can't save the report to '" << path << "': " << reason << "\n";
    return 1;
}

// True when both paths name one file, also when the output doesn't exist yet
// (then the resolved paths are compared).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error)) return true;
    const auto resolve = [](const std::string& path) {
        std::error_code ignored;
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
        return resolved.empty() ? std::filesystem::absolute(path, ignored).lexically_normal() : resolved;
    };
    return resolve(a) == resolve(b);
}

// Reports every item value that is not a number of its form, by the
// library's own rules, with the file and line of its element; false when
// there is one.
bool CheckValues(const KQ::KQ_GXMLParser& document, KQ::iXmlElement* root) {
    struct Field {
        const char* element;
        const char* label;
        bool integer;
    };
    const Field fields[] = {
        {"quantity", "quantity", true}, {"reorderLevel", "reorder level", true}, {"unitPrice", "price", false}};
    bool ok = true;
    while (KQ::iXmlElement* location = root->FindChildElement("location")) {
        while (KQ::iXmlElement* item = location->FindChildElement("item")) {
            for (const Field& field : fields) {
                KQ::iXmlElement* value = item->FindChildElement(field.element);
                if (value == nullptr) continue;
                const std::string text = value->GetElementString();
                unsigned int count = 0;
                double price = 0.0;
                const int converts = field.integer ? KQ::KQ_GXMLParser::ConvertText(text, count)
                                                   : KQ::KQ_GXMLParser::ConvertText(text, price);
                if (!converts) {
                    std::cerr << "inventory_report: " << document.GetElementFileName(value) << ", line "
                              << document.GetElementLine(value) << ": " << field.label << " '" << text
                              << "' is not a number\n";
                    ok = false;
                }
            }
        }
    }
    // The walk's cursor rests at the end; the report walks again.
    root->ResetChildElementPos();
    return ok;
}

struct Totals {
    unsigned int items = 0;
    unsigned long long units = 0;
    double value = 0.0;
};

// The items of every location in the tree as it is now, their units and
// their value. The facade's walk visits every child in its order, also the
// children older than one inserted in front of them, which a walk by name
// would pass over (the guide's section on search cursors), and moves no
// search cursor.
Totals Tally(KQ::KQ_GXMLParser& document, KQ::iXmlElement* root) {
    Totals totals;
    for (KQ::iXmlElement* location = document.GetFirstChildElement(root); location != nullptr;
         location = document.GetNextSiblingElement(location)) {
        if (location->GetElementName() != "location") continue;
        for (KQ::iXmlElement* item = document.GetFirstChildElement(location); item != nullptr;
             item = document.GetNextSiblingElement(item)) {
            if (item->GetElementName() != "item") continue;
            const unsigned int quantity = item->GetChildElementDWORD("quantity");
            ++totals.items;
            totals.units += quantity;
            totals.value += quantity * item->GetChildElementDouble("unitPrice");
        }
    }
    return totals;
}

// Walks every item of every location; items below their reorder level get a
// reorder record, discontinued ones are collected for removal.
void ReportItems(KQ::iXmlElement* root, std::vector<KQ::iXmlElement*>& discontinued,
                 std::vector<std::pair<KQ::iXmlElement*, KQ::iXmlElement*>>& locationItems) {
    while (KQ::iXmlElement* location = root->FindChildElement("location")) {
        std::cout << "Location " << location->GetAttributeString("code") << " (aisle "
                  << location->GetAttributeInt("aisle") << ")\n";
        while (KQ::iXmlElement* item = location->FindChildElement("item")) {
            const std::string sku = item->GetAttributeString("sku");
            const unsigned int quantity = item->GetChildElementDWORD("quantity");
            const unsigned int reorderLevel = item->GetChildElementDWORD("reorderLevel");
            const double price = item->GetChildElementDouble("unitPrice");
            KQ::iXmlElement* unit = item->FindChildElement("quantity");
            const std::string unitName = unit != nullptr ? unit->GetAttributeString("unit") : std::string();

            std::printf("  %-12s %-36s %6u %-5s at %8.2f\n", sku.c_str(), item->GetChildElementString("name").c_str(),
                        quantity, unitName.c_str(), price);

            if (item->GetAttributeString("discontinued") == "true") {
                discontinued.push_back(item);
            } else if (quantity < reorderLevel) {
                const unsigned int order = 2 * reorderLevel - quantity;
                KQ::iXmlElement* reorder = item->AddChildElement("reorder", std::string("pending"));
                reorder->AddAttribute("quantity", order);
                if (KQ::iXmlElement* supplier = item->FindChildElement("supplier")) {
                    reorder->AddAttribute("supplier", supplier->GetAttributeInt("id"));
                }
                std::cout << "    below reorder level " << reorderLevel << ": ordering " << order << "\n";
            }
            locationItems.emplace_back(location, item);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool bInputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--output" || arg == "-o") {
            if (++i == argc) return Misuse(argv[0], arg + " needs a file name");
            options.output = argv[i];
        } else if (arg == "--find") {
            if (++i == argc) return Misuse(argv[0], arg + " needs a path");
            options.find = argv[i];
            options.bFind = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage(argv[0]);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return Misuse(argv[0], "unknown option '" + arg + "'");
        } else if (!bInputGiven) {
            options.input = arg;
            bInputGiven = true;
        } else {
            return Misuse(argv[0], "a second input '" + arg + "'");
        }
    }
    std::string pathFault;
    if (options.bFind && !KQ::KQ_GXMLParser::CheckPath(options.find, pathFault)) {
        std::cerr << "inventory_report: the path '" << options.find << "': " << pathFault << "\n";
        return 2;
    }
    if (!options.bFind && SameFile(options.input, options.output)) {
        std::cerr << "inventory_report: refusing to write the report over its input " << options.input << "\n";
        return 2;
    }
    // Checked before the work, so that no report is made and printed that
    // can't be kept.
    const std::string outputFault = options.bFind ? std::string() : OutputFault(options.output);
    if (!outputFault.empty()) {
        return SaveFailed(options.output, outputFault);
    }

    KQ::KQ_GXMLParser document;
    // The message names the file and says what is wrong with it: the
    // system's reason, or where the text is malformed.
    if (!document.LoadFromFile(options.input)) {
        std::cerr << "inventory_report: " << document.GetErrorMessage() << "\n";
        return 1;
    }
    if (options.bFind) {
        ListMatches(document, options.find);
        return 0;
    }
    KQ::iXmlElement* root = document.GetRootElement();
    // A value that does not convert would read as 0: refuse the inventory
    // instead of ordering and saving from it.
    if (!CheckValues(document, root)) {
        return 1;
    }
    std::cout << "Warehouse " << root->GetAttributeString("warehouse") << ", revision "
              << root->GetAttributeInt("revision") << ", updated " << root->GetChildElementString("updated") << "\n";

    std::vector<KQ::iXmlElement*> discontinued;
    std::vector<std::pair<KQ::iXmlElement*, KQ::iXmlElement*>> locationItems;
    ReportItems(root, discontinued, locationItems);
    const Totals totals = Tally(document, root);
    std::printf("%u items, %llu units, stock value %.2f %s\n", totals.items, totals.units, totals.value,
                root->GetAttributeString("currency").c_str());

    // A delivery of 500 arrived for the first item: its quantity is edited in place.
    if (!locationItems.empty()) {
        KQ::iXmlElement* first = locationItems.front().second;
        // The walk above already found this item's quantity; a search by the
        // same name would go on to the next one, so start it over.
        first->ResetChildElementPos();
        if (KQ::iXmlElement* quantity = first->FindChildElement("quantity")) {
            quantity->SetElementValue(quantity->GetElementDWORD() + 500u);
            std::cout << "Delivery booked: " << first->GetAttributeString("sku") << " now "
                      << quantity->GetElementString() << "\n";
        }
        // A new article is stocked right behind it, and the document's stamp
        // goes in front of everything else.
        KQ::iXmlElement* location = locationItems.front().first;
        KQ::iXmlElement* added = location->InsertChildElementAfter("item", first);
        added->AddAttribute("sku", std::string("WASHER-M8"));
        added->AddAttribute("category", std::string("fasteners"));
        added->AddChildElement("name", std::string("Washer M8, zinc plated"));
        added->AddChildElement("quantity", 0u)->AddAttribute("unit", std::string("pcs"));
        added->AddChildElement("reorderLevel", 500u);
        added->AddChildElement("unitPrice", 0.02);
    }
    root->InsertChildElementBefore("reportedBy", std::string("inventory_report"), nullptr);

    for (KQ::iXmlElement* item : discontinued) {
        for (const auto& entry : locationItems) {
            if (entry.second == item) {
                std::cout << "Removing discontinued " << item->GetAttributeString("sku") << "\n";
                entry.first->RemoveChildElement(item);
            }
        }
    }

    // The summary describes the stock the saved document holds: after the
    // delivery, the new item and the removals.
    const Totals saved = Tally(document, root);
    KQ::iXmlElement* summary = root->AddChildElement("summary");
    summary->AddChildElement("items", saved.items);
    summary->AddChildElement("units", saved.units);
    summary->AddChildElement("stockValue", saved.value);

    std::cout << "\n" << document.GetXml();
    // A failed save leaves a file that was there as it was.
    if (!document.SaveToFile(options.output)) {
        return SaveFailed(options.output, document.GetErrorMessage());
    }
    std::cout << "\nSaved to " << options.output << "\n";
    return 0;
}
