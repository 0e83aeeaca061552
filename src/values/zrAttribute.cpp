// The attribute record's setters. A record is a name and a value, neither
// checked nor escaped; the element's attribute operations that find and edit
// records are in tree/zrXmlElementAttributes.cpp.
#include "values/zrAttribute.h"

int zrAttribute::SetAttributeName(std::string strName) {
    m_strAttributeName = std::move(strName);
    return 1;
}

int zrAttribute::SetAttributeValue(zrXmlValue attrvalue) {
    m_XmlValue = std::move(attrvalue);
    return 1;
}
