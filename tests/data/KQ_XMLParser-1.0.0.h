// SPDX-License-Identifier: MIT
// KQ_XMLParser: an in-memory XML element tree with typed values.
//
// One KQ::KQ_GXMLParser stands for one document. Elements are reached as
// non-owning KQ::iXmlElement pointers; the library owns every element.
// Every value is stored as text and converted at the moment of the call.
// Results: 1 is success, 0 is failure or "nothing found"; typed reads give
// 0, 0.0, the empty text or an all-zero SYSTEMTIME when there is nothing to
// convert. There is no error text and no exception for a failed lookup.
//
// A facade and all of its elements are used by one thread at a time; separate
// facades share nothing.
//
// The order of the operations below is the binary contract: hosts call element
// operations through the virtual table. Never reorder, add or remove one.
#ifndef KQ_XMLPARSER_H
#define KQ_XMLPARSER_H

// The library's version. Within a major version the binary contract below
// never changes: a minor version may add, never change or remove. The one
// number KQ_XMLPARSER_VERSION, for comparisons, is
// major * 10000 + minor * 100 + patch.
#define KQ_XMLPARSER_VERSION_MAJOR 1
#define KQ_XMLPARSER_VERSION_MINOR 0
#define KQ_XMLPARSER_VERSION_PATCH 0
#define KQ_XMLPARSER_VERSION \
    (KQ_XMLPARSER_VERSION_MAJOR * 10000 + KQ_XMLPARSER_VERSION_MINOR * 100 + KQ_XMLPARSER_VERSION_PATCH)

#include <string>

#if defined(KQ_XMLPARSER_BUILDING)
#define KQ_XMLPARSER_API __attribute__((visibility("default")))
#else
#define KQ_XMLPARSER_API
#endif

// Date/time record with Windows layout. The library stores and reads it as
// no data: setting one changes nothing, reading one gives all fields 0.
typedef struct _SYSTEMTIME {
    unsigned short wYear;
    unsigned short wMonth;
    unsigned short wDayOfWeek;
    unsigned short wDay;
    unsigned short wHour;
    unsigned short wMinute;
    unsigned short wSecond;
    unsigned short wMilliseconds;
} SYSTEMTIME;

static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME must be 16 bytes");

class zrXMLParser;

namespace KQ {

struct iXmlElement {
    virtual ~iXmlElement() {}

    // Append a new last child and return it (never null; there is no failure
    // result). Any name is accepted, duplicates included. The value is stored
    // as its text form; the name-only and SYSTEMTIME forms store the empty text.
    virtual iXmlElement* AddChildElement(const std::string& strElementName) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const std::string& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const int& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const unsigned int& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const float& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const double& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const unsigned long long& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const SYSTEMTIME& ElementValue) = 0;

    // Insert a new child right in front of the direct child pElement, or at the
    // front when pElement is null or not a direct child. Returns it (never null).
    // Its position index is the new child count, whatever its place, so a child
    // search that meets it passes over the older children behind it.
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName, iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName, const std::string& ElementValue,
                                                  iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName, const int& ElementValue,
                                                  iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName, const unsigned int& ElementValue,
                                                  iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName, const float& ElementValue,
                                                  iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName, const double& ElementValue,
                                                  iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName,
                                                  const unsigned long long& ElementValue, iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementBefore(const std::string& strElementName, const SYSTEMTIME& ElementValue,
                                                  iXmlElement* pElement) = 0;

    // Insert a new child right behind the direct child pElement, or at the end
    // when pElement is null or not a direct child. Returns it (never null).
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName, iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName, const std::string& ElementValue,
                                                 iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName, const int& ElementValue,
                                                 iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName, const unsigned int& ElementValue,
                                                 iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName, const float& ElementValue,
                                                 iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName, const double& ElementValue,
                                                 iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName,
                                                 const unsigned long long& ElementValue, iXmlElement* pElement) = 0;
    virtual iXmlElement* InsertChildElementAfter(const std::string& strElementName, const SYSTEMTIME& ElementValue,
                                                 iXmlElement* pElement) = 0;

    // Append an attribute record; an existing record of the same name is kept
    // and found first. Always returns 1.
    virtual int AddAttribute(const std::string& strAttributeName, const std::string& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const int& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const unsigned int& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const float& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const double& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const unsigned long long& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const SYSTEMTIME& AttributeValue) = 0;

    // Read the first attribute record of that name in the requested form. A
    // missing attribute, or a text the form does not accept, gives the empty
    // text, 0 or 0.0; the TIME form always gives an all-zero SYSTEMTIME.
    virtual std::string GetAttributeString(const std::string& strAttributeName) = 0;
    virtual int GetAttributeInt(const std::string& strAttributeName) = 0;
    virtual unsigned int GetAttributeDWORD(const std::string& strAttributeName) = 0;
    virtual float GetAttributeFloat(const std::string& strAttributeName) = 0;
    virtual double GetAttributeDouble(const std::string& strAttributeName) = 0;
    virtual unsigned long long GetAttributeULONGLONG(const std::string& strAttributeName) = 0;
    virtual SYSTEMTIME GetAttributeTIME(const std::string& strAttributeName) = 0;

    // Read the value of the first direct child of that name, without using or
    // moving any search cursor. A missing child, or a text the form does not
    // accept, gives the empty text, 0 or 0.0 (TIME: all fields 0).
    virtual std::string GetChildElementString(const std::string& strChildElementName) = 0;
    virtual int GetChildElementInt(const std::string& strChildElementName) = 0;
    virtual unsigned int GetChildElementDWORD(const std::string& strChildElementName) = 0;
    virtual float GetChildElementFloat(const std::string& strChildElementName) = 0;
    virtual double GetChildElementDouble(const std::string& strChildElementName) = 0;
    virtual unsigned long long GetChildElementULONGLONG(const std::string& strChildElementName) = 0;
    virtual SYSTEMTIME GetChildElementTIME(const std::string& strChildElementName) = 0;

    // Restart the child search or the offspring search from the beginning; the
    // stored search name stays.
    virtual void ResetChildElementPos() = 0;
    virtual void ResetOffspringElementPos() = 0;

    // Stateful searches by name: each call with the same name returns the next
    // match (direct children, or all descendants), then null, which stays until
    // a reset or another name restarts the walk. The cursor is the position
    // index (global index for descendants) of the last hit, not a list place.
    // The element returned has its own two cursors reset.
    virtual iXmlElement* FindChildElement(const std::string& strElementName) = 0;
    virtual iXmlElement* FindOffspringElement(const std::string& strElementName) = 0;

    // Remove every direct child of that name, or the one direct child given by
    // pointer, destroying its subtree: pointers into it become invalid. 1 if
    // something was removed, else 0 (also for null, self or a grandchild).
    // Nothing is renumbered and no cursor moves.
    virtual int RemoveChildElement(const std::string& strElementName) = 0;
    virtual int RemoveChildElement(iXmlElement* pXmlElement) = 0;

    // Remove the first attribute of that name. 1 if one was removed, else 0.
    virtual int RemoveAttribute(const std::string& strAttributeName) = 0;

    // Replace strXml with this element and its subtree printed as XML, this
    // element at level 0, ending in a line feed. Always returns 1.
    virtual int GetElementDoc(std::string& strXml) = 0;

    // Rename this element; any text is accepted. Returns 1.
    virtual int SetElementName(std::string strName) = 0;

    // Store the value's text form (a SYSTEMTIME changes nothing). Returns 1.
    virtual int SetElementValue(const std::string& ElementValue) = 0;
    virtual int SetElementValue(const int& ElementValue) = 0;
    virtual int SetElementValue(const unsigned int& ElementValue) = 0;
    virtual int SetElementValue(const float& ElementValue) = 0;
    virtual int SetElementValue(const double& ElementValue) = 0;
    virtual int SetElementValue(const unsigned long long& ElementValue) = 0;
    virtual int SetElementValue(const SYSTEMTIME& ElementValue) = 0;

    // This element's name and its own value in each typed form: the empty
    // text, 0 or 0.0 when the text does not convert; TIME is always all 0.
    virtual std::string GetElementName() = 0;
    virtual std::string GetElementString() = 0;
    virtual int GetElementInt() = 0;
    virtual unsigned int GetElementDWORD() = 0;
    virtual float GetElementFloat() = 0;
    virtual double GetElementDouble() = 0;
    virtual unsigned long long GetElementULONGLONG() = 0;
    virtual SYSTEMTIME GetElementTIME() = 0;
};

class KQ_XMLPARSER_API KQ_GXMLParser {
public:
    KQ_GXMLParser();
    ~KQ_GXMLParser();

    // Read XML text and merge its first top-level element into the root (name
    // replaced, value replaced when it has text, attributes and children
    // appended). 1 on success; 0 for text the XML reader refuses or an empty
    // text, and the tree is then untouched.
    int Parser(const std::string& strXml);

    // Print the whole tree as XML text: into strXml (replacing it, returns 1)
    // or as the returned text. Printing cannot fail.
    int GetXml(std::string& strXml);
    std::string GetXml();

    // Parser for the content of the file at strFileName, read as bytes. 0 also
    // when the file is missing, unreadable or empty, and for a path holding a
    // zero byte.
    int LoadFromFile(const std::string& strFileName);

    // Write the same bytes as GetXml into a file, truncating an existing one.
    // 1 when every byte reached the file; 0 when it can't be opened, written
    // or closed, and for a path holding a zero byte.
    int SaveToFile(const std::string& strFileName);

    // The root element, the same pointer for the life of the facade.
    // GetCreateRootElement renames it first; nothing is created.
    iXmlElement* GetRootElement();
    iXmlElement* GetCreateRootElement(const std::string& strElementName);

    KQ_GXMLParser(const KQ_GXMLParser&) = delete;
    KQ_GXMLParser& operator=(const KQ_GXMLParser&) = delete;

private:
    zrXMLParser* m_pzrParser;
};

}  // namespace KQ

#endif
