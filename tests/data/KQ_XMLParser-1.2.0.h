// SPDX-License-Identifier: MIT
/// @file KQ_XMLParser.h
/// @brief KQ_XMLParser: an in-memory XML element tree with typed values.
///
/// One KQ::KQ_GXMLParser stands for one document. Elements are reached as
/// non-owning KQ::iXmlElement pointers; the library owns every element.
/// Every value is stored as text and converted at the moment of the call.
///
/// Results: 1 is success, 0 is failure or "nothing found"; typed reads give
/// 0, 0.0, the empty text or an all-zero SYSTEMTIME when there is nothing to
/// convert. No operation throws for a failed lookup, conversion, read or
/// save; only a lack of memory (std::bad_alloc) reaches the host, and the call
/// then leaves the tree as it was. Why the last read or save of a facade
/// failed is kept in the facade: KQ::KQ_GXMLParser::GetErrorCode.
///
/// A facade and all of its elements are used by one thread at a time, reads
/// included (a search moves cursors stored in the elements); separate facades
/// share nothing.
///
/// The binary contract: hosts call element operations through the virtual
/// table of KQ::iXmlElement, in the order declared here, and the facade
/// through its exported members. Within major version 1 a minor release may
/// add exported facade members, never a virtual slot; the virtual table and
/// the facade's size never change, and no operation is removed or given
/// another signature.
#ifndef KQ_XMLPARSER_H
#define KQ_XMLPARSER_H

/// @name Version
/// @{

/// The version of the library this header belongs to: major, minor and patch
/// number, and KQ_XMLPARSER_VERSION, major * 10000 + minor * 100 + patch, for
/// comparisons such as `#if KQ_XMLPARSER_VERSION >= 10100`. Releases follow
/// semantic versioning: a minor version only adds (non-virtual members of
/// KQ_GXMLParser, codes of XmlError), a patch version only fixes, and neither
/// changes the binary contract: the operations of iXmlElement, their order
/// and the size of KQ_GXMLParser stay as they are within a major version.
#define KQ_XMLPARSER_VERSION_MAJOR 1
#define KQ_XMLPARSER_VERSION_MINOR 2
#define KQ_XMLPARSER_VERSION_PATCH 0
#define KQ_XMLPARSER_VERSION \
    (KQ_XMLPARSER_VERSION_MAJOR * 10000 + KQ_XMLPARSER_VERSION_MINOR * 100 + KQ_XMLPARSER_VERSION_PATCH)
/// @}

#include <string>

#if defined(KQ_XMLPARSER_BUILDING)
#define KQ_XMLPARSER_API __attribute__((visibility("default")))
#else
#define KQ_XMLPARSER_API
#endif

/// A date/time record with the Windows layout: 16 bytes, eight unsigned
/// 16-bit fields. The library stores and reads it as no data: setting one
/// changes nothing, reading one gives all fields 0.
typedef struct _SYSTEMTIME {
    /// @name Fields
    /// @{

    /// The fields in the Windows order; the library never fills them.
    unsigned short wYear;
    unsigned short wMonth;
    unsigned short wDayOfWeek;
    unsigned short wDay;
    unsigned short wHour;
    unsigned short wMinute;
    unsigned short wSecond;
    unsigned short wMilliseconds;
    /// @}
} SYSTEMTIME;

static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME must be 16 bytes");

class zrXMLParser;

/// The library's namespace: the facade, the element interface and the fault
/// codes.
namespace KQ {

/// An element of a document's tree: its name, its value, its attributes and
/// its children, reached only through these operations.
///
/// The library owns every element; a host holds non-owning pointers, valid
/// until the element or one of its ancestors is removed, or the facade is
/// destroyed. Names are compared as zero-terminated byte strings, case
/// sensitive, untrimmed. Typed families have one member per form, in the
/// order String, Int, DWORD, Float, Double, ULONGLONG, TIME, and take numbers
/// as constant references.
///
/// Each element keeps two search cursors, one for its children and one for
/// all its descendants: see FindChildElement.
struct iXmlElement {
    /// @name Destruction
    /// @{

    /// Elements are destroyed by the library, with their parent's removal or
    /// the facade; a host never deletes one.
    virtual ~iXmlElement() {}
    /// @}

    /// @name Appending a child
    /// @{

    /// Appends a new last child named strElementName and returns it.
    ///
    /// Returns the new child, never null: there is no failure result. Any
    /// name is accepted unchecked, the empty one and duplicates included. The
    /// value is stored as its text form; the name-only and SYSTEMTIME forms
    /// store the empty text. The child's position index is the new child
    /// count. Never changes an existing child or moves a search cursor.
    virtual iXmlElement* AddChildElement(const std::string& strElementName) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const std::string& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const int& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const unsigned int& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const float& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const double& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const unsigned long long& ElementValue) = 0;
    virtual iXmlElement* AddChildElement(const std::string& strElementName, const SYSTEMTIME& ElementValue) = 0;
    /// @}

    /// @name Inserting a child before another
    /// @{

    /// Inserts a new child right in front of the direct child pElement, or at
    /// the front when pElement is null or not a direct child, and returns it.
    ///
    /// Returns the new child, never null. Names and values as for
    /// AddChildElement. Its position index is the new child count, whatever
    /// its place, so a child search that meets it passes over the older
    /// children behind it. pElement is only compared, never used: an element
    /// of another tree is never adopted. Never renumbers another child or
    /// moves a search cursor.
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
    /// @}

    /// @name Inserting a child after another
    /// @{

    /// Inserts a new child right behind the direct child pElement, or at the
    /// end when pElement is null or not a direct child, and returns it.
    ///
    /// Returns the new child, never null. Otherwise as
    /// InsertChildElementBefore: the position index is the new child count,
    /// pElement is only compared, and nothing else is renumbered or moved.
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
    /// @}

    /// @name Adding an attribute
    /// @{

    /// Appends an attribute record named strAttributeName with the value's
    /// text form (SYSTEMTIME: the empty text).
    ///
    /// Always returns 1. Never replaces a record: an existing record of the
    /// same name stays and is the one found first, and the printer writes the
    /// name once, with the last record's value. The name is not checked.
    virtual int AddAttribute(const std::string& strAttributeName, const std::string& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const int& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const unsigned int& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const float& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const double& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const unsigned long long& AttributeValue) = 0;
    virtual int AddAttribute(const std::string& strAttributeName, const SYSTEMTIME& AttributeValue) = 0;
    /// @}

    /// @name Reading an attribute
    /// @{

    /// Reads the first attribute record named strAttributeName in the form
    /// of the operation's name.
    ///
    /// A missing attribute, or a text the form does not accept, gives the
    /// empty text, 0 or 0.0, as a stored 0 does; the TIME form always gives an
    /// all-zero SYSTEMTIME. Only the first record of the name is read, even
    /// when a later one would convert. Never changes the attributes.
    virtual std::string GetAttributeString(const std::string& strAttributeName) = 0;
    virtual int GetAttributeInt(const std::string& strAttributeName) = 0;
    virtual unsigned int GetAttributeDWORD(const std::string& strAttributeName) = 0;
    virtual float GetAttributeFloat(const std::string& strAttributeName) = 0;
    virtual double GetAttributeDouble(const std::string& strAttributeName) = 0;
    virtual unsigned long long GetAttributeULONGLONG(const std::string& strAttributeName) = 0;
    virtual SYSTEMTIME GetAttributeTIME(const std::string& strAttributeName) = 0;
    /// @}

    /// @name Reading a child's value
    /// @{

    /// Reads the value of the first direct child named strChildElementName
    /// in the form of the operation's name.
    ///
    /// A missing child, or a text the form does not accept, gives the empty
    /// text, 0 or 0.0 (TIME: all fields 0). Only the first child of the name
    /// is read. Never uses or moves a search cursor, this element's or the
    /// child's.
    virtual std::string GetChildElementString(const std::string& strChildElementName) = 0;
    virtual int GetChildElementInt(const std::string& strChildElementName) = 0;
    virtual unsigned int GetChildElementDWORD(const std::string& strChildElementName) = 0;
    virtual float GetChildElementFloat(const std::string& strChildElementName) = 0;
    virtual double GetChildElementDouble(const std::string& strChildElementName) = 0;
    virtual unsigned long long GetChildElementULONGLONG(const std::string& strChildElementName) = 0;
    virtual SYSTEMTIME GetChildElementTIME(const std::string& strChildElementName) = 0;
    /// @}

    /// @name Restarting a search
    /// @{

    /// Restarts the child search (ResetChildElementPos) or the offspring
    /// search (ResetOffspringElementPos) of this element from the beginning.
    /// The stored search name stays; nothing else changes.
    virtual void ResetChildElementPos() = 0;
    virtual void ResetOffspringElementPos() = 0;
    /// @}

    /// @name Searching by name
    /// @{

    /// Stateful searches by name: each call with the same name returns the
    /// next match among the direct children (FindChildElement) or all
    /// descendants (FindOffspringElement), then null.
    ///
    /// Null stays until a reset or another name restarts the walk. The cursor
    /// is the position index (for descendants the global index: depth first,
    /// then position) of the last hit, not a list place, so after insertions,
    /// removals or repeated names at one depth a walk may pass matches over.
    /// The element returned has its own two cursors reset. Never returns the
    /// element searched, and never changes the tree.
    virtual iXmlElement* FindChildElement(const std::string& strElementName) = 0;
    virtual iXmlElement* FindOffspringElement(const std::string& strElementName) = 0;
    /// @}

    /// @name Removing children
    /// @{

    /// Removes every direct child named strElementName, or the one direct
    /// child pXmlElement, and destroys its subtree: pointers into it become
    /// invalid.
    ///
    /// Returns 1 if something was removed, else 0 (also for null, this
    /// element or a grandchild). Never renumbers the remaining children and
    /// never moves a search cursor.
    virtual int RemoveChildElement(const std::string& strElementName) = 0;
    virtual int RemoveChildElement(iXmlElement* pXmlElement) = 0;
    /// @}

    /// @name Removing an attribute
    /// @{

    /// Removes the first attribute record named strAttributeName.
    ///
    /// Returns 1 if one was removed, else 0. Later records of the same name
    /// stay, and the others keep their order.
    virtual int RemoveAttribute(const std::string& strAttributeName) = 0;
    /// @}

    /// @name Printing the subtree
    /// @{

    /// Replaces strXml with this element and its subtree printed as XML, this
    /// element at level 0, four spaces of indentation per level, ending in a
    /// line feed, without a declaration.
    ///
    /// Always returns 1: printing has no depth limit and no failure but a lack
    /// of memory, which leaves strXml as it was.
    virtual int GetElementDoc(std::string& strXml) = 0;
    /// @}

    /// @name Renaming
    /// @{

    /// Renames this element to strName; any text is accepted unchecked.
    /// Returns 1.
    virtual int SetElementName(std::string strName) = 0;
    /// @}

    /// @name Setting the value
    /// @{

    /// Stores the value's text form as this element's value: the text itself,
    /// or the number as Boost.Format's "%1%" writes it (6 significant digits
    /// for Float and Double).
    ///
    /// Returns 1. A SYSTEMTIME changes nothing; a number that can't be
    /// rendered for lack of memory leaves the old text.
    virtual int SetElementValue(const std::string& ElementValue) = 0;
    virtual int SetElementValue(const int& ElementValue) = 0;
    virtual int SetElementValue(const unsigned int& ElementValue) = 0;
    virtual int SetElementValue(const float& ElementValue) = 0;
    virtual int SetElementValue(const double& ElementValue) = 0;
    virtual int SetElementValue(const unsigned long long& ElementValue) = 0;
    virtual int SetElementValue(const SYSTEMTIME& ElementValue) = 0;
    /// @}

    /// @name Reading the name and the value
    /// @{

    /// This element's name, and its own value in the form of the operation's
    /// name.
    ///
    /// A text the form does not accept gives the empty text, 0 or 0.0; TIME
    /// is always all 0. Never changes the element.
    virtual std::string GetElementName() = 0;
    virtual std::string GetElementString() = 0;
    virtual int GetElementInt() = 0;
    virtual unsigned int GetElementDWORD() = 0;
    virtual float GetElementFloat() = 0;
    virtual double GetElementDouble() = 0;
    virtual unsigned long long GetElementULONGLONG() = 0;
    virtual SYSTEMTIME GetElementTIME() = 0;
    /// @}
};

/// Why the last Parser, LoadFromFile or SaveToFile of a facade failed, as
/// KQ_GXMLParser::GetErrorCode gives it. Added in 1.1.0.
///
/// The values never change; a later release may add codes, so a host's
/// switch over them needs a default branch.
enum class XmlError : int {
    None = 0,  ///< the last call succeeded, or none was made yet

    // Files (LoadFromFile). GetErrorSystemCode gives the system's errno.
    FileNotOpened = 1,   ///< missing, no permission, path too long, ...
    FileNotRead = 2,     ///< opened, but reading failed
    FileNotRegular = 3,  ///< a directory, FIFO, device or socket
    // Texts (Parser and LoadFromFile) that hold nothing to read.
    EmptyText = 4,            ///< no bytes, only whitespace, or a zero byte first
    UnsupportedEncoding = 5,  ///< not given since 1.2.0, which reads UTF-16 and UTF-32 texts

    // Malformed text: the position of the fault is given.
    UnclosedElement = 10,          ///< the text ends inside an element
    MismatchedEndTag = 11,         ///< an end tag for another element than the open one
    MalformedAttribute = 12,       ///< no '=', or a value without both quotes
    RepeatedAttribute = 13,        ///< two attributes of one name in one tag
    UnterminatedComment = 14,      ///< "<!--" without "-->"
    UnterminatedCData = 15,        ///< "<![CDATA[" without "]]>"
    UnterminatedDeclaration = 16,  ///< "<?" without "?>"
    UnterminatedDocType = 17,      ///< "<!DOCTYPE" or other "<!" without '>'
    BadName = 18,                  ///< a tag without a valid element name
    MalformedTag = 19,             ///< a tag not closed by '>' or "/>"
    MisplacedDeclaration = 20,     ///< "<?...?>" inside an element or after other nodes
    UnterminatedText = 21,         ///< text after the top element that no tag follows
    TooDeep = 22,                  ///< elements with content nested more than 98 deep

    // Saving (SaveToFile). GetErrorSystemCode gives the system's errno.
    SaveNotOpened = 30,   ///< the file (or its replacement) can't be created
    SaveNotWritten = 31,  ///< a write failed, such as on a full device
    SaveNotClosed = 32,   ///< flushing, closing or renaming the new file over the old one failed

    // Added in 1.2.0: a UTF-16 or UTF-32 text (Parser and LoadFromFile) with
    // a malformed code unit, whose position is given.
    MalformedEncoding = 33  ///< a lone surrogate, a code above U+10FFFF, a unit cut off by the end
};

/// The parser facade: one object per document, the owner of its tree.
///
/// The library exports this class alone. Each operation works on the one
/// document the facade owns; elements are reached from GetRootElement on.
class KQ_XMLPARSER_API KQ_GXMLParser {
public:
    /// @name Construction and destruction
    /// @{

    /// Makes a document whose root has an empty name and value, no
    /// attributes and no children. Only a lack of memory makes it fail.
    KQ_GXMLParser();
    /// Destroys the document and every element in it: every element pointer
    /// of this facade becomes invalid.
    ~KQ_GXMLParser();
    /// @}

    /// @name Reading XML text
    /// @{

    /// Reads XML text and merges its first top-level element into the root:
    /// name replaced, value replaced when it has text, attributes and
    /// children appended.
    ///
    /// Returns 1 on success; 0 for a text the reader refuses (malformed,
    /// empty, in UTF-16 or UTF-32, or too deep), and the tree is then
    /// untouched and GetErrorCode says why. Reading costs time linear in the
    /// text, whatever it holds. The text is read up to its first zero byte.
    /// Never clears the tree first: reading twice doubles what was read.
    ///
    /// A text that starts with a UTF-16 or UTF-32 byte-order mark (either
    /// byte order) is read whole, zero bytes included, converted to UTF-8
    /// and read as that UTF-8 text; the tree holds UTF-8, and printing and
    /// saving write UTF-8. Its faults are placed in its own terms: offsets
    /// in its bytes, columns in its code units of 16 or 32 bits. Since
    /// 1.2.0.
    int Parser(const std::string& strXml);
    /// @}

    /// @name Printing the tree
    /// @{

    /// Prints the whole tree as XML text, as the root's
    /// iXmlElement::GetElementDoc does: into strXml (replacing it, returns 1)
    /// or as the returned text.
    ///
    /// Printing cannot fail but for a lack of memory, and never changes the
    /// tree or the fault record.
    int GetXml(std::string& strXml);
    std::string GetXml();
    /// @}

    /// @name Reading a file
    /// @{

    /// Parser for the content of the file at strFileName, read as bytes.
    ///
    /// Returns 1 on success; 0 for the texts Parser refuses, and also when
    /// the file is missing, unreadable, empty or not a regular file, and for
    /// a path holding a zero byte. On 0 the tree is untouched and
    /// GetErrorCode says why. Never leaves the file open.
    int LoadFromFile(const std::string& strFileName);
    /// @}

    /// @name Saving to a file
    /// @{

    /// Writes the same bytes as GetXml into the file at strFileName. An
    /// existing file is replaced whole: the text goes to a new file in the
    /// same folder, which is flushed and renamed over it (through a symbolic
    /// link, onto the link's target), so a failed save leaves the old file as
    /// it was. A device, a FIFO, a file with several hard links, a file in a
    /// folder where no new file can be made, or a file that is a mount point
    /// of its own (a bind mount) is written in place.
    ///
    /// Returns 1 when every byte reached the file; 0 when it can't be opened,
    /// written or closed, and for a path holding a zero byte, and
    /// GetErrorCode then says why. Never changes the tree.
    int SaveToFile(const std::string& strFileName);
    /// @}

    /// @name The root element
    /// @{

    /// The root element, the same pointer for the life of the facade, never
    /// null. GetCreateRootElement renames it to strElementName first.
    ///
    /// Nothing is created despite the name: the root's value, attributes,
    /// children and cursors stay.
    iXmlElement* GetRootElement();
    iXmlElement* GetCreateRootElement(const std::string& strElementName);
    /// @}

    /// @name Why the last read or save failed
    /// Why the last Parser, LoadFromFile or SaveToFile of this facade failed;
    /// every successful call clears it, and no other call changes it. Added
    /// in 1.1.0. None of these fails or changes anything.
    /// @{

    /// XmlError::None after a success or before any read or save.
    XmlError GetErrorCode() const;
    /// The errno of the failed system call, else 0.
    int GetErrorSystemCode() const;
    /// Where a malformed text's fault is: the line from 1; 0 for other
    /// failures.
    int GetErrorLine() const;
    /// Where a malformed text's fault is: the column from 1, in bytes (in
    /// code units for a UTF-16 or UTF-32 text); 0 for other failures.
    int GetErrorColumn() const;
    /// Where a malformed text's fault is: the offset in bytes from 0; 0 for
    /// other failures.
    unsigned long long GetErrorOffset() const;
    /// For MismatchedEndTag and UnclosedElement the line of the open
    /// element's start tag; for a fault inside a tag (MalformedAttribute,
    /// RepeatedAttribute, BadName, MalformedTag) the line of the tag's '<';
    /// else 0.
    int GetErrorStartLine() const;
    /// One line for a person, such as "line 3, column 14: end tag </b> does
    /// not match <a> opened on line 2"; empty after a success. Names are
    /// cut to their first 40 bytes, and bytes that are not printable UTF-8
    /// are written as \\xHH.
    std::string GetErrorMessage() const;
    /// @}

    /// @name Where an element came from
    /// @{

    /// For an element of this facade read by Parser or LoadFromFile, where
    /// its start tag's '<' stands in the text of the call that made it: the
    /// line from 1, the column from 1 (in bytes, or in code units for a
    /// UTF-16 or UTF-32 text), the byte offset from 0, and for LoadFromFile
    /// the path it was given (empty for Parser).
    ///
    /// Each read counts from its own text, also when several are merged into
    /// one tree. 0 (or the empty text) for the root, for an element built by
    /// hand, for null, for an element removed since and for any pointer that
    /// is not an element of this facade; such a pointer is compared, never
    /// used. A position costs no pass over the text: a host may ask for
    /// every element's. None of these fails or changes anything. Added in
    /// 1.2.0.
    int GetElementLine(const iXmlElement* pElement) const;
    int GetElementColumn(const iXmlElement* pElement) const;
    unsigned long long GetElementOffset(const iXmlElement* pElement) const;
    std::string GetElementFileName(const iXmlElement* pElement) const;
    /// @}

    /// @name Checking a number's text
    /// @{

    /// Whether strText converts to the form of Value under exactly the rules
    /// of the typed reads (GetElementInt, GetAttributeDouble, ...): 1 with
    /// Value set to the number, which is what a typed read of that text
    /// gives; 0 with Value set to 0 when it does not convert.
    ///
    /// A host tells a text that is no number from a stored 0 this way, by
    /// the library's own rules: it reads the text in the String form and
    /// checks it here. Like the typed reads, these follow the global locale.
    /// They need no document, never fail and change nothing else. Added in
    /// 1.2.0.
    static int ConvertText(const std::string& strText, int& Value);
    static int ConvertText(const std::string& strText, unsigned int& Value);
    static int ConvertText(const std::string& strText, float& Value);
    static int ConvertText(const std::string& strText, double& Value);
    static int ConvertText(const std::string& strText, unsigned long long& Value);
    /// @}

    /// @name No copies
    /// A facade is the one owner of its document, so it can't be copied or
    /// assigned; a host that needs a second document makes a second facade.
    /// @{
    KQ_GXMLParser(const KQ_GXMLParser&) = delete;
    KQ_GXMLParser& operator=(const KQ_GXMLParser&) = delete;
    /// @}

private:
    zrXMLParser* m_pzrParser;
};

}  // namespace KQ

#endif
