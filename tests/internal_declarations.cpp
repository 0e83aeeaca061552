// src/zrXMLParser.h, included alone, declares every internal class: a folder
// header it stops including, or one that needs another first, fails to
// compile here. The test touches a declaration of each folder.
#include "zrXMLParser.h"

#include <gtest/gtest.h>

#include <string>

TEST(Declarations, EveryFolderThroughTheOneHeader) {
    zrXMLParser document;
    ASSERT_EQ(document.Parser("<a b='7'>\n<c/></a>"), 1);
    auto* pRoot = static_cast<zrXmlElement*>(document.GetRootElement());
    EXPECT_TRUE(NameMatch(pRoot->Name(), "a"));
    EXPECT_EQ(zrXmlValue(pRoot->GetAttributeString("b")).GetXmlValueInt(), 7);
    zrElementLocation location;
    ASSERT_TRUE(document.ElementLocation(pRoot->FindChildElement("c"), location));
    EXPECT_EQ(location.nLine, 2);
    EXPECT_EQ(EncodingOf("<a/>"), zrTextEncoding::Utf8);
    EXPECT_EQ(FaultMessage(document.LastFault()), "");
    EXPECT_EQ(NumberToText(12), "12");
    zrDescriptor none;
    EXPECT_FALSE(none.IsOpen());
}
