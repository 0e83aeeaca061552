// Reading from and saving to files: every failure gives 0 and leaves the tree
// alone, and a saved file holds exactly the bytes GetXml returns.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;

class Files : public testing::Test {
protected:
    void SetUp() override {
        std::string strPattern = TempPath("files_XXXXXX");
        ASSERT_NE(mkdtemp(&strPattern[0]), nullptr);
        m_dir = strPattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(m_dir / "locked.xml", std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A tree whose text holds bytes a text-mode stream might change.
    static void Populate(KQ_GXMLParser& parser) {
        iXmlElement* root = parser.GetCreateRootElement("doc");
        root->AddAttribute("line", std::string("a\r\nb"));
        root->AddChildElement("item", std::string("x\r\ny\x1a\xC3\xA9"));
        root->AddChildElement("empty");
    }

    std::filesystem::path m_dir;
};

TEST_F(Files, LoadReadsFileLikeParser) {
    Write("in.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<doc a=\"1\">\r\n  <item>v\r\nw</item>\r\n</doc>\r\n");
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.LoadFromFile(Path("in.xml")), 1);
    EXPECT_EQ(parser.GetXml(), "<doc a=\"1\">\n    <item>v\nw</item>\n</doc>\n");

    // An element of many attributes, which are read aside from tinyxml2's
    // parse, reads from a file as from a string.
    std::string wide = "<doc>\r\n<item";
    for (int i = 0; i < 4000; ++i) {
        wide += " a" + std::to_string(i) + "=\"&#x41;\r\n\"";
    }
    wide += "/>\r\n</doc>";
    Write("wide.xml", wide);
    KQ_GXMLParser fromFile;
    KQ_GXMLParser fromString;
    ASSERT_EQ(fromFile.LoadFromFile(Path("wide.xml")), 1);
    ASSERT_EQ(fromString.Parser(wide), 1);
    EXPECT_TRUE(fromFile.GetXml() == fromString.GetXml());
    EXPECT_EQ(fromFile.GetRootElement()->FindChildElement("item")->GetAttributeString("a3999"), "A\n");
}

TEST_F(Files, LoadFailuresGiveZeroAndLeaveTreeAlone) {
    Write("zero.xml", "");
    Write("blank.xml", " \r\n\t\n");
    Write("bad.xml", "<doc><open></doc>");
    Write("mark.xml", "\xEF\xBB\xBF");
    Write("markblank.xml", "\xEF\xBB\xBF \r\n\t\n");
    std::string references = "<doc>";
    for (int i = 0; i < 40000; ++i) {
        references += "&#1";
    }
    Write("references.xml", references + "</doc>");
    Write("good.xml", "<other/>");
    std::filesystem::create_directory(m_dir / "folder.xml");
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing file", Path("missing.xml")},
        {"missing folder", Path("nowhere/in.xml")},
        {"zero bytes", Path("zero.xml")},
        {"whitespace only", Path("blank.xml")},
        {"malformed", Path("bad.xml")},
        {"byte-order mark only", Path("mark.xml")},
        {"byte-order mark and whitespace", Path("markblank.xml")},
        {"beyond the reading budget", Path("references.xml")},
        {"directory", Path("folder.xml")},
        {"empty path", ""},
        // The part before the zero byte names a readable file.
        {"embedded zero byte", Path("good.xml") + std::string(1, '\0') + "junk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.LoadFromFile(c.path), 0);
        EXPECT_EQ(parser.GetXml(), before);
    }
}

TEST_F(Files, LoadUnreadableFileGivesZero) {
    Write("locked.xml", "<doc/>");
    ASSERT_EQ(chmod(Path("locked.xml").c_str(), 0), 0);
    const auto refusedUntouched = [this] {
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        return parser.LoadFromFile(Path("locked.xml")) == 0 && parser.GetXml() == before;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(refusedUntouched());
        return;
    }
    // Root reads any file, so the load runs in a child that drops to the
    // unprivileged user "nobody"; only the file's own mode keeps it out.
    ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(2);
        }
        _exit(refusedUntouched() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the load was not refused or changed the tree; 2: could not drop privileges";
}

TEST_F(Files, SaveWritesGetXmlBytesAndTruncates) {
    KQ_GXMLParser parser;
    Populate(parser);
    const std::string text = parser.GetXml();
    Write("out.xml", std::string(text.size() * 3, 'Z'));

    ASSERT_EQ(parser.SaveToFile(Path("out.xml")), 1);
    EXPECT_EQ(Read(Path("out.xml")), text);
    ASSERT_EQ(parser.SaveToFile(Path("new.xml")), 1);
    EXPECT_EQ(Read(Path("new.xml")), text);
    EXPECT_EQ(parser.GetXml(), text);

    KQ_GXMLParser reread;
    ASSERT_EQ(reread.LoadFromFile(Path("out.xml")), 1);
    EXPECT_EQ(reread.GetRootElement()->GetChildElementString("item"), "x\ny\x1a\xC3\xA9");
}

TEST_F(Files, SaveFailuresGiveZeroAndLeaveTreeAlone) {
    std::filesystem::create_directory(m_dir / "folder");
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing folder", Path("nowhere/out.xml")},
        {"directory", Path("folder")},
        {"empty path", ""},
        {"embedded zero byte", Path("cut") + std::string(1, '\0') + "rest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.SaveToFile(c.path), 0);
        EXPECT_EQ(parser.GetXml(), before);
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir / "cut"));
}

// /dev/full opens fine and fails every write: a short text only fails when
// the stream is flushed on close, a long one already while writing.
TEST_F(Files, SaveToFullDeviceGivesZero) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "/dev/full is not available";
    }
    for (std::size_t size : {std::size_t{10}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        KQ_GXMLParser parser;
        Populate(parser);
        parser.GetRootElement()->AddChildElement("big", std::string(size, 'b'));
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.SaveToFile("/dev/full"), 0);
        EXPECT_EQ(parser.GetXml(), before);
    }
}

// Every path through LoadFromFile and SaveToFile, success and failure, closes
// what it opened: the process holds as many descriptors after many calls as
// before them.
TEST_F(Files, NoCallLeavesAFileOpen) {
    if (!std::filesystem::exists("/proc/self/fd")) {
        GTEST_SKIP() << "/proc/self/fd is not available";
    }
    Write("good.xml", "<doc a=\"1\"><item>x</item></doc>");
    Write("bad.xml", "<doc><open></doc>");
    Write("zero.xml", "");
    std::string deep;
    for (int i = 0; i < 200; ++i) {
        deep += "<d>x";
    }
    for (int i = 0; i < 200; ++i) {
        deep += "</d>";
    }
    Write("deep.xml", deep);
    std::filesystem::create_directory(m_dir / "folder");
    const auto openDescriptors = [] {
        std::size_t n = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
             it != std::filesystem::directory_iterator(); ++it) {
            ++n;
        }
        return n;
    };
    struct Case {
        const char* name;
        std::function<int(KQ_GXMLParser&)> call;
        int result;
    };
    const std::vector<Case> cases = {
        {"load", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("good.xml")); }, 1},
        {"load malformed", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("bad.xml")); }, 0},
        {"load zero bytes", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("zero.xml")); }, 0},
        {"load nested too deep", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("deep.xml")); }, 0},
        {"load a directory", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("folder")); }, 0},
        {"load a missing file", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("missing.xml")); }, 0},
        {"save", [this](KQ_GXMLParser& p) { return p.SaveToFile(Path("out.xml")); }, 1},
        {"save over a directory", [this](KQ_GXMLParser& p) { return p.SaveToFile(Path("folder")); }, 0},
        {"save to a full device",
         [](KQ_GXMLParser& p) { return std::filesystem::exists("/dev/full") ? p.SaveToFile("/dev/full") : 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        Populate(parser);
        const std::size_t nBefore = openDescriptors();
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(c.call(parser), c.result);
        }
        EXPECT_EQ(openDescriptors(), nBefore);
    }
}

}  // namespace
