// Reading a file's bytes for the reader. They are copied once, with pread,
// into memory the caller provides; a file is never mapped, so that another
// process that shortens it meanwhile only makes the text shorter (a mapping
// would stop the process with SIGBUS). A UTF-8 file ends at its first zero
// byte, so a sparse one of any size is answered at once: nothing after the
// chunk that holds that byte is read. A UTF-16 or UTF-32 file is read whole,
// as its zero bytes are part of its characters.
#include "files/FileText.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "tree/MemoryCheckers.h"
#include "xml/TextEncoding.h"

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A mapping of nSize bytes or more, its start and length multiples of a huge
// page, so that every page of it can be one (the system may place a mapping
// anywhere a small page begins): a huge page's more is mapped and the parts
// outside the aligned range unmapped again. Past nSize it is fenced off for
// AddressSanitizer and valgrind, and before it its bytes are undefined to
// valgrind, as a heap block's would be. Throws std::bad_alloc.
char* MapBlock(std::size_t nSize, std::size_t& nMapped) {
    if (nSize > std::numeric_limits<std::size_t>::max() - 2 * kHugePage) {
        throw std::bad_alloc();
    }
    nMapped = (nSize + kHugePage - 1) / kHugePage * kHugePage;
    void* pMapped = zrMapMemory(nMapped + kHugePage);
    if (pMapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto nStart = reinterpret_cast<std::uintptr_t>(pMapped);
    const std::size_t nHead = (kHugePage - nStart % kHugePage) % kHugePage;
    char* const pBytes = static_cast<char*>(pMapped) + nHead;
    if (nHead > 0) {
        zrUnmapMemory(pMapped, nHead);
    }
    zrUnmapMemory(pBytes + nMapped, kHugePage - nHead);
    // Only a hint: without huge pages the block is still whole.
    ::madvise(pBytes, nMapped, MADV_HUGEPAGE);
#if defined(ZR_ASAN)
    ASAN_POISON_MEMORY_REGION(pBytes + nSize, nMapped - nSize);
#endif
#if defined(KQ_XMLPARSER_VALGRIND)
    VALGRIND_MAKE_MEM_UNDEFINED(pBytes, nSize);
    VALGRIND_MAKE_MEM_NOACCESS(pBytes + nSize, nMapped - nSize);
#endif
    return pBytes;
}

// Unmaps what MapBlock mapped. The fence goes first, since the system may map
// the same addresses again for memory that AddressSanitizer does not watch.
void UnmapBlock(char* pBytes, std::size_t nMapped) noexcept {
#if defined(ZR_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(pBytes, nMapped);
#endif
    zrUnmapMemory(pBytes, nMapped);
}

// The most read in one call, so that the zero byte that ends the text is
// seen before much more is read.
constexpr std::size_t kChunk = std::size_t{1} << 20;

// Room for the text of a file of nLength bytes: up to its first hole, which
// reads as zero bytes and so ends a UTF-8 text, and one byte more, so that the
// read that finds the end of an unchanged file has room.
std::size_t FirstSize(int fd, off_t nLength) {
    const off_t nHole = ::lseek(fd, 0, SEEK_HOLE);
    const off_t nUsed = nHole >= 0 ? std::min(nHole, nLength) : nLength;
    return static_cast<std::size_t>(nUsed) + 1;
}

// Whether a text that begins with start ends at its first zero byte: a
// UTF-8 text does, while the zero bytes of a UTF-16 or UTF-32 text are part
// of its characters and the whole text is converted. Told once start holds
// the four bytes a byte-order mark may take; until then a zero byte ends
// nothing.
bool EndsAtZeroByte(std::string_view start) {
    return start.size() >= 4 && EncodingOf(start.substr(0, 4)) == zrTextEncoding::Utf8;
}

}  // namespace

__attribute__((weak)) ssize_t zrReadAt(int fd, void* pBytes, std::size_t nBytes, off_t nOffset) {
    return ::pread(fd, pBytes, nBytes, nOffset);
}

__attribute__((weak)) ssize_t zrWrite(int fd, const void* pBytes, std::size_t nBytes) {
    return ::write(fd, pBytes, nBytes);
}

__attribute__((weak)) int zrSync(int fd) { return ::fsync(fd); }

__attribute__((weak)) int zrClose(int fd) { return ::close(fd); }

__attribute__((weak)) void* zrMapMemory(std::size_t nBytes) {
    return ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
}

__attribute__((weak)) int zrUnmapMemory(void* pBytes, std::size_t nBytes) { return ::munmap(pBytes, nBytes); }

char* zrReadBlock::Grow(std::size_t nSize, std::size_t nKept) {
    std::size_t nMapped = 0;
    char* const pBytes = nSize < kHugePage ? new char[nSize] : MapBlock(nSize, nMapped);
    if (nKept > 0) {
        std::memcpy(pBytes, m_pBytes, nKept);
    }
    Release();
    m_pBytes = pBytes;
    m_nMapped = nMapped;
    return pBytes;
}

void zrReadBlock::Release() noexcept {
    if (m_nMapped > 0) {
        UnmapBlock(m_pBytes, m_nMapped);
    } else {
        delete[] m_pBytes;
    }
    m_pBytes = nullptr;
    m_nMapped = 0;
}

zrDescriptor::~zrDescriptor() { Reset(-1); }

void zrDescriptor::Reset(int fd) {
    if (m_fd >= 0) {
        zrClose(m_fd);
    }
    m_fd = fd;
}

bool zrDescriptor::Close() {
    const int fd = m_fd;
    m_fd = -1;
    return zrClose(fd) == 0;
}

bool zrFileText::Refuse(KQ::XmlError code, int nSystemCode) {
    m_Code = code;
    m_nSystemCode = nSystemCode;
    return false;
}

bool zrFileText::Read(const std::string& strPath) {
    // The system reads a path up to its first zero byte, so it would open
    // another file than the one named.
    if (strPath.find('\0') != std::string::npos) {
        return Refuse(KQ::XmlError::FileNotOpened, EINVAL);
    }
    // The type is looked at first through a descriptor that opens nothing: a
    // device is not opened, and a writer waiting on a FIFO is not woken (it
    // would then write into a FIFO that nobody reads).
    off_t nLength = 0;
    if (!IsRegular(zrDescriptor(::open(strPath.c_str(), O_PATH | O_CLOEXEC)), nLength)) {
        return false;
    }
    // The path may name another file by now; only what this descriptor
    // opened is read, and never waited for.
    const zrDescriptor file(::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return IsRegular(file, nLength) && ReadOpened(file.Get(), nLength);
}

bool zrFileText::IsRegular(const zrDescriptor& file, off_t& nLength) {
    if (!file.IsOpen()) {
        return Refuse(KQ::XmlError::FileNotOpened, errno);
    }
    struct stat st = {};
    if (::fstat(file.Get(), &st) != 0) {
        return Refuse(KQ::XmlError::FileNotRead, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return Refuse(KQ::XmlError::FileNotRegular, 0);
    }
    nLength = st.st_size;
    return true;
}

// Reads to the end of the file, whatever length it has by then.
bool zrFileText::ReadOpened(int fd, off_t nLength) {
    std::size_t nSize = FirstSize(fd, nLength);
    char* pBytes = m_Storage.Grow(nSize, 0);
    std::size_t nRead = 0;
    for (;;) {
        if (nRead == nSize) {
            nSize *= 2;
            pBytes = m_Storage.Grow(nSize, nRead);
        }
        const ssize_t nGot = zrReadAt(fd, pBytes + nRead, std::min(nSize - nRead, kChunk), static_cast<off_t>(nRead));
        if (nGot < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Refuse(KQ::XmlError::FileNotRead, errno);
        }
        // The bytes read before the encoding could be told are looked at
        // again once it is.
        const std::size_t nLook = nRead < 4 ? 0 : nRead;
        nRead += static_cast<std::size_t>(nGot);
        if (nGot == 0 || (EndsAtZeroByte(std::string_view(pBytes, nRead)) &&
                          std::memchr(pBytes + nLook, '\0', nRead - nLook) != nullptr)) {
            break;
        }
    }
    m_Text = std::string_view(pBytes, nRead);
    return true;
}
