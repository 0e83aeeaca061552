#include "zrXMLParser.h"

int zrAttribute::SetAttributeName(std::string strName) {
    m_strAttributeName = std::move(strName);
    return 1;
}

int zrAttribute::SetAttributeValue(zrXmlValue attrvalue) {
    m_XmlValue = std::move(attrvalue);
    return 1;
}
