// Reading from files: every failure gives 0, leaves the tree alone and says
// why; a file is read as the same text parses; and the fault a call records
// is cleared by the next successful read or save. Saving: test_saving.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "file_support.h"
#include "test_support.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;
using KQ::XmlError;

// A tree whose text holds bytes a text-mode stream might change.
void Populate(KQ_GXMLParser& parser) {
    iXmlElement* root = parser.GetCreateRootElement("doc");
    root->AddAttribute("line", std::string("a\r\nb"));
    root->AddChildElement("item", std::string("x\r\ny\x1a\xC3\xA9"));
    root->AddChildElement("empty");
}

// Makes a file of nSize bytes that starts with strHead and holds zero bytes
// after it, without writing them: the file system stores no blocks for them.
void MakeSparse(const std::string& strPath, const std::string& strHead, off_t nSize) {
    const int fd = open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_NE(fd, -1) << std::strerror(errno);
    EXPECT_EQ(write(fd, strHead.data(), strHead.size()), static_cast<ssize_t>(strHead.size()));
    EXPECT_EQ(ftruncate(fd, nSize), 0) << std::strerror(errno);
    close(fd);
}

// Makes a socket file at strPath.
void MakeSocket(const std::string& strPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_NE(fd, -1);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(strPath.size(), sizeof address.sun_path);
    strPath.copy(address.sun_path, strPath.size());
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    close(fd);
}

class Files : public testing::Test {
protected:
    ScratchFolder m_scratch;
    std::string Path(const std::string& strName) const { return m_scratch.Path(strName); }
    void Write(const std::string& strName, const std::string& strBytes) const { m_scratch.Write(strName, strBytes); }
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

// A symbolic link is read as the file it names, and a file's text ends at its
// first zero byte: a sparse file of gigabytes after a small document reads
// at once, as the document.
TEST_F(Files, LoadFollowsLinksAndEndsAtTheFirstZeroByte) {
    Write("in.xml", "<doc>linked</doc>");
    ASSERT_EQ(symlink("in.xml", Path("link.xml").c_str()), 0);
    ASSERT_EQ(symlink(Path("link.xml").c_str(), Path("chain.xml").c_str()), 0);
    MakeSparse(Path("sparse.xml"), "<doc>head</doc>", off_t{3} << 30);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"link.xml", "<doc>linked</doc>\n"},
        {"chain.xml", "<doc>linked</doc>\n"},
        {"sparse.xml", "<doc>head</doc>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        KQ_GXMLParser parser;
        ASSERT_EQ(parser.LoadFromFile(Path(c.first)), 1) << FaultView(parser);
        EXPECT_EQ(parser.GetXml(), c.second);
        EXPECT_TRUE(FaultView(parser).IsClear());
    }
}

// A refused file says why: the code, the system's errno, and a message that
// names the file. The position is given for malformed text only.
TEST_F(Files, LoadFailuresGiveCodeAndLeaveTreeAlone) {
    Write("zero.xml", "");
    Write("blank.xml", " \r\n\t\n");
    Write("bad.xml", "<doc><open></doc>");
    Write("mark.xml", "\xEF\xBB\xBF");
    Write("markblank.xml", "\xEF\xBB\xBF \r\n\t\n");
    Write("good.xml", "<other/>");
    MakeSparse(Path("zeros3.xml"), "", off_t{3} << 30);
    MakeSparse(Path("zeros40.xml"), "", off_t{40} << 30);
    MakeSparse(Path("blankzeros.xml"), "  \n", off_t{3} << 30);
    std::filesystem::create_directory(m_scratch.Folder() / "folder.xml");
    ASSERT_EQ(symlink("folder.xml", Path("folderlink.xml").c_str()), 0);
    ASSERT_EQ(symlink("nothing.xml", Path("dangling.xml").c_str()), 0);
    ASSERT_EQ(symlink("loop2.xml", Path("loop1.xml").c_str()), 0);
    ASSERT_EQ(symlink("loop1.xml", Path("loop2.xml").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("fifo.xml").c_str(), 0666), 0);
    MakeSocket(Path("socket.xml"));

    // kText: refused by the reader for what the text holds; its code and
    // position are the reader's.
    constexpr auto kText = XmlError::UnclosedElement;
    struct Case {
        const char* name;
        std::string path;
        XmlError code;
        int nSystemCode;
    };
    const std::vector<Case> cases = {
        {"missing file", Path("missing.xml"), XmlError::FileNotOpened, ENOENT},
        {"missing folder", Path("nowhere/in.xml"), XmlError::FileNotOpened, ENOENT},
        {"below a file", Path("good.xml/in.xml"), XmlError::FileNotOpened, ENOTDIR},
        {"link to nothing", Path("dangling.xml"), XmlError::FileNotOpened, ENOENT},
        {"loop of links", Path("loop1.xml"), XmlError::FileNotOpened, ELOOP},
        {"empty path", "", XmlError::FileNotOpened, ENOENT},
        // The part before the zero byte names a readable file.
        {"embedded zero byte", Path("good.xml") + std::string(1, '\0') + "junk", XmlError::FileNotOpened, EINVAL},
        {"directory", Path("folder.xml"), XmlError::FileNotRegular, 0},
        {"link to a directory", Path("folderlink.xml"), XmlError::FileNotRegular, 0},
        {"FIFO without a writer", Path("fifo.xml"), XmlError::FileNotRegular, 0},
        {"socket", Path("socket.xml"), XmlError::FileNotRegular, 0},
        {"character device", "/dev/null", XmlError::FileNotRegular, 0},
        {"zero bytes", Path("zero.xml"), XmlError::EmptyText, 0},
        {"whitespace only", Path("blank.xml"), XmlError::EmptyText, 0},
        {"byte-order mark only", Path("mark.xml"), XmlError::EmptyText, 0},
        {"byte-order mark and whitespace", Path("markblank.xml"), XmlError::EmptyText, 0},
        {"3 GB of zero bytes", Path("zeros3.xml"), XmlError::EmptyText, 0},
        {"40 GB of zero bytes", Path("zeros40.xml"), XmlError::EmptyText, 0},
        {"whitespace and 3 GB of zero bytes", Path("blankzeros.xml"), XmlError::EmptyText, 0},
        {"malformed", Path("bad.xml"), kText, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.LoadFromFile(c.path), 0);
        EXPECT_EQ(parser.GetXml(), before);
        const FaultView fault(parser);
        EXPECT_EQ(fault.nSystemCode, c.nSystemCode) << fault;
        if (c.code == kText) {
            EXPECT_GE(fault.code, XmlError::UnclosedElement) << fault;
            EXPECT_LT(fault.code, XmlError::SaveNotOpened) << fault;
            EXPECT_GT(fault.nLine, 0) << fault;
        } else {
            EXPECT_EQ(fault.code, c.code) << fault;
            EXPECT_EQ(fault.nLine, 0) << fault;
            EXPECT_EQ(fault.nColumn, 0) << fault;
            EXPECT_EQ(fault.nOffset, 0u) << fault;
        }
        EXPECT_EQ(fault.nStartLine == 0, fault.code != XmlError::MismatchedEndTag) << fault;
        const std::string strName = std::filesystem::path(c.path).filename().string();
        if (!c.path.empty() && c.nSystemCode != EINVAL) {
            EXPECT_NE(fault.strMessage.find(strName), std::string::npos) << fault;
        }
        if (c.nSystemCode != 0) {
            EXPECT_NE(fault.strMessage.find(std::strerror(c.nSystemCode)), std::string::npos) << fault;
        }
    }
}

TEST_F(Files, MessagesNameTheFileAndTheReason) {
    std::filesystem::create_directory(m_scratch.Folder() / "folder");
    Write("blank.xml", "\n");
    const std::string strMissing = Path("missing.xml");
    struct Case {
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {strMissing, "cannot open '" + strMissing + "': " + std::strerror(ENOENT)},
        {Path("folder"), "cannot read '" + Path("folder") + "': not a regular file"},
        {Path("blank.xml"), "'" + Path("blank.xml") + "': the text is empty or only whitespace"},
        // Control bytes are spelled out, so that the message is one line,
        // and so are bytes that are not UTF-8; printable UTF-8 stays.
        {std::string("a\nb") + std::string(1, '\0') + "c",
         std::string("cannot open 'a\\x0ab\\x00c': ") + std::strerror(EINVAL)},
        {"\x1b[31m\x7f\t", std::string("cannot open '\\x1b[31m\\x7f\\x09': ") + std::strerror(ENOENT)},
        {Path("caf\xC3\xA9\xFF\xE2\x80\xA8.xml"),
         "cannot open '" + Path("caf\xC3\xA9\\xff\\xe2\\x80\\xa8.xml") + "': " + std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        KQ_GXMLParser parser;
        EXPECT_EQ(parser.LoadFromFile(c.path), 0);
        EXPECT_EQ(parser.GetErrorMessage(), c.message);
    }
}

TEST_F(Files, LoadUnreadableFileGivesFileNotOpened) {
    Write("locked.xml", "<doc/>");
    ASSERT_EQ(chmod(Path("locked.xml").c_str(), 0), 0);
    ASSERT_EQ(chmod(m_scratch.Folder().c_str(), 0755), 0);
    // Only the file's own mode keeps the unprivileged user out.
    const std::string strPath = Path("locked.xml");
    EXPECT_EQ(Unprivileged([&strPath] {
                  KQ_GXMLParser parser;
                  Populate(parser);
                  const std::string before = parser.GetXml();
                  if (parser.LoadFromFile(strPath) != 0 || parser.GetXml() != before) {
                      return std::string("the load was not refused or changed the tree");
                  }
                  if (parser.GetErrorCode() != XmlError::FileNotOpened || parser.GetErrorSystemCode() != EACCES) {
                      return "refused with code " + std::to_string(static_cast<int>(parser.GetErrorCode())) +
                             ", errno " + std::to_string(parser.GetErrorSystemCode());
                  }
                  return std::string();
              }),
              "");
}

// A FIFO is refused without being opened for reading: a writer waiting for a
// reader is not woken (it would write into a FIFO that nobody reads), and
// what is in a FIFO stays there for its reader.
TEST_F(Files, LoadLeavesFifosAndTheirWritersAlone) {
    const std::string strFifo = Path("fifo.xml");
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0666), 0);
    const pid_t writer = fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
        const int fd = open(strFifo.c_str(), O_WRONLY);
        const bool bWritten = fd >= 0 && write(fd, "waited", 6) == 6;
        if (fd >= 0) {
            close(fd);
        }
        _exit(bWritten ? 0 : 1);
    }
    KQ_GXMLParser parser;
    EXPECT_EQ(parser.LoadFromFile(strFifo), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::FileNotRegular);
    const int reader = open(strFifo.c_str(), O_RDONLY);
    ASSERT_NE(reader, -1);
    std::string strRead;
    char buffer[64];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
        strRead.append(buffer, static_cast<std::size_t>(n));
    }
    close(reader);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed: status " << status;
    EXPECT_EQ(strRead, "waited");

    const int both = open(strFifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_NE(both, -1);
    ASSERT_EQ(write(both, "queued", 6), 6);
    EXPECT_EQ(parser.LoadFromFile(strFifo), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::FileNotRegular);
    EXPECT_EQ(read(both, buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer, 6), "queued");
    close(both);
}

// A regular file whose bytes can't be read: the memory of a process, as
// /proc shows it, fails a read of its first page. Reading gives FileNotRead
// with the errno. Files that give a length of 0 are read to their end all
// the same (as /proc's are), and then refused for what they hold.
TEST_F(Files, LoadOfAFileThatCannotBeReadGivesFileNotRead) {
    struct stat st = {};
    if (stat("/proc/self/mem", &st) != 0 || !S_ISREG(st.st_mode)) {
        GTEST_SKIP() << "/proc is not here";
    }
    KQ_GXMLParser parser;
    Populate(parser);
    const std::string before = parser.GetXml();
    EXPECT_EQ(parser.LoadFromFile("/proc/self/mem"), 0);
    EXPECT_EQ(parser.GetXml(), before);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::FileNotRead);
    EXPECT_EQ(parser.GetErrorSystemCode(), EIO);

    ASSERT_EQ(stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    EXPECT_EQ(parser.LoadFromFile("/proc/self/status"), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::UnterminatedText) << FaultView(parser);
}

// Another process that cuts and rewrites the file again and again while it
// is read never ends the reader: each read gives the whole document or
// refuses what it found, and the tree is either the document or as it was.
TEST_F(Files, LoadWhileAnotherProcessCutsAndRewritesTheFile) {
    std::string text = "<doc>";
    for (int i = 0; i < 10000; ++i) {
        text += "<item n=\"" + std::to_string(i) + "\">text</item>";
    }
    text += "</doc>";
    Write("busy.xml", text);
    const std::string strPath = Path("busy.xml");
    const pid_t writer = fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
        // Ends with the test, also when the test itself ends abnormally.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Cuts the file at a point that moves around it, and writes the rest
        // back, until it is killed.
        const int fd = open(strPath.c_str(), O_WRONLY);
        for (std::size_t n = 0;; n = (n * 7919 + 4099) % text.size()) {
            if (fd < 0 || ftruncate(fd, static_cast<off_t>(n)) != 0 ||
                pwrite(fd, text.data() + n, text.size() - n, static_cast<off_t>(n)) < 0) {
                _exit(1);
            }
        }
    }
    KQ_GXMLParser expected;
    ASSERT_EQ(expected.Parser(text), 1);
    int nWhole = 0;
    int nRefused = 0;
    for (int i = 0; i < 100; ++i) {
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        KQ_GXMLParser fresh;
        if (fresh.LoadFromFile(strPath) == 1) {
            ++nWhole;
            EXPECT_TRUE(fresh.GetXml() == expected.GetXml()) << "read " << fresh.GetXml().size() << " bytes";
        } else {
            ++nRefused;
            EXPECT_NE(fresh.GetErrorCode(), XmlError::FileNotRead) << FaultView(fresh);
        }
        if (parser.LoadFromFile(strPath) == 0) {
            EXPECT_EQ(parser.GetXml(), before);
        }
    }
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped early: status " << status;
    EXPECT_GT(nRefused, 0) << "the file was never read while it was cut";
}

// A host may have closed its standard input, so that the next file opened
// gets descriptor 0: reads and saves work with it like any other, and close
// it again.
TEST_F(Files, LoadAndSaveWithStandardInputClosed) {
    Write("in.xml", "<doc>read</doc>");
    Write("linked.xml", "<old/>");
    ASSERT_EQ(link(Path("linked.xml").c_str(), Path("other.xml").c_str()), 0);
    EXPECT_EQ(InChild([this] {
                  close(0);
                  std::string strProblems;
                  KQ_GXMLParser parser;
                  if (parser.LoadFromFile(Path("in.xml")) != 1) {
                      strProblems += "load; ";
                  }
                  for (const char* name : {"in.xml", "new.xml", "linked.xml"}) {
                      if (parser.SaveToFile(Path(name)) != 1 || ReadFile(Path(name)) != parser.GetXml()) {
                          strProblems += std::string("save to ") + name + "; ";
                      }
                  }
                  if (fcntl(0, F_GETFD) != -1) {
                      strProblems += "descriptor 0 left open; ";
                  }
                  return strProblems;
              }),
              "");
}

// Every read and save closes what it opened and unmaps what it mapped,
// whichever way it ends.
TEST_F(Files, NoDescriptorOrMappingOutlivesACall) {
    Write("good.xml", "<doc><item>text</item></doc>");
    Write("bad.xml", "<doc><item>text</doc>");
    Write("blank.xml", "  ");
    std::filesystem::create_directory(m_scratch.Folder() / "folder");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    const std::vector<std::string> reads = {Path("good.xml"),    Path("bad.xml"), Path("blank.xml"),
                                            Path("missing.xml"), Path("folder"),  Path("fifo")};
    const std::vector<std::string> saves = {Path("saved.xml"), Path("folder"), Path("nowhere/saved.xml"), "/dev/null",
                                            "/dev/full"};
    const int nBefore = OpenDescriptors();
    for (int i = 0; i < 20; ++i) {
        for (const std::string& strPath : reads) {
            KQ_GXMLParser parser;
            parser.LoadFromFile(strPath);
        }
        for (const std::string& strPath : saves) {
            KQ_GXMLParser parser;
            parser.GetCreateRootElement("doc");
            parser.SaveToFile(strPath);
        }
    }
    EXPECT_EQ(OpenDescriptors(), nBefore);
    EXPECT_EQ(MappingsIn(m_scratch.Folder()), std::vector<std::string>());
}

// The fault is the last call's: a successful Parser, LoadFromFile or
// SaveToFile clears it whole, and a failure replaces it whole, as if it were
// the facade's first call. Other calls leave it alone.
TEST_F(Files, TheNextCallClearsOrReplacesTheFault) {
    Write("good.xml", "<doc>file</doc>");
    Write("bad.xml", "<doc>\n  <a>\n</doc>");
    using Call = std::function<int(KQ_GXMLParser&)>;
    struct Named {
        const char* name;
        Call call;
    };
    const std::vector<Named> failures = {
        {"Parser of an empty text", [](KQ_GXMLParser& p) { return p.Parser(""); }},
        {"Parser of a mismatched end tag", [](KQ_GXMLParser& p) { return p.Parser("<a>\n<b>\n</a>"); }},
        {"LoadFromFile of a missing file", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("missing.xml")); }},
        {"LoadFromFile of a malformed file", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("bad.xml")); }},
        {"SaveToFile into a missing folder",
         [this](KQ_GXMLParser& p) { return p.SaveToFile(Path("nowhere/out.xml")); }},
        {"SaveToFile into a full device", [](KQ_GXMLParser& p) { return p.SaveToFile("/dev/full"); }},
    };
    const std::vector<Named> successes = {
        {"Parser", [](KQ_GXMLParser& p) { return p.Parser("<doc/>"); }},
        {"LoadFromFile", [this](KQ_GXMLParser& p) { return p.LoadFromFile(Path("good.xml")); }},
        {"SaveToFile", [this](KQ_GXMLParser& p) { return p.SaveToFile(Path("out.xml")); }},
    };
    const std::vector<Named> others = {
        {"GetXml", [](KQ_GXMLParser& p) { return static_cast<int>(p.GetXml().size()); }},
        {"GetCreateRootElement and element calls",
         [](KQ_GXMLParser& p) {
             iXmlElement* root = p.GetCreateRootElement("renamed");
             root->AddChildElement("child", 1);
             return root->RemoveChildElement("child");
         }},
    };
    EXPECT_TRUE(FaultView(KQ_GXMLParser()).IsClear());
    for (const Named& failure : failures) {
        SCOPED_TRACE(failure.name);
        KQ_GXMLParser alone;
        EXPECT_EQ(failure.call(alone), 0);
        const FaultView expected(alone);
        EXPECT_NE(expected.code, XmlError::None);
        EXPECT_NE(expected.strMessage, "");
        for (const Named& success : successes) {
            SCOPED_TRACE(success.name);
            KQ_GXMLParser parser;
            failure.call(parser);
            for (const Named& other : others) {
                other.call(parser);
                EXPECT_TRUE(FaultView(parser) == expected) << other.name << " changed it to " << FaultView(parser);
            }
            EXPECT_EQ(success.call(parser), 1);
            EXPECT_TRUE(FaultView(parser).IsClear()) << FaultView(parser);
        }
        for (const Named& earlier : failures) {
            SCOPED_TRACE(std::string("after ") + earlier.name);
            KQ_GXMLParser parser;
            earlier.call(parser);
            failure.call(parser);
            EXPECT_TRUE(FaultView(parser) == expected) << FaultView(parser) << " instead of " << expected;
        }
    }
}

}  // namespace
