// An attribute as a name and a value.
#ifndef ZR_ATTRIBUTE_H
#define ZR_ATTRIBUTE_H

#include <string>
#include <utility>

#include "values/zrXmlValue.h"

class zrAttribute {
public:
    zrAttribute() = default;
    // Both arguments are moved into place, so a caller handing over temporaries pays for no copy
    // of the text.
    zrAttribute(std::string strName, zrXmlValue attrvalue)
        : m_XmlValue(std::move(attrvalue)), m_strAttributeName(std::move(strName)) {}

    int SetAttributeName(std::string strName);
    int SetAttributeValue(zrXmlValue attrvalue);
    std::string GetAttributeName() const { return m_strAttributeName; }
    const std::string& Name() const { return m_strAttributeName; }
    // Changes made through this reference reach the stored record, but it does not follow the
    // record when its list moves it.
    zrXmlValue& GetAttributeValue() { return m_XmlValue; }
    const zrXmlValue& GetAttributeValue() const { return m_XmlValue; }

private:
    zrXmlValue m_XmlValue;
    std::string m_strAttributeName;
};

#endif
