// The input is a program of element-interface calls on one tree. The fuzzer
// keeps the pointers it was handed and drops those whose element was removed,
// with its subtree, so every call gets a live element (or a null reference).
// References passed to insertion and removal are chosen among all live
// elements, so they are direct children only some of the time.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "KQ_XMLParser.h"
#include "zrXMLParser.h"

namespace {

constexpr int kMaxSteps = 400;

void Check(bool bCondition) {
    if (!bCondition) {
        std::abort();
    }
}

std::string PickName(FuzzedDataProvider& provider) {
    static const char* const kNames[] = {"a", "b", "item", "", "x:y"};
    switch (provider.ConsumeIntegralInRange(0, 6)) {
        case 5: return std::string("a\0tail", 6);
        case 6: return provider.ConsumeRandomLengthString(8);
        default: return kNames[provider.ConsumeIntegralInRange(0, 4)];
    }
}

zrXmlElement* AsNode(iXmlElement* p) { return static_cast<zrXmlElement*>(p); }

bool IsChild(zrXmlElement* pParent, iXmlElement* p) {
    for (const auto& child : pParent->Children()) {
        if (child.get() == p) {
            return true;
        }
    }
    return false;
}

std::unordered_set<const iXmlElement*> Subtree(zrXmlElement* pTop, bool bIncludeTop) {
    std::unordered_set<const iXmlElement*> found;
    std::vector<zrXmlElement*> pending{pTop};
    while (!pending.empty()) {
        zrXmlElement* p = pending.back();
        pending.pop_back();
        if (p != pTop || bIncludeTop) {
            found.insert(p);
        }
        for (const auto& child : p->Children()) {
            pending.push_back(child.get());
        }
    }
    return found;
}

class Program {
public:
    explicit Program(FuzzedDataProvider& provider) : m_provider(provider) {
        m_live.push_back(m_parser.GetCreateRootElement("root"));
    }

    void Run() {
        for (int nStep = 0; nStep < kMaxSteps && m_provider.remaining_bytes() > 0; ++nStep) {
            Step();
        }
        std::string strXml;
        Check(m_parser.GetXml(strXml) == 1 && !strXml.empty());
        KQ::KQ_GXMLParser reread;
        reread.Parser(strXml);
    }

private:
    iXmlElement* Pick() { return m_live[m_provider.ConsumeIntegralInRange<std::size_t>(0, m_live.size() - 1)]; }

    // Any live element or null; a direct child of the target only by chance.
    iXmlElement* PickReference() { return m_provider.ConsumeBool() ? nullptr : Pick(); }

    void Keep(iXmlElement* p) {
        Check(p != nullptr);
        m_live.push_back(p);
    }

    void Forget() {
        const auto alive = Subtree(AsNode(m_live.front()), true);
        m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [&](iXmlElement* p) { return alive.count(p) == 0; }),
                     m_live.end());
    }

    void Step() {
        iXmlElement* pTarget = Pick();
        const std::string strName = PickName(m_provider);
        switch (m_provider.ConsumeIntegralInRange(0, 15)) {
            case 0: Keep(pTarget->AddChildElement(strName)); break;
            case 1: Keep(pTarget->AddChildElement(strName, m_provider.ConsumeIntegral<int>())); break;
            case 2: {
                iXmlElement* pReference = PickReference();
                const bool bChild = IsChild(AsNode(pTarget), pReference);
                iXmlElement* pNew =
                    pTarget->InsertChildElementBefore(strName, m_provider.ConsumeFloatingPoint<double>(), pReference);
                const auto& children = AsNode(pTarget)->Children();
                if (!bChild) {
                    Check(children.front().get() == pNew);
                }
                Keep(pNew);
                break;
            }
            case 3: {
                iXmlElement* pReference = PickReference();
                const bool bChild = IsChild(AsNode(pTarget), pReference);
                iXmlElement* pNew =
                    pTarget->InsertChildElementAfter(strName, m_provider.ConsumeRandomLengthString(16), pReference);
                const auto& children = AsNode(pTarget)->Children();
                if (!bChild) {
                    Check(children.back().get() == pNew);
                }
                Keep(pNew);
                break;
            }
            case 4: {
                iXmlElement* pFound = pTarget->FindChildElement(strName);
                Check(pFound == nullptr ||
                      (IsChild(AsNode(pTarget), pFound) && NameMatch(pFound->GetElementName(), strName)));
                break;
            }
            case 5: {
                iXmlElement* pFound = pTarget->FindOffspringElement(strName);
                Check(pFound == nullptr || (Subtree(AsNode(pTarget), false).count(pFound) == 1 &&
                                            NameMatch(pFound->GetElementName(), strName)));
                break;
            }
            case 6: pTarget->ResetChildElementPos(); break;
            case 7: pTarget->ResetOffspringElementPos(); break;
            case 8: {
                iXmlElement* pReference = PickReference();
                const bool bChild = IsChild(AsNode(pTarget), pReference);
                Check(pTarget->RemoveChildElement(pReference) == (bChild ? 1 : 0));
                Forget();
                break;
            }
            case 9: {
                bool bAny = false;
                for (const auto& child : AsNode(pTarget)->Children()) {
                    bAny = bAny || NameMatch(child->Name(), strName);
                }
                Check(pTarget->RemoveChildElement(strName) == (bAny ? 1 : 0));
                Forget();
                break;
            }
            case 10: {
                const std::string strValue = m_provider.ConsumeRandomLengthString(16);
                Check(pTarget->AddAttribute(strName, strValue) == 1);
                break;
            }
            case 11:
                pTarget->GetAttributeULONGLONG(strName);
                pTarget->RemoveAttribute(strName);
                break;
            case 12: pTarget->SetElementValue(m_provider.ConsumeIntegral<unsigned long long>()); break;
            case 13: pTarget->SetElementName(strName); break;
            case 14:
                pTarget->GetChildElementDouble(strName);
                pTarget->GetElementString();
                break;
            case 15: {
                std::string strXml = "stale";
                Check(pTarget->GetElementDoc(strXml) == 1 && strXml.back() == '\n');
                break;
            }
        }
    }

    FuzzedDataProvider& m_provider;
    KQ::KQ_GXMLParser m_parser;
    std::vector<iXmlElement*> m_live;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    Program(provider).Run();
    return 0;
}
