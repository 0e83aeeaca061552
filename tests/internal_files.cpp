// Files whose device misbehaves: the system calls that read, write, flush and
// close files are replaced for this executable (FileText.h), so that a write
// that takes nothing, a close that reports a late error, a flush that fails,
// a read that fails or returns a little at a time, and a file that changes
// while it is read can be made on demand, and the order of the calls seen. Every close is checked to close an open
// descriptor, once. The mappings that large files are read into are counted,
// and can be made to fail.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "KQ_XMLParser.h"
#include "file_support.h"
#include "files/FileText.h"
#include "test_support.h"
#include "wide_text.h"

namespace {

// What the replaced calls do instead of the system's own; empty: the
// system's own. Each test sets them through a Faults and no other way.
std::function<ssize_t(int, void*, std::size_t, off_t)> g_read;
std::function<ssize_t(int, const void*, std::size_t)> g_write;
std::function<int(int)> g_sync;
std::function<int(int)> g_close;
std::function<void*(std::size_t)> g_map;
// The bytes mapped and unmapped since the test began.
std::size_t g_nMapped = 0;
std::size_t g_nUnmapped = 0;
// Descriptors closed that were not open: closed twice, or never opened.
std::vector<int> g_closedUnopened;

// The replacements for one test, undone when it ends however it ends.
class Faults {
public:
    Faults() {
        g_closedUnopened.clear();
        g_nMapped = 0;
        g_nUnmapped = 0;
    }
    ~Faults() {
        g_read = nullptr;
        g_write = nullptr;
        g_sync = nullptr;
        g_close = nullptr;
        g_map = nullptr;
    }
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;
};

}  // namespace

ssize_t zrReadAt(int fd, void* pBytes, std::size_t nBytes, off_t nOffset) {
    return g_read ? g_read(fd, pBytes, nBytes, nOffset) : ::pread(fd, pBytes, nBytes, nOffset);
}

ssize_t zrWrite(int fd, const void* pBytes, std::size_t nBytes) {
    return g_write ? g_write(fd, pBytes, nBytes) : ::write(fd, pBytes, nBytes);
}

int zrSync(int fd) { return g_sync ? g_sync(fd) : ::fsync(fd); }

int zrClose(int fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
        g_closedUnopened.push_back(fd);
    }
    return g_close ? g_close(fd) : ::close(fd);
}

void* zrMapMemory(std::size_t nBytes) {
    void* pBytes =
        g_map ? g_map(nBytes) : ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pBytes != MAP_FAILED) {
        g_nMapped += nBytes;
    }
    return pBytes;
}

int zrUnmapMemory(void* pBytes, std::size_t nBytes) {
    g_nUnmapped += nBytes;
    return ::munmap(pBytes, nBytes);
}

namespace {

using KQ::KQ_GXMLParser;
using KQ::XmlError;

class Files : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(g_closedUnopened, std::vector<int>()) << "descriptors closed that were not open";
    }

    Faults m_faults;
    ScratchFolder m_scratch;
    std::string Path(const std::string& strName) const { return m_scratch.Path(strName); }
    void Write(const std::string& strName, const std::string& strBytes) const { m_scratch.Write(strName, strBytes); }
};

std::string Saved(const std::string& strName) {
    KQ_GXMLParser parser;
    parser.GetCreateRootElement(strName)->AddChildElement("item", std::string(100, 'x'));
    return parser.GetXml();
}

// A save that fails once its file is written leaves the file it was to
// replace as it was, and no file beside it: a device that takes no byte, and
// a close that reports what the device could not store. A file written in
// place says so too.
TEST_F(Files, WritesThatTakeNothingAndLateCloseErrorsFailTheSave) {
    std::filesystem::create_directory(m_scratch.Folder() / "linked");
    Write("linked/first.xml", "<old/>");
    ASSERT_EQ(link(Path("linked/first.xml").c_str(), Path("linked/second.xml").c_str()), 0);
    struct Fault {
        const char* name;
        std::function<void()> arm;
        XmlError code;
        int nSystemCode;
    };
    const std::vector<Fault> faults = {
        {"write of nothing", [] { g_write = [](int, const void*, std::size_t) { return ssize_t{0}; }; },
         XmlError::SaveNotWritten, ENOSPC},
        {"late close error",
         [] {
             g_close = [](int fd) {
                 ::close(fd);
                 errno = EIO;
                 return -1;
             };
         },
         XmlError::SaveNotClosed, EIO},
    };
    KQ_GXMLParser parser;
    parser.GetCreateRootElement("doc")->AddChildElement("item", std::string(100, 'x'));
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        Write("old.xml", "<old/>");
        const std::vector<std::string> names = m_scratch.Names();
        const int nOpen = OpenDescriptors();
        fault.arm();
        for (const char* strName : {"old.xml", "new.xml", "linked/first.xml"}) {
            SCOPED_TRACE(strName);
            EXPECT_EQ(parser.SaveToFile(Path(strName)), 0);
            EXPECT_EQ(parser.GetErrorCode(), fault.code);
            EXPECT_EQ(parser.GetErrorSystemCode(), fault.nSystemCode);
        }
        g_write = nullptr;
        g_close = nullptr;
        EXPECT_EQ(ReadFile(Path("old.xml")), "<old/>");
        EXPECT_EQ(m_scratch.Names(), names);
        EXPECT_EQ(m_scratch.Names("linked"), (std::vector<std::string>{"first.xml", "second.xml"}));
        EXPECT_EQ(OpenDescriptors(), nOpen);
    }
    ASSERT_EQ(parser.SaveToFile(Path("old.xml")), 1);
    EXPECT_EQ(ReadFile(Path("old.xml")), parser.GetXml());
}

// A save flushes the new file once it is written, and its folder once the
// file is renamed into place: after a power cut the file holds the old text
// or the new one. A file written in place is flushed itself. A folder that
// fails to flush fails the save with its errno, the new text in place.
TEST_F(Files, SavesFlushTheWrittenFileThenItsFolder) {
    Write("old.xml", "<old/>");
    Write("first.xml", "<old/>");
    ASSERT_EQ(link(Path("first.xml").c_str(), Path("second.xml").c_str()), 0);
    const std::string text = Saved("doc");
    std::string strPath;
    std::vector<std::string> calls;
    const auto note = [&calls](const std::string& strCall) {
        if (calls.empty() || calls.back() != strCall) {
            calls.push_back(strCall);
        }
    };
    g_write = [&note](int fd, const void* pBytes, std::size_t nBytes) {
        note("write");
        return ::write(fd, pBytes, nBytes);
    };
    g_sync = [&](int fd) {
        struct stat st = {};
        EXPECT_EQ(fstat(fd, &st), 0);
        const std::string strIn = ReadFile(strPath) == text ? "new text in place" : "not in place yet";
        note(S_ISDIR(st.st_mode) ? "folder flushed, " + strIn
                                 : "file of " + std::to_string(st.st_size) + " bytes flushed, " + strIn);
        return ::fsync(fd);
    };
    const std::string strWritten = "file of " + std::to_string(text.size()) + " bytes flushed, ";
    struct Case {
        const char* name;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"old.xml", {"write", strWritten + "not in place yet", "folder flushed, new text in place"}},
        {"new.xml", {"write", strWritten + "not in place yet", "folder flushed, new text in place"}},
        {"first.xml", {"write", strWritten + "new text in place"}},
    };
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(text), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strPath = Path(c.name);
        calls.clear();
        ASSERT_EQ(parser.SaveToFile(strPath), 1) << FaultView(parser);
        EXPECT_EQ(calls, c.calls);
    }

    Write("old.xml", "<old/>");
    const std::vector<std::string> names = m_scratch.Names();
    g_sync = [](int fd) {
        struct stat st = {};
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
    EXPECT_EQ(parser.SaveToFile(Path("old.xml")), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::SaveNotClosed);
    EXPECT_EQ(parser.GetErrorSystemCode(), EIO);
    EXPECT_EQ(ReadFile(Path("old.xml")), text);
    EXPECT_EQ(m_scratch.Names(), names);
}

// A write that takes part of the text, or is interrupted, is continued where
// it stopped.
TEST_F(Files, ShortAndInterruptedWritesAreContinued) {
    int nCalls = 0;
    g_write = [&nCalls](int fd, const void* pBytes, std::size_t nBytes) -> ssize_t {
        if (++nCalls % 3 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, pBytes, std::min<std::size_t>(nBytes, 7));
    };
    const std::string text = Saved("doc");
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.Parser(text), 1);
    for (const std::string& strPath : {Path("new.xml"), Path("new.xml"), std::string("/dev/null")}) {
        ASSERT_EQ(parser.SaveToFile(strPath), 1) << FaultView(parser);
    }
    g_write = nullptr;
    EXPECT_EQ(ReadFile(Path("new.xml")), text);
    EXPECT_GT(nCalls, 2 * static_cast<int>(text.size() / 7));
}

// Reads that return a little at a time or are interrupted read the whole
// file, a wide one too; a read that fails part way refuses it with FileNotRead and leaves the
// tree alone.
TEST_F(Files, ShortInterruptedAndFailingReads) {
    const std::string text = Saved("doc");
    Write("in.xml", text);
    int nCalls = 0;
    g_read = [&nCalls](int fd, void* pBytes, std::size_t nBytes, off_t nOffset) -> ssize_t {
        if (++nCalls % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::pread(fd, pBytes, std::min<std::size_t>(nBytes, 5), nOffset);
    };
    KQ_GXMLParser parser;
    ASSERT_EQ(parser.LoadFromFile(Path("in.xml")), 1) << FaultView(parser);
    EXPECT_EQ(parser.GetXml(), text);
    EXPECT_GT(nCalls, static_cast<int>(text.size() / 5));

    // Read three bytes at a time, a UTF-32 text shows a zero byte before its
    // byte-order mark is whole: it still reads whole.
    const std::string strWide = Widen(text, WideForm::Utf32BE);
    Write("wide.xml", strWide);
    g_read = [](int fd, void* pBytes, std::size_t nBytes, off_t nOffset) {
        return ::pread(fd, pBytes, std::min<std::size_t>(nBytes, 3), nOffset);
    };
    KQ_GXMLParser wide;
    ASSERT_EQ(wide.LoadFromFile(Path("wide.xml")), 1) << FaultView(wide);
    EXPECT_EQ(wide.GetXml(), text);
    // A UTF-8 text whose first byte is zero is still answered after its
    // first reads.
    Write("zero.xml", std::string(1, '\0') + std::string(1 << 20, 'z'));
    int nReads = 0;
    g_read = [&nReads](int fd, void* pBytes, std::size_t nBytes, off_t nOffset) {
        ++nReads;
        return ::pread(fd, pBytes, std::min<std::size_t>(nBytes, 3), nOffset);
    };
    KQ_GXMLParser zero;
    EXPECT_EQ(zero.LoadFromFile(Path("zero.xml")), 0);
    EXPECT_EQ(zero.GetErrorCode(), XmlError::EmptyText);
    EXPECT_EQ(nReads, 2);

    g_read = [](int fd, void* pBytes, std::size_t nBytes, off_t nOffset) -> ssize_t {
        if (nOffset > 0) {
            errno = EIO;
            return -1;
        }
        return ::pread(fd, pBytes, std::min<std::size_t>(nBytes, 10), nOffset);
    };
    KQ_GXMLParser refused;
    refused.GetCreateRootElement("kept");
    EXPECT_EQ(refused.LoadFromFile(Path("in.xml")), 0);
    EXPECT_EQ(refused.GetErrorCode(), XmlError::FileNotRead);
    EXPECT_EQ(refused.GetErrorSystemCode(), EIO);
    EXPECT_EQ(refused.GetXml(), "<kept/>\n");
}

// The file is read as it is while it is read: the file that was opened,
// whatever its name names meanwhile, to its end, whether it grew (by a
// little, or past the room its first length gave) or was cut.
TEST_F(Files, FileChangesWhileItIsRead) {
    const std::string text = Saved("doc");
    const std::string strPath = Path("changing.xml");
    const std::string strLonger = text + "<!--" + std::string(3 << 20, 'c') + "-->";
    struct Change {
        const char* name;
        std::function<void()> apply;
        std::string read;  // the text that the file then reads as
    };
    const std::vector<Change> changes = {
        {"grows by a comment", [&] { std::ofstream(strPath, std::ios::app) << "<!-- more -->"; },
         text + "<!-- more -->"},
        {"grows by megabytes", [&] { std::ofstream(strPath, std::ios::binary) << strLonger; }, strLonger},
        {"is cut", [&] { ASSERT_EQ(truncate(strPath.c_str(), 20), 0); }, text.substr(0, 20)},
        {"is emptied", [&] { ASSERT_EQ(truncate(strPath.c_str(), 0), 0); }, ""},
        {"is replaced",
         [&] {
             std::ofstream(strPath + ".new") << "<other/>";
             ASSERT_EQ(rename((strPath + ".new").c_str(), strPath.c_str()), 0);
         },
         text},
        {"is removed", [&] { ASSERT_EQ(unlink(strPath.c_str()), 0); }, text},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Write("changing.xml", text);
        bool bChanged = false;
        g_read = [&](int fd, void* pBytes, std::size_t nBytes, off_t nOffset) {
            if (!bChanged) {
                bChanged = true;
                change.apply();
            }
            return ::pread(fd, pBytes, nBytes, nOffset);
        };
        KQ_GXMLParser parser;
        KQ_GXMLParser expected;
        EXPECT_EQ(parser.LoadFromFile(strPath), expected.Parser(change.read));
        g_read = nullptr;
        EXPECT_TRUE(bChanged);
        EXPECT_EQ(parser.GetErrorCode(), expected.GetErrorCode());
        EXPECT_TRUE(parser.GetXml() == expected.GetXml());
    }
}

// A document of about nBytes.
std::string Items(std::size_t nBytes) {
    std::string strText = "<doc>\n";
    for (int i = 0; strText.size() < nBytes; ++i) {
        strText += "  <item n=\"" + std::to_string(i) + "\">value &amp; " + std::to_string(i * 7) + "</item>\n";
    }
    return strText + "</doc>\n";
}

// A file of 2 MiB or more is read into a mapping of its own, and reads as
// Parser reads its bytes: UTF-8, UTF-16 converted over many chunks, refused
// at its end, ended by a zero byte, or grown past its mapping while it is
// read. Every byte mapped is unmapped by the end of the load; a small file
// takes no mapping. A mapping that fails is memory that ran out:
// std::bad_alloc, with the tree as it was and no descriptor left open.
TEST_F(Files, LargeFilesAreReadIntoMappingsOfTheirOwn) {
    const std::string strLarge = Items(std::size_t{3} << 20);
    std::string strZero = strLarge;
    strZero[std::size_t{5} << 19] = '\0';
    struct Case {
        const char* name;
        std::string bytes;
        bool bMapped;
    };
    const std::vector<Case> cases = {
        {"small", Saved("doc"), false},
        {"UTF-8", strLarge, true},
        {"UTF-16", Widen(strLarge, WideForm::Utf16LE), true},
        {"refused at its end", strLarge + "<open>", true},
        {"a zero byte in the middle", strZero, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("in.xml", c.bytes);
        g_nMapped = 0;
        g_nUnmapped = 0;
        KQ_GXMLParser parser;
        KQ_GXMLParser expected;
        EXPECT_EQ(parser.LoadFromFile(Path("in.xml")), expected.Parser(c.bytes));
        EXPECT_EQ(parser.GetErrorCode(), expected.GetErrorCode());
        EXPECT_EQ(parser.GetErrorLine(), expected.GetErrorLine());
        EXPECT_TRUE(parser.GetXml() == expected.GetXml());
        EXPECT_EQ(g_nMapped > 0, c.bMapped);
        EXPECT_EQ(g_nUnmapped, g_nMapped);
    }

    Write("in.xml", strLarge);
    const std::string strMore = "<!--" + std::string(std::size_t{4} << 20, 'm') + "-->";
    bool bGrown = false;
    g_read = [&](int fd, void* pBytes, std::size_t nBytes, off_t nOffset) {
        if (!bGrown) {
            bGrown = true;
            std::ofstream(Path("in.xml"), std::ios::app) << strMore;
        }
        return ::pread(fd, pBytes, nBytes, nOffset);
    };
    g_nMapped = 0;
    g_nUnmapped = 0;
    KQ_GXMLParser grown;
    KQ_GXMLParser expected;
    EXPECT_EQ(grown.LoadFromFile(Path("in.xml")), expected.Parser(strLarge + strMore));
    EXPECT_TRUE(grown.GetXml() == expected.GetXml());
    EXPECT_GT(g_nMapped, std::size_t{8} << 20);
    EXPECT_EQ(g_nUnmapped, g_nMapped);
    g_read = nullptr;

    g_map = [](std::size_t) {
        errno = ENOMEM;
        return MAP_FAILED;
    };
    const int nOpen = OpenDescriptors();
    KQ_GXMLParser kept;
    kept.GetCreateRootElement("kept");
    EXPECT_THROW(kept.LoadFromFile(Path("in.xml")), std::bad_alloc);
    EXPECT_EQ(kept.GetXml(), "<kept/>\n");
    EXPECT_EQ(OpenDescriptors(), nOpen);
}

// A descriptor closed early is not closed again when its owner ends, and the
// number it had may then be another file's.
TEST_F(Files, ADescriptorIsClosedOnce) {
    Write("a.xml", "<a/>");
    {
        zrDescriptor first(::open(Path("a.xml").c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(first.IsOpen());
        const int fd = first.Get();
        EXPECT_TRUE(first.Close());
        EXPECT_FALSE(first.IsOpen());
        const int reopened = ::open(Path("a.xml").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(reopened, fd);
        zrDescriptor second(reopened);
    }
    // Reset closes what it held and holds the new one.
    zrDescriptor held(::open(Path("a.xml").c_str(), O_RDONLY | O_CLOEXEC));
    const int nOpen = OpenDescriptors();
    held.Reset(::open(Path("a.xml").c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(held.IsOpen());
    EXPECT_EQ(OpenDescriptors(), nOpen);
}

// Every way a read or a save ends closes each descriptor it opened once: the
// check in zrClose sees each of these.
TEST_F(Files, EveryReadAndSaveClosesEachDescriptorOnce) {
    Write("good.xml", "<doc/>");
    Write("linked.xml", "<doc/>");
    ASSERT_EQ(link(Path("linked.xml").c_str(), Path("other.xml").c_str()), 0);
    std::filesystem::create_directory(m_scratch.Folder() / "folder");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0666), 0);
    const int nOpen = OpenDescriptors();
    KQ_GXMLParser parser;
    parser.GetCreateRootElement("doc");
    for (const std::string& strPath : {Path("good.xml"), Path("missing.xml"), Path("folder"), Path("fifo")}) {
        parser.LoadFromFile(strPath);
    }
    for (const std::string& strPath : {Path("good.xml"), Path("new.xml"), Path("linked.xml"), Path("folder"),
                                       Path("fifo"), Path("nowhere/new.xml"), std::string("/dev/null")}) {
        parser.SaveToFile(strPath);
    }
    g_close = [](int fd) {
        ::close(fd);
        errno = EIO;
        return -1;
    };
    parser.SaveToFile(Path("good.xml"));
    parser.SaveToFile(Path("linked.xml"));
    g_close = nullptr;
    EXPECT_EQ(OpenDescriptors(), nOpen);
}

}  // namespace
