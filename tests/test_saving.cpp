// Saving to files: a saved file holds exactly the bytes GetXml returns; an
// existing file is replaced whole, keeping its permission bits, owner and
// links, so that a failed save leaves it as it was; special files and files
// that can't be replaced are written in place; every failure says why.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KQ_XMLParser.h"
#include "file_support.h"
#include "test_support.h"

namespace {

using KQ::iXmlElement;
using KQ::KQ_GXMLParser;
using KQ::XmlError;

// A tree whose text holds bytes a text-mode stream might change, and
// nFiller more bytes of text.
void Populate(KQ_GXMLParser& parser, std::size_t nFiller = 0) {
    iXmlElement* root = parser.GetCreateRootElement("doc");
    root->AddAttribute("line", std::string("a\r\nb"));
    root->AddChildElement("item", std::string("x\r\ny\x1a\xC3\xA9"));
    root->AddChildElement("empty");
    if (nFiller > 0) {
        root->AddChildElement("filler", std::string(nFiller, 'f'));
    }
}

std::string SavedText(std::size_t nFiller = 0) {
    KQ_GXMLParser parser;
    Populate(parser, nFiller);
    return parser.GetXml();
}

class Saving : public testing::Test {
protected:
    ScratchFolder m_scratch;
    std::string Path(const std::string& strName) const { return m_scratch.Path(strName); }
    void Write(const std::string& strName, const std::string& strBytes) const { m_scratch.Write(strName, strBytes); }
};

// Sets the process's umask for one scope.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(umask(mask)) {}
    ~Umask() { umask(m_previous); }

private:
    mode_t m_previous;
};

TEST_F(Saving, SaveWritesGetXmlBytesAndReplacesTheFile) {
    KQ_GXMLParser parser;
    Populate(parser);
    const std::string text = parser.GetXml();
    Write("out.xml", std::string(text.size() * 3, 'Z'));
    const ino_t oldInode = StatOf(Path("out.xml")).st_ino;

    ASSERT_EQ(parser.SaveToFile(Path("out.xml")), 1);
    EXPECT_EQ(ReadFile(Path("out.xml")), text);
    EXPECT_NE(StatOf(Path("out.xml")).st_ino, oldInode) << "written in place, not replaced";
    ASSERT_EQ(parser.SaveToFile(Path("new.xml")), 1);
    EXPECT_EQ(ReadFile(Path("new.xml")), text);
    EXPECT_EQ(parser.GetXml(), text);
    EXPECT_EQ(m_scratch.Names(), (std::vector<std::string>{"new.xml", "out.xml"}));

    KQ_GXMLParser reread;
    ASSERT_EQ(reread.LoadFromFile(Path("out.xml")), 1);
    EXPECT_EQ(reread.GetRootElement()->GetChildElementString("item"), "x\ny\x1a\xC3\xA9");
}

// A new file gets the mode a plain creation gives it under the umask; a
// replaced one keeps its permission bits, and its owner and group.
TEST_F(Saving, SaveKeepsTheModeAndOwnerOfTheFileItReplaces) {
    KQ_GXMLParser parser;
    Populate(parser);
    for (const mode_t mask : {mode_t{027}, mode_t{0}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        const Umask scoped(mask);
        const std::string strPath = Path("new" + std::to_string(mask) + ".xml");
        ASSERT_EQ(parser.SaveToFile(strPath), 1);
        EXPECT_EQ(StatOf(strPath).st_mode & 07777, 0666 & ~mask);
    }
    for (const mode_t mode : {mode_t{0604}, mode_t{0750}, mode_t{0400}, mode_t{01644}}) {
        SCOPED_TRACE(mode);
        const std::string strPath = Path("old" + std::to_string(mode) + ".xml");
        Write("old" + std::to_string(mode) + ".xml", "<old/>");
        ASSERT_EQ(chmod(strPath.c_str(), mode), 0);
        const Umask scoped(077);
        // A read-only file can only be saved over by the superuser.
        if ((mode & 0200) == 0 && geteuid() != 0) {
            continue;
        }
        ASSERT_EQ(parser.SaveToFile(strPath), 1) << FaultView(parser);
        EXPECT_EQ(StatOf(strPath).st_mode & 07777, mode);
        EXPECT_EQ(ReadFile(strPath), parser.GetXml());
    }
    // The superuser's new file is root's: a file that differs from it in its
    // owner, its group or both keeps what it had.
    if (geteuid() == 0) {
        for (const auto& owner : {std::make_pair(kNobody, gid_t{kNobody}), std::make_pair(kNobody, getegid()),
                                  std::make_pair(geteuid(), gid_t{kNobody})}) {
            SCOPED_TRACE(std::to_string(owner.first) + ":" + std::to_string(owner.second));
            const std::string strPath = Path("owned.xml");
            Write("owned.xml", "<old/>");
            ASSERT_EQ(chown(strPath.c_str(), owner.first, owner.second), 0);
            ASSERT_EQ(chmod(strPath.c_str(), 0640), 0);
            const ino_t oldInode = StatOf(strPath).st_ino;
            ASSERT_EQ(parser.SaveToFile(strPath), 1);
            const struct stat st = StatOf(strPath);
            EXPECT_NE(st.st_ino, oldInode) << "written in place, not replaced";
            EXPECT_EQ(st.st_uid, owner.first);
            EXPECT_EQ(st.st_gid, owner.second);
            EXPECT_EQ(st.st_mode & 07777, 0640);
        }
    }
}

// A symbolic link stays a link, and the file it names is replaced; a link to
// nothing gets the file it names made.
TEST_F(Saving, SaveWritesThroughSymbolicLinks) {
    const std::string text = SavedText();
    Write("target.xml", "<old/>");
    ASSERT_EQ(chmod(Path("target.xml").c_str(), 0640), 0);
    std::filesystem::create_directory(m_scratch.Folder() / "sub");
    struct Link {
        std::string name;
        std::string to;
        std::string file;  // the file the link finally names
    };
    const std::vector<Link> links = {
        {"relative.xml", "target.xml", "target.xml"},     {"absolute.xml", Path("target.xml"), "target.xml"},
        {"chain.xml", "absolute.xml", "target.xml"},      {"sub/up.xml", "../target.xml", "target.xml"},
        {"sub/chain.xml", "../sub/up.xml", "target.xml"}, {"dangling.xml", "sub/made.xml", "sub/made.xml"},
    };
    for (const Link& link : links) {
        ASSERT_EQ(symlink(link.to.c_str(), Path(link.name).c_str()), 0) << link.name;
    }
    for (const Link& link : links) {
        SCOPED_TRACE(link.name);
        std::filesystem::remove(Path(link.file));
        if (link.file == "target.xml") {
            Write("target.xml", "<old/>");
            ASSERT_EQ(chmod(Path("target.xml").c_str(), 0640), 0);
        }
        KQ_GXMLParser parser;
        Populate(parser);
        ASSERT_EQ(parser.SaveToFile(Path(link.name)), 1) << FaultView(parser);
        EXPECT_EQ(std::filesystem::read_symlink(Path(link.name)).string(), link.to);
        EXPECT_EQ(ReadFile(Path(link.file)), text);
        EXPECT_TRUE(S_ISREG(StatOf(Path(link.file)).st_mode));
        if (link.file == "target.xml") {
            EXPECT_EQ(StatOf(Path(link.file)).st_mode & 07777, 0640);
        }
    }
    EXPECT_EQ(m_scratch.Names(), (std::vector<std::string>{"absolute.xml", "chain.xml", "dangling.xml", "relative.xml",
                                                           "sub", "target.xml"}));
    EXPECT_EQ(m_scratch.Names("sub"), (std::vector<std::string>{"chain.xml", "made.xml", "up.xml"}));
}

// A chain of as many links as the system follows (40) saves and reads; one
// link more is a loop, for the save as for the system.
TEST_F(Saving, ChainsOfFortyLinksAndNoMore) {
    Write("target.xml", "<old/>");
    std::string strPrevious = "target.xml";
    for (int i = 1; i <= 41; ++i) {
        const std::string strName = "link" + std::to_string(i);
        ASSERT_EQ(symlink(strPrevious.c_str(), Path(strName).c_str()), 0);
        strPrevious = strName;
    }
    KQ_GXMLParser parser;
    Populate(parser);
    ASSERT_EQ(parser.SaveToFile(Path("link40")), 1) << FaultView(parser);
    EXPECT_EQ(ReadFile(Path("target.xml")), parser.GetXml());
    EXPECT_EQ(parser.LoadFromFile(Path("link40")), 1) << FaultView(parser);
    const std::vector<std::string> names = m_scratch.Names();

    EXPECT_EQ(parser.SaveToFile(Path("link41")), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::SaveNotOpened);
    EXPECT_EQ(parser.GetErrorSystemCode(), ELOOP);
    EXPECT_EQ(parser.LoadFromFile(Path("link41")), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::FileNotOpened);
    EXPECT_EQ(parser.GetErrorSystemCode(), ELOOP);
    EXPECT_EQ(m_scratch.Names(), names);
    EXPECT_TRUE(S_ISLNK(StatOf(Path("link1")).st_mode));
}

// A file with a second name keeps it: it is written in place, so that both
// names show the new text.
TEST_F(Saving, SaveKeepsHardLinksTogether) {
    Write("first.xml", "<old/>");
    ASSERT_EQ(link(Path("first.xml").c_str(), Path("second.xml").c_str()), 0);
    const ino_t inode = StatOf(Path("first.xml")).st_ino;
    KQ_GXMLParser parser;
    Populate(parser);
    ASSERT_EQ(parser.SaveToFile(Path("first.xml")), 1);
    EXPECT_EQ(ReadFile(Path("second.xml")), parser.GetXml());
    EXPECT_EQ(StatOf(Path("first.xml")).st_ino, inode);
    EXPECT_EQ(StatOf(Path("second.xml")).st_ino, inode);
}

// Devices and FIFOs are written in place. /dev/full opens fine and fails
// every write, for a short text and for a long one; a FIFO with no reader is
// refused without waiting for one.
TEST_F(Saving, SaveWritesDevicesAndFifosInPlace) {
    const std::vector<std::string> fresh = m_scratch.Names();
    {
        KQ_GXMLParser parser;
        Populate(parser);
        EXPECT_EQ(parser.SaveToFile("/dev/null"), 1);
        EXPECT_TRUE(FaultView(parser).IsClear());
    }
    for (const std::size_t nFiller : {std::size_t{10}, std::size_t{3} << 20}) {
        SCOPED_TRACE(nFiller);
        KQ_GXMLParser parser;
        Populate(parser, nFiller);
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.SaveToFile("/dev/full"), 0);
        EXPECT_EQ(parser.GetXml(), before);
        EXPECT_EQ(parser.GetErrorCode(), XmlError::SaveNotWritten);
        EXPECT_EQ(parser.GetErrorSystemCode(), ENOSPC);
        EXPECT_EQ(parser.GetErrorMessage(), std::string("cannot write '/dev/full': ") + std::strerror(ENOSPC));
    }

    const std::string strFifo = Path("fifo");
    ASSERT_EQ(mkfifo(strFifo.c_str(), 0666), 0);
    KQ_GXMLParser parser;
    Populate(parser);
    EXPECT_EQ(parser.SaveToFile(strFifo), 0);
    EXPECT_EQ(parser.GetErrorCode(), XmlError::SaveNotOpened);
    EXPECT_EQ(parser.GetErrorSystemCode(), ENXIO);
    const int reader = open(strFifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_NE(reader, -1);
    ASSERT_EQ(parser.SaveToFile(strFifo), 1) << FaultView(parser);
    const std::string text = parser.GetXml();
    std::string strRead(text.size() + 1, '\0');
    EXPECT_EQ(read(reader, &strRead[0], strRead.size()), static_cast<ssize_t>(text.size()));
    strRead.resize(text.size());
    EXPECT_EQ(strRead, text);
    close(reader);
    EXPECT_EQ(m_scratch.Names(), std::vector<std::string>{"fifo"});
}

TEST_F(Saving, SaveFailuresGiveCodeAndLeaveTreeAndFolderAlone) {
    std::filesystem::create_directory(m_scratch.Folder() / "folder");
    Write("file.xml", "<old/>");
    ASSERT_EQ(symlink("loop2.xml", Path("loop1.xml").c_str()), 0);
    ASSERT_EQ(symlink("loop1.xml", Path("loop2.xml").c_str()), 0);
    struct Case {
        const char* name;
        std::string path;
        int nSystemCode;
    };
    const std::vector<Case> cases = {
        {"missing folder", Path("nowhere/out.xml"), ENOENT},
        {"directory", Path("folder"), EISDIR},
        {"below a file", Path("file.xml/out.xml"), ENOTDIR},
        {"loop of links", Path("loop1.xml"), ELOOP},
        {"name too long", Path(std::string(300, 'n')), ENAMETOOLONG},
        {"empty path", "", ENOENT},
        {"embedded zero byte", Path("cut") + std::string(1, '\0') + "rest", EINVAL},
    };
    const std::vector<std::string> names = m_scratch.Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string before = parser.GetXml();
        EXPECT_EQ(parser.SaveToFile(c.path), 0);
        EXPECT_EQ(parser.GetXml(), before);
        const FaultView fault(parser);
        EXPECT_EQ(fault.code, XmlError::SaveNotOpened) << fault;
        EXPECT_EQ(fault.nSystemCode, c.nSystemCode) << fault;
        EXPECT_EQ(fault.nLine, 0) << fault;
        EXPECT_NE(fault.strMessage.find(std::strerror(c.nSystemCode)), std::string::npos) << fault;
    }
    EXPECT_EQ(m_scratch.Names(), names);
    EXPECT_EQ(ReadFile(Path("file.xml")), "<old/>");
    KQ_GXMLParser parser;
    EXPECT_EQ(parser.SaveToFile(Path("folder")), 0);
    EXPECT_EQ(parser.GetErrorMessage(), "cannot open for writing '" + Path("folder") + "': " + std::strerror(EISDIR));
}

// A user who may write a file but not make one in its folder has it written
// in place, as is a file whose owner the new file could not be given, and
// one in a folder the user may not read (a new file is made there). A
// read-only file is refused, as a plain open for writing refuses it.
TEST_F(Saving, SaveWithoutRightsOnTheFolderOrTheFile) {
    ASSERT_EQ(chmod(m_scratch.Folder().c_str(), 0755), 0);
    const bool bRoot = geteuid() == 0;
    for (const char* name : {"locked", "free", "unlisted"}) {
        std::filesystem::create_directory(m_scratch.Folder() / name);
    }
    Write("locked/open.xml", "<old/>");
    Write("unlisted/open.xml", "<old/>");
    ASSERT_EQ(chmod(Path("unlisted/open.xml").c_str(), 0666), 0);
    ASSERT_EQ(chmod(Path("unlisted").c_str(), 0333), 0);
    const ino_t unlistedInode = StatOf(Path("unlisted/open.xml")).st_ino;
    Write("free/readonly.xml", "<old/>");
    Write("free/others.xml", "<old/>");
    ASSERT_EQ(chmod(Path("locked/open.xml").c_str(), 0666), 0);
    ASSERT_EQ(chmod(Path("free/readonly.xml").c_str(), 0444), 0);
    ASSERT_EQ(chmod(Path("free/others.xml").c_str(), 0666), 0);
    ASSERT_EQ(chmod(Path("locked").c_str(), 0555), 0);
    ASSERT_EQ(chmod(Path("free").c_str(), 0777), 0);
    const ino_t lockedInode = StatOf(Path("locked/open.xml")).st_ino;
    const ino_t othersInode = StatOf(Path("free/others.xml")).st_ino;

    const std::string strProblems = Unprivileged([&] {
        std::string strProblems;
        const auto check = [&strProblems](bool bOk, const std::string& strWhat) {
            if (!bOk) {
                strProblems += strWhat + "; ";
            }
        };
        const auto fault = [](const KQ_GXMLParser& parser) {
            return "code " + std::to_string(static_cast<int>(parser.GetErrorCode())) + ", errno " +
                   std::to_string(parser.GetErrorSystemCode());
        };
        KQ_GXMLParser parser;
        Populate(parser);
        const std::string text = parser.GetXml();

        check(parser.SaveToFile(Path("locked/open.xml")) == 1, "writable file in a locked folder: " + fault(parser));
        check(ReadFile(Path("locked/open.xml")) == text, "writable file in a locked folder: not written");
        check(StatOf(Path("locked/open.xml")).st_ino == lockedInode, "writable file in a locked folder: replaced");

        // A folder that can't be read can't be flushed after a rename.
        check(parser.SaveToFile(Path("unlisted/open.xml")) == 1, "file in an unlisted folder: " + fault(parser));
        check(ReadFile(Path("unlisted/open.xml")) == text, "file in an unlisted folder: not written");
        check(StatOf(Path("unlisted/open.xml")).st_ino == unlistedInode, "file in an unlisted folder: replaced");
        check(parser.SaveToFile(Path("unlisted/new.xml")) == 1, "new file in an unlisted folder: " + fault(parser));
        check(ReadFile(Path("unlisted/new.xml")) == text, "new file in an unlisted folder: not written");

        check(parser.SaveToFile(Path("locked/new.xml")) == 0 && parser.GetErrorCode() == XmlError::SaveNotOpened &&
                  parser.GetErrorSystemCode() == EACCES,
              "new file in a locked folder: " + fault(parser));

        check(parser.SaveToFile(Path("free/readonly.xml")) == 0 && parser.GetErrorCode() == XmlError::SaveNotOpened &&
                  parser.GetErrorSystemCode() == EACCES,
              "read-only file: " + fault(parser));
        check(ReadFile(Path("free/readonly.xml")) == "<old/>", "read-only file: changed");

        // Only the superuser's test can make a file that is someone else's.
        if (bRoot) {
            check(parser.SaveToFile(Path("free/others.xml")) == 1, "another user's file: " + fault(parser));
            check(ReadFile(Path("free/others.xml")) == text, "another user's file: not written");
            const struct stat st = StatOf(Path("free/others.xml"));
            check(st.st_ino == othersInode && st.st_uid == 0, "another user's file: replaced or given away");
        }
        return strProblems;
    });
    EXPECT_EQ(strProblems, "");
    EXPECT_EQ(m_scratch.Names("locked"), std::vector<std::string>{"open.xml"});
    EXPECT_EQ(m_scratch.Names("free"), (std::vector<std::string>{"others.xml", "readonly.xml"}));
    ASSERT_EQ(chmod(Path("unlisted").c_str(), 0755), 0);
    EXPECT_EQ(m_scratch.Names("unlisted"), (std::vector<std::string>{"new.xml", "open.xml"}));
}

// What a shell command writes, both streams, and its status when it fails.
std::string Output(const std::string& strCommand) {
    FILE* pipe = popen((strCommand + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return "popen: " + std::string(std::strerror(errno));
    }
    std::string strOut;
    char buffer[4096];
    for (std::size_t n = 0; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        strOut.append(buffer, n);
    }
    const int nStatus = pclose(pipe);
    return nStatus == 0 ? strOut : strOut + "[status " + std::to_string(nStatus) + "]";
}

// Every extended attribute of a file, its access control list among them,
// as getfattr shows them to the caller.
std::string AttributesOf(const std::string& strPath) {
    return Output("getfattr --absolute-names --no-dereference -d -m - -e hex '" + strPath + "' | tail -n +2");
}

// A replaced file keeps every extended attribute the saver can see: an
// access control list that denies or grants more than the mode says, the
// user's attributes (a zero byte and 3000 bytes among them), and the
// superuser's trusted and security ones; an access list inherited from the
// folder's default list, which the old file does not have, is not added.
// Where the new file can't be given an attribute, for the saver's rights, the
// file is written in place and loses nothing: a security attribute only the
// superuser may set, a user's attribute of a file its owner may not read.
// The owner's saves run as "nobody" when the test runs as the superuser.
TEST_F(Saving, SaveKeepsTheExtendedAttributesOrWritesInPlace) {
    const bool bRoot = geteuid() == 0;
    ASSERT_EQ(chmod(m_scratch.Folder().c_str(), 0755), 0);
    Write("probe", "");
    const std::string strProbe = Output("setfacl -m u:" + std::to_string(kNobody) + ":r '" + Path("probe") +
                                        "' && setfattr -n user.probe -v 1 '" + Path("probe") + "'");
    if (!strProbe.empty()) {
        GTEST_SKIP() << "no access lists or user attributes here: " << strProbe;
    }
    const std::string strNobody = std::to_string(kNobody);
    struct Row {
        const char* name;
        std::string setup;  // commands, with F for the file and D for its folder
        bool bOwner;        // saved by the file's owner, not the superuser
        bool bReplaced;
        bool bRootOnly;  // the setup needs the superuser's rights
    };
    const std::vector<Row> rows = {
        {"a list that denies the group", "chmod 600 F && setfacl -m u:" + strNobody + ":rw,g::---,m::rw F", false, true,
         false},
        {"a list that grants", "setfacl -m u:" + strNobody + ":r,g:" + strNobody + ":rw F", false, true, false},
        {"user attributes",
         "setfattr -n user.origin -v scanner F && setfattr -n user.zero -v 0x00ff00 F && "
         "setfattr -n user.long -v $(head -c 3000 /dev/zero | tr '\\0' a) F",
         false, true, false},
        {"trusted and security attributes", "setfattr -n trusted.kq -v 1 F && setfattr -n security.kq -v 2 F", false,
         true, true},
        {"no list in a folder with a default list", "setfacl -d -m g:" + strNobody + ":rw D && setfacl -b F", false,
         true, false},
        {"the owner's list and attributes",
         "setfacl -m g:" + strNobody + ":---,m::r F && setfattr -n user.origin -v owner F", true, true, false},
        {"the owner's file in a folder with a default list", "setfacl -d -m u:0:rw D && setfacl -b F", true, true,
         false},
        {"a security attribute the owner may not set", "setfattr -n security.kq -v 2 F", true, false, true},
        {"a write-only file with a user's attribute", "setfattr -n user.kq -v 1 F && chmod 200 F", true, false, false},
    };
    KQ_GXMLParser parser;
    Populate(parser);
    const std::string text = parser.GetXml();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        if (row.bRootOnly && !bRoot) {
            continue;
        }
        const std::string strFolder = Path("row" + std::to_string(i));
        std::filesystem::create_directory(strFolder);
        const std::string strFile = strFolder + "/doc.xml";
        Write("row" + std::to_string(i) + "/doc.xml", "<old/>");
        if (row.bOwner && bRoot) {
            ASSERT_EQ(chown(strFolder.c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(chown(strFile.c_str(), kNobody, kNobody), 0);
        }
        std::string strSetup = row.setup;
        for (std::size_t n = 0; (n = strSetup.find_first_of("FD", n)) != std::string::npos;) {
            const std::string strWith = "'" + (strSetup[n] == 'F' ? strFile : strFolder) + "'";
            strSetup.replace(n, 1, strWith);
            n += strWith.size();
        }
        const std::string strRefused = Output(strSetup);
        // A container may refuse even its superuser the trusted and security
        // attributes.
        if (row.bRootOnly && !strRefused.empty()) {
            std::cout << "[  SKIPPED ] " << row.name << ": " << strRefused;
            continue;
        }
        ASSERT_EQ(strRefused, "") << strSetup;
        const std::string strAttributes = AttributesOf(strFile);
        const struct stat before = StatOf(strFile);
        const auto save = [&parser, &strFile] {
            return parser.SaveToFile(strFile) == 1
                       ? std::string()
                       : "the save failed: errno " + std::to_string(parser.GetErrorSystemCode());
        };
        EXPECT_EQ(row.bOwner ? Unprivileged(save) : save(), "");
        const struct stat after = StatOf(strFile);
        EXPECT_EQ(AttributesOf(strFile), strAttributes);
        EXPECT_EQ(after.st_ino != before.st_ino, row.bReplaced);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(ReadFile(strFile), text);
        EXPECT_EQ(m_scratch.Names("row" + std::to_string(i)), std::vector<std::string>{"doc.xml"});
    }
}

// Gives the calling process a mount namespace of its own, with a user
// namespace of its own where it may not make one otherwise. "" or why it
// can't.
std::string PrivateMountNamespace() {
    if (unshare(CLONE_NEWNS) != 0) {
        const std::string strUid = std::to_string(geteuid());
        const std::string strGid = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return std::string("no mount namespace can be made here: ") + std::strerror(errno);
        }
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << strUid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << strGid << " 1";
    }
    // A change of propagation ignores the source and the type.
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("the mounts can't be made private: ") + std::strerror(errno);
    }
    return std::string();
}

// On a file system with no room left, a save fails and the old file stays
// as it was, whether the new text finds no room or the new file no inode.
// The file systems are small tmpfs mounts in a child process's own mount
// namespace.
TEST_F(Saving, SaveOnAFullFileSystemKeepsTheOldFile) {
    std::filesystem::create_directory(m_scratch.Folder() / "room");
    std::filesystem::create_directory(m_scratch.Folder() / "inodes");
    const std::string strRoom = Path("room");
    const std::string strInodes = Path("inodes");
    const std::string strResult = InChild([&] {
        const std::string strWhy = PrivateMountNamespace();
        if (!strWhy.empty()) {
            return "skip: " + strWhy;
        }
        for (const auto& tmpfs : {std::make_pair(strRoom, "size=64k"), std::make_pair(strInodes, "nr_inodes=2")}) {
            if (mount("tmpfs", tmpfs.first.c_str(), "tmpfs", 0, tmpfs.second) != 0) {
                return std::string("skip: no tmpfs can be mounted: ") + std::strerror(errno);
            }
        }
        std::string strProblems;
        const auto check = [&strProblems](bool bOk, const std::string& strWhat) {
            if (!bOk) {
                strProblems += strWhat + "; ";
            }
        };
        const std::string text = SavedText();
        for (const std::string& strFolder : {strRoom, strInodes}) {
            const std::string strFile = strFolder + "/kept.xml";
            KQ_GXMLParser parser;
            Populate(parser);
            check(parser.SaveToFile(strFile) == 1, strFolder + ": the first save failed");
            // A second file does not fit in either.
            KQ_GXMLParser larger;
            Populate(larger, 256 * 1024);
            check(larger.SaveToFile(strFile) == 0, strFolder + ": a save that can't fit succeeded");
            const XmlError expected = strFolder == strRoom ? XmlError::SaveNotWritten : XmlError::SaveNotOpened;
            check(larger.GetErrorCode() == expected && larger.GetErrorSystemCode() == ENOSPC,
                  strFolder + ": code " + std::to_string(static_cast<int>(larger.GetErrorCode())) + ", errno " +
                      std::to_string(larger.GetErrorSystemCode()));
            check(ReadFile(strFile) == text, strFolder + ": the old file changed");
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(strFolder)) {
                names.push_back(entry.path().filename().string());
            }
            check(names == std::vector<std::string>{"kept.xml"}, strFolder + ": the new file was left behind");
        }
        // The room the failed save took is free again.
        KQ_GXMLParser parser;
        Populate(parser, 16 * 1024);
        check(parser.SaveToFile(strRoom + "/kept.xml") == 1, "a save that fits failed after the failed one");
        return strProblems;
    });
    if (strResult.rfind("skip: ", 0) == 0) {
        GTEST_SKIP() << strResult.substr(6);
    }
    EXPECT_EQ(strResult, "");
}

// A file that is a mount point of its own, as a container gets a single file
// from its host (a bind mount), can't be renamed over: it is written in
// place, whether it comes from the same file system or from another, and no
// new file stays beside it.
TEST_F(Saving, SaveOntoABindMountedFileWritesItInPlace) {
    std::filesystem::create_directory(m_scratch.Folder() / "other");
    Write("source.xml", "<old/>");
    Write("mounted.xml", "<hidden/>");
    const std::string strSource = Path("source.xml");
    const std::string strMounted = Path("mounted.xml");
    const std::string strOther = Path("other");
    const std::string strResult = InChild([&] {
        const std::string strWhy = PrivateMountNamespace();
        if (!strWhy.empty()) {
            return "skip: " + strWhy;
        }
        std::string strProblems;
        const auto check = [&strProblems](bool bOk, const std::string& strWhat) {
            if (!bOk) {
                strProblems += strWhat + "; ";
            }
        };
        if (mount("tmpfs", strOther.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return std::string("skip: no tmpfs can be mounted: ") + std::strerror(errno);
        }
        std::ofstream(strOther + "/source.xml") << "<old/>";
        for (const std::string& strFrom : {strSource, strOther + "/source.xml"}) {
            if (mount(strFrom.c_str(), strMounted.c_str(), "none", MS_BIND, nullptr) != 0) {
                return "skip: no file can be bind mounted: " + std::string(std::strerror(errno));
            }
            const ino_t inode = StatOf(strFrom).st_ino;
            KQ_GXMLParser parser;
            Populate(parser);
            const int nSaved = parser.SaveToFile(strMounted);
            check(nSaved == 1, strFrom + ": the save failed with errno " + std::to_string(parser.GetErrorSystemCode()));
            check(ReadFile(strFrom) == parser.GetXml(), strFrom + ": not written");
            check(StatOf(strMounted).st_ino == inode && StatOf(strFrom).st_ino == inode, strFrom + ": replaced");
            check(umount(strMounted.c_str()) == 0, strFrom + ": no longer a mount point");
        }
        check(ReadFile(strMounted) == "<hidden/>", "the file under the mounts changed");
        return strProblems;
    });
    if (strResult.rfind("skip: ", 0) == 0) {
        GTEST_SKIP() << strResult.substr(6);
    }
    EXPECT_EQ(strResult, "");
    EXPECT_EQ(m_scratch.Names(), (std::vector<std::string>{"mounted.xml", "other", "source.xml"}));
}

// A save killed at any moment leaves the file it replaces whole, old or new,
// where the file system can make unnamed files (tmpfs here, in a mount
// namespace of its own). The new file has a name of its own only between
// the two system calls that name it and rename it over the old one: a kill
// that lands there leaves it behind, whole, which about one kill in a
// hundred does here and no more than one in ten may do (a file named while
// it is written is left behind by most of them, partly written). The saves run in a child process that is killed after
// a random delay, again and again.
TEST_F(Saving, SaveKilledAtAnyMomentLeavesNothingBehind) {
    std::filesystem::create_directory(m_scratch.Folder() / "kills");
    const std::string strFolder = Path("kills");
    const std::string strResult = InChild([&] {
        const std::string strWhy = PrivateMountNamespace();
        if (!strWhy.empty()) {
            return "skip: " + strWhy;
        }
        if (mount("tmpfs", strFolder.c_str(), "tmpfs", 0, "size=64m") != 0) {
            return std::string("skip: no tmpfs can be mounted: ") + std::strerror(errno);
        }
        const std::string strFile = strFolder + "/doc.xml";
        KQ_GXMLParser parsers[2];
        Populate(parsers[0], 1 << 20);
        Populate(parsers[1], 3 << 19);
        const std::string texts[2] = {parsers[0].GetXml(), parsers[1].GetXml()};
        if (parsers[0].SaveToFile(strFile) != 1) {
            return std::string("the first save failed");
        }
        constexpr int kKills = 100;
        std::mt19937 random(20270101);
        int nLeftBehind = 0;
        for (int nKill = 0; nKill < kKills; ++nKill) {
            const pid_t saver = fork();
            if (saver == -1) {
                return std::string("fork: ") + std::strerror(errno);
            }
            if (saver == 0) {
                for (int i = 0;; ++i) {
                    parsers[i % 2].SaveToFile(strFile);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            kill(saver, SIGKILL);
            int status = 0;
            waitpid(saver, &status, 0);
            const auto whole = [&texts](const std::string& strPath) {
                const std::string text = ReadFile(strPath);
                return text == texts[0] || text == texts[1];
            };
            if (!whole(strFile)) {
                return "after kill " + std::to_string(nKill) + ": the file is not whole";
            }
            for (const auto& entry : std::filesystem::directory_iterator(strFolder)) {
                const std::string strName = entry.path().filename().string();
                if (strName == "doc.xml") {
                    continue;
                }
                if (strName.rfind(".doc.xml.", 0) != 0 || !whole(entry.path().string())) {
                    return "after kill " + std::to_string(nKill) + ": " + strName + " was left behind";
                }
                ++nLeftBehind;
                std::filesystem::remove(entry.path());
            }
        }
        return nLeftBehind <= kKills / 10
                   ? std::string()
                   : std::to_string(nLeftBehind) + " of " + std::to_string(kKills) + " kills left the new file behind";
    });
    if (strResult.rfind("skip: ", 0) == 0) {
        GTEST_SKIP() << strResult.substr(6);
    }
    EXPECT_EQ(strResult, "");
}

}  // namespace
