// Saving a text so that a failed save never destroys the file it was to
// replace. The text is written to a new file in the same folder, flushed to
// the device, given the old file's owner, group, extended attributes (its
// access control list among them) and permission bits, and only then renamed
// over the old file, which the rename replaces in one step; the folder is
// flushed last, so that the new name survives a power cut too. Where the file
// system can, the new file has no name while it is written (O_TMPFILE), so
// that a process killed meanwhile leaves nothing behind; it is named just
// before the rename (a file that did not exist is named directly). Elsewhere
// it is made under a hidden name no other file has. A symbolic link is
// followed to the file it names: the link stays, and that file is replaced.
//
// Where a replacement would not be the same file to its users, the file is
// written in place instead, as a plain open for writing would, and flushed:
// - a device or a FIFO, whose writes go somewhere else than into a file;
// - a file with more than one name (hard links), which a replacement would
//   split into the new file and the old one under its other names;
// - a folder that does not let a new file be made (no write permission, or
//   a read-only mount) while the file itself is writable;
// - a folder that the caller may not read (EACCES), which can't be opened to
//   be flushed after the rename;
// - a file whose owner or group the new file can't be given (only the
//   superuser may give a file away);
// - a file with an extended attribute that the new file can't be given as
//   it is, or one it has (inherited from the folder) that it can't be rid
//   of, because the caller's rights refuse it (EPERM, EACCES: a security
//   label only a privileged process may set, a user's attribute of a file
//   the caller may not read) or the file system does (ENOTSUP); any other
//   failure fails the save and leaves the file alone. Attributes the
//   caller may not even see (trusted.* for all but the superuser) are not
//   known to be there, and are not kept;
// - a file that is a mount point of its own (a bind mount, as containers
//   mount single files), which no rename may replace.
#include "files/FileSave.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <set>

#include "files/FileText.h"

using KQ::XmlError;

namespace {

// As the system's own lookup does, a chain of more links than this is a loop.
constexpr int kMostLinks = 40;
// Names are tried until one is free; a clash is already unlikely with 64
// random bits in the name.
constexpr int kNameTries = 100;
// The part of the file's name that the temporary name keeps, short enough
// for the whole name to stay within the 255 bytes a name may have.
constexpr std::size_t kNameKept = 200;

// The folder part of a path, with its final slash: empty for a bare name.
std::string FolderOf(const std::string& strPath) {
    const std::size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

// The file that saving to strPath replaces: strPath with every symbolic link
// at its end followed. 0, or the errno that ends the lookup (ELOOP for a
// loop). A path that names nothing yet is the file to make.
int FollowLinks(const std::string& strPath, std::string& strFile) {
    strFile = strPath;
    for (int nLinks = 0;; ++nLinks) {
        struct stat st = {};
        if (::lstat(strFile.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return 0;
        }
        if (nLinks == kMostLinks) {
            return ELOOP;
        }
        char target[PATH_MAX];
        const ssize_t nLength = ::readlink(strFile.c_str(), target, sizeof target);
        if (nLength < 0) {
            return errno;
        }
        if (static_cast<std::size_t>(nLength) == sizeof target) {
            return ENAMETOOLONG;
        }
        // A relative link is relative to the folder that holds it.
        const std::string strFolder = target[0] == '/' ? std::string() : FolderOf(strFile);
        strFile = strFolder + std::string(target, static_cast<std::size_t>(nLength));
    }
}

// 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t nWritten = zrWrite(fd, text.data(), text.size());
        if (nWritten < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A device that takes nothing would otherwise be written to forever.
        if (nWritten == 0) {
            return ENOSPC;
        }
        text.remove_prefix(static_cast<std::size_t>(nWritten));
    }
    return 0;
}

// Writes text into an open file. A regular file is emptied first and flushed
// to its device last, so that errors the device reports late count too.
zrSaveFault WriteOut(const zrDescriptor& file, bool bRegular, std::string_view text) {
    if (bRegular && ::ftruncate(file.Get(), 0) != 0) {
        return {XmlError::SaveNotWritten, errno};
    }
    if (const int nError = WriteAll(file.Get(), text)) {
        return {XmlError::SaveNotWritten, nError};
    }
    if (bRegular && zrSync(file.Get()) != 0) {
        return {XmlError::SaveNotClosed, errno};
    }
    return {};
}

zrSaveFault CloseFile(zrDescriptor& file) {
    if (!file.Close()) {
        return {XmlError::SaveNotClosed, errno};
    }
    return {};
}

// Writes into the file that target opened (without waiting, so that a FIFO
// with no reader was refused rather than waited for); its writes wait as a
// plain open's would.
zrSaveFault WriteInPlace(zrDescriptor& target, const struct stat& st, std::string_view text) {
    const int nFlags = ::fcntl(target.Get(), F_GETFL);
    if (nFlags == -1 || ::fcntl(target.Get(), F_SETFL, nFlags & ~O_NONBLOCK) == -1) {
        return {XmlError::SaveNotOpened, errno};
    }
    const zrSaveFault written = WriteOut(target, S_ISREG(st.st_mode), text);
    return written.code != XmlError::None ? written : CloseFile(target);
}

// The names of the extended attributes of the file open as fd, each ended
// by a zero byte: 0, or the errno. A file system that keeps none gives none.
int AttributeNames(int fd, std::string& strNames) {
    for (;;) {
        const ssize_t nSize = ::flistxattr(fd, nullptr, 0);
        if (nSize <= 0) {
            strNames.clear();
            return nSize == 0 || errno == ENOTSUP ? 0 : errno;
        }
        strNames.resize(static_cast<std::size_t>(nSize));
        const ssize_t nGot = ::flistxattr(fd, &strNames[0], strNames.size());
        if (nGot >= 0) {
            strNames.resize(static_cast<std::size_t>(nGot));
            return 0;
        }
        // ERANGE: the list grew since it was measured.
        if (errno != ERANGE) {
            return errno;
        }
    }
}

// The value of the attribute pName of the file open as fd: 0, ENODATA when
// it has none, or the errno.
int AttributeValue(int fd, const char* pName, std::string& strValue) {
    for (;;) {
        const ssize_t nSize = ::fgetxattr(fd, pName, nullptr, 0);
        if (nSize < 0) {
            return errno;
        }
        strValue.resize(static_cast<std::size_t>(nSize));
        const ssize_t nGot = nSize == 0 ? 0 : ::fgetxattr(fd, pName, &strValue[0], strValue.size());
        if (nGot >= 0) {
            strValue.resize(static_cast<std::size_t>(nGot));
            return 0;
        }
        if (errno != ERANGE) {
            return errno;
        }
    }
}

// The names of a list of AttributeNames.
std::set<std::string_view> NamesIn(std::string_view names) {
    std::set<std::string_view> set;
    for (std::size_t nEnd = 0; (nEnd = names.find('\0')) != std::string_view::npos; names.remove_prefix(nEnd + 1)) {
        set.insert(names.substr(0, nEnd));
    }
    return set;
}

// True when the new file's lack of an attribute of the old file, or of one
// to drop, comes from what the caller may do or the file system keeps: the
// file is then written in place rather than lose it.
bool IsRefusedAttribute(int nError) { return nError == EPERM || nError == EACCES || nError == ENOTSUP; }

// True when the rename of a replacement failed because the file it was to
// replace is a mount point: EBUSY for a file mounted over another, EXDEV
// where the two are on different mounts.
bool IsMountedFile(int nError) { return nError == EBUSY || nError == EXDEV; }

// A new file next to the one it is to replace, removed again unless it was
// renamed into place.
class Replacement {
public:
    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement() { Forget(); }

    // Makes the file, with mode as a plain creation gives it (the umask and
    // the folder's default permissions apply): unnamed where the file system
    // and /proc allow it to be named later, else under a hidden name of its
    // own. 0, or the errno.
    int Create(const std::string& strFile, mode_t mode) {
        const std::string strFolder = FolderOf(strFile);
        m_File.Reset(::open(strFolder.empty() ? "." : strFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (m_File.IsOpen() && CanBeNamed()) {
            return 0;
        }
        // Whatever kept the file from being unnamed, a named one says best
        // why no file can be made here.
        m_File.Reset(-1);
        return WithFreeName(strFile, [this, mode](const std::string& strPath) {
            m_File.Reset(::open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode));
            return m_File.IsOpen() ? 0 : errno;
        });
    }

    // Gives the new file the owner, group and permission bits of old. False
    // when the owner or group can't be given.
    bool Adopt(const struct stat& old) {
        struct stat st = {};
        if (::fstat(m_File.Get(), &st) != 0) {
            return false;
        }
        if ((st.st_uid != old.st_uid || st.st_gid != old.st_gid) &&
            ::fchown(m_File.Get(), old.st_uid, old.st_gid) != 0) {
            return false;
        }
        // After the owner, which clears the set-user-ID and set-group-ID
        // bits, and after the attributes: the group bits of a file with an
        // access control list are its mask, which this sets to the old one.
        return ::fchmod(m_File.Get(), old.st_mode & 07777) == 0;
    }

    // Gives the new file exactly the extended attributes of the file open as
    // fdOld: each of the old file's that it lacks or has with another value
    // is set, and each it has that the old file lacks is removed. 0, or the
    // errno of the first that fails.
    int KeepAttributes(int fdOld) {
        std::string strOld;
        std::string strNew;
        if (const int nError = AttributeNames(fdOld, strOld)) {
            return nError;
        }
        if (const int nError = AttributeNames(m_File.Get(), strNew)) {
            return nError;
        }
        const std::set<std::string_view> oldNames = NamesIn(strOld);
        std::string strValue;
        std::string strHas;
        for (const std::string_view name : oldNames) {
            const std::string strName(name);
            if (const int nError = AttributeValue(fdOld, strName.c_str(), strValue)) {
                if (nError == ENODATA) {
                    continue;  // removed meanwhile
                }
                return nError;
            }
            // Setting a value the new file has already (a label the folder's
            // rules gave it) could need rights of its own.
            if (AttributeValue(m_File.Get(), strName.c_str(), strHas) == 0 && strHas == strValue) {
                continue;
            }
            if (::fsetxattr(m_File.Get(), strName.c_str(), strValue.data(), strValue.size(), 0) != 0) {
                return errno;
            }
        }
        for (const std::string_view name : NamesIn(strNew)) {
            if (oldNames.count(name) == 0 && ::fremovexattr(m_File.Get(), std::string(name).c_str()) != 0 &&
                errno != ENODATA) {
                return errno;
            }
        }
        return 0;
    }

    zrSaveFault Write(std::string_view text) { return WriteOut(m_File, true, text); }

    // Puts the written file in place as strFile, replacing the file of that
    // name if bReplaces, and flushes folder, the folder that holds it; from
    // then on the file is no longer removed. When the rename fails, the new
    // file is removed at once. A folder that could not be opened (only for a
    // new file) is flushed with its whole file system once the file has its
    // name there, where it gets it before it is closed (O_TMPFILE).
    zrSaveFault Commit(const std::string& strFile, bool bReplaces, const zrDescriptor& folder) {
        if (m_strPath.empty()) {
            if (const int nError = Name(strFile, bReplaces)) {
                return {XmlError::SaveNotClosed, nError};
            }
        }
        if (!folder.IsOpen() && m_strPath == strFile && ::syncfs(m_File.Get()) != 0) {
            return {XmlError::SaveNotClosed, errno};
        }
        const zrSaveFault closed = CloseFile(m_File);
        if (closed.code != XmlError::None) {
            return closed;
        }
        if (m_strPath != strFile && ::rename(m_strPath.c_str(), strFile.c_str()) != 0) {
            const int nError = errno;
            Forget();
            return {XmlError::SaveNotClosed, nError};
        }
        m_strPath.clear();
        if (folder.IsOpen() && zrSync(folder.Get()) != 0) {
            return {XmlError::SaveNotClosed, errno};
        }
        return {};
    }

private:
    // True when the unnamed file open in m_File can be given a name, through
    // its entry in /proc (absent in some chroots and containers).
    bool CanBeNamed() const {
        struct stat opened = {};
        struct stat listed = {};
        const std::string strLink = "/proc/self/fd/" + std::to_string(m_File.Get());
        return ::fstat(m_File.Get(), &opened) == 0 && ::stat(strLink.c_str(), &listed) == 0 &&
               opened.st_dev == listed.st_dev && opened.st_ino == listed.st_ino;
    }

    // Gives the unnamed file a name: strFile itself when that is new (a file
    // that appeared meanwhile is replaced, as a rename would replace it),
    // else a hidden one to be renamed over strFile. 0, or the errno.
    int Name(const std::string& strFile, bool bReplaces) {
        const std::string strLink = "/proc/self/fd/" + std::to_string(m_File.Get());
        const auto link = [&strLink](const std::string& strPath) {
            return ::linkat(AT_FDCWD, strLink.c_str(), AT_FDCWD, strPath.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        };
        if (!bReplaces) {
            const int nError = link(strFile);
            if (nError == 0) {
                m_strPath = strFile;
            }
            if (nError != EEXIST) {
                return nError;
            }
        }
        return WithFreeName(strFile, link);
    }

    // Calls make with hidden names next to strFile until it takes one that
    // no file has, which then is m_strPath. 0, or the errno of make. The
    // names are made here rather than by mkostemps, which fits only the
    // named file made to replace an existing one: naming the unnamed file
    // (linkat) needs a name that no file has, where mkostemps makes the
    // file, and a new file must get the mode a plain creation gives, where
    // mkostemps gives 0600 (the umask can't be read without being changed,
    // for every thread of the process).
    template <typename Make>
    int WithFreeName(const std::string& strFile, const Make& make) {
        const std::size_t nName = strFile.rfind('/') + 1;  // 0 for a bare name
        const std::string strStem =
            strFile.substr(0, nName) + "." + strFile.substr(nName, std::min(kNameKept, strFile.size() - nName)) + ".";
        for (int nTry = 0; nTry < kNameTries; ++nTry) {
            std::string strPath = strStem + RandomWord() + ".tmp";
            const int nError = make(strPath);
            if (nError == 0) {
                m_strPath.swap(strPath);
                return 0;
            }
            if (nError != EEXIST) {
                return nError;
            }
        }
        return EEXIST;
    }

    // Removes the new file's name, if it has one.
    void Forget() {
        if (!m_strPath.empty()) {
            ::unlink(m_strPath.c_str());
            m_strPath.clear();
        }
    }

    // Twelve letters from 64 bits of the system's random source, mixed with
    // the clock in case that source is not ready yet.
    static std::string RandomWord() {
        struct timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t nBits =
            static_cast<std::uint64_t>(now.tv_sec) * 1000000007u + static_cast<std::uint64_t>(now.tv_nsec);
        std::uint64_t nRandom = 0;
        if (::getrandom(&nRandom, sizeof nRandom, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof nRandom)) {
            nBits ^= nRandom;
        }
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz012345";
        std::string strWord(12, 'a');
        for (char& c : strWord) {
            c = kLetters[nBits % 32];
            nBits /= 32;
        }
        return strWord;
    }

    std::string m_strPath;  // the new file's name until it is in place: hidden, or strFile for a new file
    zrDescriptor m_File;    // open until the file is named and closed
};

}  // namespace

zrSaveFault SaveFileText(const std::string& strPath, std::string_view text) {
    // The system reads a path up to its first zero byte, so it would write
    // another file than the one named.
    if (strPath.find('\0') != std::string::npos) {
        return {XmlError::SaveNotOpened, EINVAL};
    }
    std::string strFile;
    if (const int nError = FollowLinks(strPath, strFile)) {
        return {XmlError::SaveNotOpened, nError};
    }
    // Opening the file for writing asks the system whether it may be written,
    // and what it is, before anything is made.
    zrDescriptor target(::open(strFile.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st = {};
    if (target.IsOpen()) {
        if (::fstat(target.Get(), &st) != 0) {
            return {XmlError::SaveNotOpened, errno};
        }
        if (!S_ISREG(st.st_mode) || st.st_nlink > 1) {
            return WriteInPlace(target, st, text);
        }
    } else if (errno != ENOENT || strFile.empty() || strFile.back() == '/') {
        return {XmlError::SaveNotOpened, errno};
    }
    const std::string strFolder = FolderOf(strFile);
    const zrDescriptor folder(::open(strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) {
        if (errno != EACCES) {
            return {XmlError::SaveNotOpened, errno};
        }
        if (target.IsOpen()) {
            return WriteInPlace(target, st, text);
        }
    }

    Replacement replacement;
    if (const int nError = replacement.Create(strFile, target.IsOpen() ? 0600 : 0666)) {
        if (target.IsOpen() && (nError == EACCES || nError == EPERM || nError == EROFS)) {
            return WriteInPlace(target, st, text);
        }
        return {XmlError::SaveNotOpened, nError};
    }
    if (target.IsOpen()) {
        if (const int nError = replacement.KeepAttributes(target.Get())) {
            if (IsRefusedAttribute(nError)) {
                return WriteInPlace(target, st, text);
            }
            return {XmlError::SaveNotOpened, nError};
        }
        if (!replacement.Adopt(st)) {
            return WriteInPlace(target, st, text);
        }
    }
    const zrSaveFault written = replacement.Write(text);
    if (written.code != XmlError::None) {
        return written;
    }
    const zrSaveFault committed = replacement.Commit(strFile, target.IsOpen(), folder);
    if (target.IsOpen() && committed.code != XmlError::None && IsMountedFile(committed.nSystemCode)) {
        return WriteInPlace(target, st, text);
    }
    return committed;
}
