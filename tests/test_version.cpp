// The version macros of the public header agree with the version the build
// system gives the library (its file name and SONAME, the CMake package and
// the pkg-config file all come from that one).
#include <KQ_XMLParser.h>
#include <gtest/gtest.h>

TEST(Version, MacrosMatchTheProjectVersion) {
    EXPECT_EQ(KQ_XMLPARSER_VERSION_MAJOR, KQ_PROJECT_VERSION_MAJOR);
    EXPECT_EQ(KQ_XMLPARSER_VERSION_MINOR, KQ_PROJECT_VERSION_MINOR);
    EXPECT_EQ(KQ_XMLPARSER_VERSION_PATCH, KQ_PROJECT_VERSION_PATCH);
}

TEST(Version, CombinedNumberOrdersReleases) {
    EXPECT_EQ(KQ_XMLPARSER_VERSION,
              KQ_PROJECT_VERSION_MAJOR * 10000 + KQ_PROJECT_VERSION_MINOR * 100 + KQ_PROJECT_VERSION_PATCH);
    // Hosts test for a feature's first version in #if, so the preprocessor
    // must compute the same number.
#if KQ_XMLPARSER_VERSION != KQ_PROJECT_VERSION_MAJOR * 10000 + KQ_PROJECT_VERSION_MINOR * 100 + KQ_PROJECT_VERSION_PATCH
    ADD_FAILURE() << "KQ_XMLPARSER_VERSION is not a preprocessor constant of the right value";
#endif
}
