// Internal declarations: the document, the element node, the text value and
// the attribute record. Nothing here is exported from the shared library.
// docs/internals.md maps the sources, says where each family of the form
// table below is expanded, and how a typed operation is added.
#ifndef ZRXMLPARSER_H
#define ZRXMLPARSER_H

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "KQ_XMLParser.h"

using KQ::iXmlElement;

// The five numeric forms, in interface order: the C++ type and the word that
// ends the names of its typed operations. Their values are rendered and read
// as numbers; the value templates and the conversions are instantiated for
// these types only.
#define ZR_NUMBER_FORMS(X) \
    X(int, Int)            \
    X(unsigned int, DWORD) \
    X(float, Float)        \
    X(double, Double)      \
    X(unsigned long long, ULONGLONG)

// The seven typed forms, in interface order: text, the numeric forms, and the
// date/time record. Every typed family is generated from this one table so
// the forms can't drift apart.
#define ZR_VALUE_FORMS(X) X(std::string, String) ZR_NUMBER_FORMS(X) X(SYSTEMTIME, TIME)

// The value templates take the numeric forms and no other type, so a bool, a
// long or a char fails to compile instead of failing to link.
#define ZR_IS_FORM_TYPE(Type, Word) std::is_same<T, Type>::value ||
template <class T>
constexpr bool kIsNumberForm = ZR_NUMBER_FORMS(ZR_IS_FORM_TYPE) false;
#undef ZR_IS_FORM_TYPE

// The library's version text; internal, like everything but the facade.
const char* GetVersion();

// Names and texts end at their first zero byte, as C strings do; the bytes
// after an embedded zero byte are neither compared nor printed.
inline std::string_view CText(const std::string& str) { return std::string_view(str.c_str()); }

// Two names match when they are equal as zero-terminated byte strings. No
// copy is made.
inline bool NameMatch(const std::string& strLeft, const std::string& strRight) {
    return CText(strLeft) == CText(strRight);
}

// Makes room for nMore more entries, growing geometrically so that a list
// filled by repeated appends costs amortised constant time per entry.
template <class T>
void ReserveGrowing(std::vector<T>& list, std::size_t nMore) {
    const std::size_t nNeeded = list.size() + nMore;
    if (nNeeded > list.capacity()) {
        list.reserve(std::max(nNeeded, 2 * list.capacity()));
    }
}

// One value, held as text; the typed forms are converted on every call.
class zrXmlValue {
public:
    zrXmlValue() = default;
    explicit zrXmlValue(const std::string& Value) : m_strTextValue(Value) {}
    explicit zrXmlValue(std::string&& Value) : m_strTextValue(std::move(Value)) {}
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    explicit zrXmlValue(const T& Value) {
        SetXmlValue(Value);
    }
    explicit zrXmlValue(const SYSTEMTIME&) {}

    int SetXmlValue(const std::string& Value);
    // Renders the number as text; 0 (text unchanged) if rendering failed.
    template <class T, class = typename std::enable_if<kIsNumberForm<T>>::type>
    int SetXmlValue(const T& Value);
    int SetXmlValue(const SYSTEMTIME& Value);

    // The text read in each form: a copy for text, 0 when a number does not
    // convert, all zeros for SYSTEMTIME.
#define ZR_DECLARE_VALUE_READ(Type, Word) Type GetXmlValue##Word() const;
    ZR_VALUE_FORMS(ZR_DECLARE_VALUE_READ)
#undef ZR_DECLARE_VALUE_READ

    const std::string& Text() const { return m_strTextValue; }

private:
    std::string m_strTextValue;
};

class zrAttribute {
public:
    zrAttribute() = default;
    zrAttribute(std::string strName, zrXmlValue attrvalue)
        : m_XmlValue(std::move(attrvalue)), m_strAttributeName(std::move(strName)) {}

    int SetAttributeName(std::string strName);
    int SetAttributeValue(zrXmlValue attrvalue);
    std::string GetAttributeName() const { return m_strAttributeName; }
    const std::string& Name() const { return m_strAttributeName; }
    zrXmlValue& GetAttributeValue() { return m_XmlValue; }
    const zrXmlValue& GetAttributeValue() const { return m_XmlValue; }

private:
    zrXmlValue m_XmlValue;
    std::string m_strAttributeName;
};

class zrXmlElement : public KQ::iXmlElement {
public:
    using ChildList = std::vector<std::shared_ptr<zrXmlElement>>;

    zrXmlElement() = default;
    zrXmlElement(std::string strName, zrXmlValue ElementValue);
    ~zrXmlElement() override;

    zrXmlElement(const zrXmlElement&) = delete;
    zrXmlElement& operator=(const zrXmlElement&) = delete;

    iXmlElement* AddChildElement(const std::string& strElementName) override;
    iXmlElement* InsertChildElementBefore(const std::string& strElementName, iXmlElement* pElement) override;
    iXmlElement* InsertChildElementAfter(const std::string& strElementName, iXmlElement* pElement) override;

#define ZR_DECLARE_FORM(Type, Word)                                                                     \
    iXmlElement* AddChildElement(const std::string& strElementName, const Type& ElementValue) override; \
    iXmlElement* InsertChildElementBefore(const std::string& strElementName, const Type& ElementValue,  \
                                          iXmlElement* pElement) override;                              \
    iXmlElement* InsertChildElementAfter(const std::string& strElementName, const Type& ElementValue,   \
                                         iXmlElement* pElement) override;                               \
    int AddAttribute(const std::string& strAttributeName, const Type& AttributeValue) override;         \
    Type GetAttribute##Word(const std::string& strAttributeName) override;                              \
    Type GetChildElement##Word(const std::string& strChildElementName) override;                        \
    int SetElementValue(const Type& ElementValue) override;                                             \
    Type GetElement##Word() override;
    ZR_VALUE_FORMS(ZR_DECLARE_FORM)
#undef ZR_DECLARE_FORM

    void ResetChildElementPos() override;
    void ResetOffspringElementPos() override;
    iXmlElement* FindChildElement(const std::string& strElementName) override;
    iXmlElement* FindOffspringElement(const std::string& strElementName) override;
    int RemoveChildElement(const std::string& strElementName) override;
    int RemoveChildElement(iXmlElement* pXmlElement) override;
    int RemoveAttribute(const std::string& strAttributeName) override;
    int GetElementDoc(std::string& strXml) override;
    int SetElementName(std::string strName) override;
    std::string GetElementName() override;

    zrXmlValue& GetElementValue() { return m_ElementValue; }
    // Building from text. The reader fills a staged element, made with
    // StageFor, and merges it into the target only once the whole text has
    // been read; MergeRead can fail only before it changes anything.
    void StageFor(const zrXmlElement& target) { m_nDepthIndex = target.m_nDepthIndex; }
    // A fresh child, attached as AddElement attaches one.
    zrXmlElement& AppendReadChild();
    void SetReadName(std::string_view name) { m_strElementName.assign(name); }
    void SetReadValue(std::string&& strValue) { m_ElementValue = zrXmlValue(std::move(strValue)); }
    void ReserveReadAttributes(std::size_t nMore) { ReserveGrowing(m_vrAttribute, nMore); }
    void AppendReadAttribute(std::string_view name, std::string&& strValue);
    // Name, and value when bValue, replaced; attributes and children appended.
    void MergeRead(zrXmlElement&& staged, bool bValue);

    // Read-only views for the printer, which walks the tree without copying.
    const std::string& Name() const { return m_strElementName; }
    const std::string& Text() const { return m_ElementValue.Text(); }
    const std::vector<zrAttribute>& Attributes() const { return m_vrAttribute; }
    const ChildList& Children() const { return m_vrChildElement; }

private:
    // The first record of that name, read in place; null when there is none.
    const zrAttribute* FindAttribute(const std::string& strAttributeName) const;
    iXmlElement* FindOffspringElement(int& GlobalIndex, const std::string& strElementName);
    int AddElement(std::shared_ptr<zrXmlElement> setChildElement);
    int InsertElement(ChildList::iterator it, std::shared_ptr<zrXmlElement> setChildElement);
    int GetGlobalIndex() const;

    // The list place of the first child whose key (its position index, or
    // its global index) is above the bound and whose name matches; the size
    // of the list when there is none.
    template <class Key>
    std::size_t FirstChildAbove(Key key, int nBound, const std::string& strElementName) const;
    std::size_t ChildAfterCursor(int GlobalIndex, const std::string& strElementName) const;
    zrXmlElement* Hit(std::size_t nPlace);
    // Upkeep of m_pDescents after the child list changed at one place, or
    // anywhere.
    bool IsDescent(std::size_t nPlace) const;
    void NoteInsertion(std::size_t nPlace);
    void NoteRemoval(std::size_t nPlace);
    void RecountDescents();
    // Makes room so that appending nMore children can't fail.
    void ReserveAppend(std::size_t nMore);
    const zrXmlElement* FirstChild(const std::string& strChildElementName) const;
    ChildList::iterator FindChild(const iXmlElement* pElement);
    iXmlElement* AddChild(const std::string& strElementName, zrXmlValue ElementValue);
    iXmlElement* InsertChild(const std::string& strElementName, zrXmlValue ElementValue, iXmlElement* pElement,
                             bool bAfter);
    void ResetCursors();

    std::vector<zrAttribute> m_vrAttribute;
    ChildList m_vrChildElement;
    // The list places, in increasing order, of the children whose position
    // index is lower than the one of the child before them. Between two such
    // places the position indices never decrease, which lets the searches
    // skip the children that can't be above a cursor. An appended child is
    // never lower than the one before it unless a removal came first, so a
    // tree that was only appended to or read has none, and the list is only
    // made for the first one.
    std::unique_ptr<std::vector<std::size_t>> m_pDescents;
    int m_nDepthIndex = 1;
    int m_nLengthIndex = 1;
    zrXmlValue m_ElementValue;
    std::string m_strElementName;
    int m_nLastFindLengthIndex = 0;
    std::string m_nLastFindElementName;
    int m_nLastFindGlobalIndex = 0;
    std::string m_nLastFindOffspringElement;
};

// Why the document's last read or save failed. The position fields are for
// malformed text only. The texts are what the message quotes: the file that
// LoadFromFile or SaveToFile was given, and the two names of a mismatched end
// tag. A text that could not be allocated stays empty, and the message then
// leaves it out.
struct zrXmlFault {
    KQ::XmlError code = KQ::XmlError::None;
    int nSystemCode = 0;
    std::size_t nOffset = 0;
    int nLine = 0;
    int nColumn = 0;
    int nStartLine = 0;
    std::string strPath;
    std::string strFound;
    std::string strExpected;
};

// Where a reader stopped in a refused text: the kind of fault, its byte offset
// and, for a mismatched end tag, the offset of the start tag and both names.
// Lines are counted from these only when the text is refused.
struct zrReadFault {
    KQ::XmlError code = KQ::XmlError::None;
    std::size_t nOffset = 0;
    std::size_t nStartOffset = 0;
    std::string_view found;
    std::string_view expected;
};

// One line for a person, composed from the record: empty for None.
std::string FaultMessage(const zrXmlFault& fault);

class zrXMLParser {
public:
    zrXMLParser() = default;
    zrXMLParser(const zrXMLParser&) = delete;
    zrXMLParser& operator=(const zrXMLParser&) = delete;

    int Parser(const std::string& strXml);
    int GetXml(std::string& strXml);
    std::string GetXml();
    int LoadFromFile(const std::string& strFileName);
    int SaveToFile(const std::string& strFileName);
    KQ::iXmlElement* GetRootElement();
    KQ::iXmlElement* GetCreateRootElement(const std::string& strElementName);

    const zrXmlFault& LastFault() const { return m_Fault; }

private:
    // The one owner of m_Fault: every read and save ends in exactly one of
    // these. They never throw; a subject that can't be copied is left out.
    int Succeed();
    // path is the file that was read, empty for Parser.
    int FailRead(const zrReadFault& fault, std::string_view text, std::string_view path = std::string_view());
    int Fail(KQ::XmlError code, int nSystemCode, std::string_view path);

    zrXmlElement m_RootElement;
    zrXmlFault m_Fault;
};

#endif
