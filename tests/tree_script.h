// A small script language for element-tree tests: a case builds a tree by
// appending, inserting and removing children, then checks searches, removals
// and reads. Every element gets a label as its value text, so expectations
// name elements by label and the runner checks the returned pointers.
#ifndef KQ_TESTS_TREE_SCRIPT_H
#define KQ_TESTS_TREE_SCRIPT_H

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"

namespace tree_script {

enum class Op {
    Add,
    Before,
    After,
    RemovePointer,
    RemoveName,
    FindChild,
    FindOffspring,
    ResetChild,
    ResetOffspring,
    ReadString,
};

struct Step {
    Op op;
    std::string on;     // label of the element the call is made on; "root" is the root
    std::string name;   // element name to create, search, remove or read
    std::string label;  // label of the new element, or of the expected hit ("" = null), or the text read
    std::string ref;    // reference element of an insertion or a removal by pointer
    int result = 1;     // expected result of a removal
};

inline Step Add(std::string on, std::string name, std::string label) {
    return {Op::Add, std::move(on), std::move(name), std::move(label), {}};
}
inline Step Before(std::string on, std::string name, std::string label, std::string ref) {
    return {Op::Before, std::move(on), std::move(name), std::move(label), std::move(ref)};
}
inline Step After(std::string on, std::string name, std::string label, std::string ref) {
    return {Op::After, std::move(on), std::move(name), std::move(label), std::move(ref)};
}
inline Step RemovePointer(std::string on, std::string ref, int result = 1) {
    return {Op::RemovePointer, std::move(on), {}, {}, std::move(ref), result};
}
inline Step RemoveName(std::string on, std::string name, int result = 1) {
    return {Op::RemoveName, std::move(on), std::move(name), {}, {}, result};
}
inline Step Child(std::string on, std::string name, std::string expected) {
    return {Op::FindChild, std::move(on), std::move(name), std::move(expected), {}};
}
inline Step Offspring(std::string on, std::string name, std::string expected) {
    return {Op::FindOffspring, std::move(on), std::move(name), std::move(expected), {}};
}
inline Step ResetChild(std::string on) { return {Op::ResetChild, std::move(on), {}, {}, {}}; }
inline Step ResetOffspring(std::string on) { return {Op::ResetOffspring, std::move(on), {}, {}, {}}; }
inline Step ReadString(std::string on, std::string name, std::string text) {
    return {Op::ReadString, std::move(on), std::move(name), std::move(text), {}};
}

struct Case {
    const char* title;
    std::vector<Step> steps;
};

class Runner {
public:
    explicit Runner(KQ::iXmlElement* pRoot) { m_labels["root"] = pRoot; }

    void Run(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            RunStep(steps[i]);
        }
    }

private:
    KQ::iXmlElement* At(const std::string& label) {
        auto it = m_labels.find(label);
        if (it == m_labels.end()) {
            ADD_FAILURE() << "script names unknown element " << label;
            return nullptr;
        }
        return it->second;
    }

    // The label of a returned pointer, found by identity only: the pointer
    // is never dereferenced here.
    std::string LabelOf(const KQ::iXmlElement* pElement) const {
        if (pElement == nullptr) {
            return "";
        }
        for (const auto& entry : m_labels) {
            if (entry.second == pElement) {
                return entry.first;
            }
        }
        return "<unknown element>";
    }

    // A new element may reuse the address of a removed one; the stale label
    // goes so that results are named by the live element.
    void Created(const std::string& label, KQ::iXmlElement* pElement) {
        ASSERT_NE(pElement, nullptr);
        EXPECT_EQ(pElement->GetElementString(), label);
        for (auto it = m_labels.begin(); it != m_labels.end();) {
            it = it->second == pElement ? m_labels.erase(it) : std::next(it);
        }
        m_labels[label] = pElement;
    }

    void RunStep(const Step& step) {
        KQ::iXmlElement* pOn = At(step.on);
        ASSERT_NE(pOn, nullptr);
        switch (step.op) {
            case Op::Add: Created(step.label, pOn->AddChildElement(step.name, step.label)); break;
            case Op::Before:
                Created(step.label, pOn->InsertChildElementBefore(step.name, step.label, At(step.ref)));
                break;
            case Op::After:
                Created(step.label, pOn->InsertChildElementAfter(step.name, step.label, At(step.ref)));
                break;
            case Op::RemovePointer:
                EXPECT_EQ(pOn->RemoveChildElement(At(step.ref)), step.result) << "removing " << step.ref;
                break;
            case Op::RemoveName:
                EXPECT_EQ(pOn->RemoveChildElement(step.name), step.result) << "removing name " << step.name;
                break;
            case Op::FindChild:
                EXPECT_EQ(LabelOf(pOn->FindChildElement(step.name)), step.label)
                    << step.on << " child search for '" << step.name << "'";
                break;
            case Op::FindOffspring:
                EXPECT_EQ(LabelOf(pOn->FindOffspringElement(step.name)), step.label)
                    << step.on << " offspring search for '" << step.name << "'";
                break;
            case Op::ResetChild: pOn->ResetChildElementPos(); break;
            case Op::ResetOffspring: pOn->ResetOffspringElementPos(); break;
            case Op::ReadString:
                EXPECT_EQ(pOn->GetChildElementString(step.name), step.label) << step.on << " reads " << step.name;
                break;
        }
    }

    std::map<std::string, KQ::iXmlElement*> m_labels;
};

inline void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        KQ::KQ_GXMLParser parser;
        Runner(parser.GetRootElement()).Run(c.steps);
    }
}

// The value texts of an element's direct children, in list order, read from
// its printed form: a direct child starts a line indented by one level.
inline std::vector<std::string> ChildTexts(KQ::iXmlElement* pElement) {
    std::string strXml;
    pElement->GetElementDoc(strXml);
    std::vector<std::string> texts;
    std::istringstream lines(strXml);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() < 6 || line.compare(0, 4, "    ") != 0 || line[4] != '<' || line[5] == '/') {
            continue;
        }
        const std::size_t open = line.find('>');
        if (open == std::string::npos || line[open - 1] == '/') {
            texts.emplace_back();
        } else {
            texts.push_back(line.substr(open + 1, line.find('<', open + 1) - open - 1));
        }
    }
    return texts;
}

}  // namespace tree_script

#endif
