// Reading a file's bytes for the reader: the file is mapped, not copied, so
// that it costs its tree and not its size again, and a sparse file of any
// size is answered at once (its text ends at its first zero byte, and the
// pages after it are never touched).
#include "FileText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

zrDescriptor::~zrDescriptor() { Reset(-1); }

void zrDescriptor::Reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

bool zrDescriptor::Close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
}

zrFileText::~zrFileText() {
    if (!m_Text.empty()) {
        ::munmap(const_cast<char*>(m_Text.data()), m_Text.size());
    }
}

bool zrFileText::Refuse(KQ::XmlError code, int nSystemCode) {
    m_Code = code;
    m_nSystemCode = nSystemCode;
    return false;
}

bool zrFileText::Open(const std::string& strPath) {
    // The system reads a path up to its first zero byte, so it would open
    // another file than the one named.
    if (strPath.find('\0') != std::string::npos) {
        return Refuse(KQ::XmlError::FileNotOpened, EINVAL);
    }
    // The type is looked at through a descriptor that opens nothing: a
    // device is not opened, and a writer waiting on a FIFO is not woken (it
    // would then write into a FIFO that nobody reads).
    struct stat st = {};
    {
        const zrDescriptor place(::open(strPath.c_str(), O_PATH | O_CLOEXEC));
        if (!place.IsOpen()) {
            return Refuse(KQ::XmlError::FileNotOpened, errno);
        }
        if (::fstat(place.Get(), &st) != 0) {
            return Refuse(KQ::XmlError::FileNotRead, errno);
        }
        if (!S_ISREG(st.st_mode)) {
            return Refuse(KQ::XmlError::FileNotRegular, 0);
        }
    }
    // The path may name another file by now; only what this descriptor opened
    // is read, and never waited for.
    const zrDescriptor file(::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) {
        return Refuse(KQ::XmlError::FileNotOpened, errno);
    }
    if (::fstat(file.Get(), &st) != 0) {
        return Refuse(KQ::XmlError::FileNotRead, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return Refuse(KQ::XmlError::FileNotRegular, 0);
    }
    if (st.st_size == 0) {
        return true;
    }
    const auto nSize = static_cast<std::size_t>(st.st_size);
    void* pBytes = ::mmap(nullptr, nSize, PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (pBytes == MAP_FAILED) {
        return Refuse(KQ::XmlError::FileNotRead, errno);
    }
    m_Text = std::string_view(static_cast<const char*>(pBytes), nSize);
    return true;
}
