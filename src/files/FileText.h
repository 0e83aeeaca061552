// The text of a file read for LoadFromFile, and the file calls that reading
// and the save (FileSave.h) both go through.
#ifndef ZR_FILETEXT_H
#define ZR_FILETEXT_H

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "KQ_XMLParser.h"

// The system calls through which files are read, written, flushed to their
// device (fsync, of files and folders) and closed, and a large file's bytes
// mapped and unmapped (mmap of anonymous memory, munmap): the system's own, as
// weak definitions, so that a test of failing devices can link in its own.
// None is exported.
ssize_t zrReadAt(int fd, void* pBytes, std::size_t nBytes, off_t nOffset);
ssize_t zrWrite(int fd, const void* pBytes, std::size_t nBytes);
int zrSync(int fd);
int zrClose(int fd);
void* zrMapMemory(std::size_t nBytes);  // MAP_FAILED when that fails
int zrUnmapMemory(void* pBytes, std::size_t nBytes);

// A file descriptor, closed when its owner ends.
class zrDescriptor {
public:
    explicit zrDescriptor(int fd = -1) : m_fd(fd) {}
    zrDescriptor(const zrDescriptor&) = delete;
    zrDescriptor& operator=(const zrDescriptor&) = delete;
    ~zrDescriptor();

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // Closes the descriptor held, if any, and holds fd instead.
    void Reset(int fd);
    // Closes now; false when the close itself reports a failure (a write
    // that could not be completed), with errno set. Holds none afterwards,
    // whatever the close said, since the system has let go of it either way.
    bool Close();

private:
    int m_fd;
};

// Where a file's bytes are read to: memory that the caller provides and
// keeps, so that the text can stay where it was read.
class zrTextStorage {
public:
    // A block of at least nSize bytes, valid until the next call or the end
    // of the storage. Its first nKept bytes are those of the block the last
    // call gave (nKept is 0 on the first call). Throws std::bad_alloc.
    virtual char* Grow(std::size_t nSize, std::size_t nKept) = 0;

protected:
    ~zrTextStorage() = default;
};

// Storage for the length of one read. A block smaller than a huge page (2 MiB)
// comes from the heap. A larger one is a mapping of its own, unmapped when the
// storage ends, and asks the system for huge pages: a heap block that large,
// once freed, makes the C library merge its free lists and give memory back
// to the system, so that the pages of the tree just read, and of the next,
// would be faulted in again (about 7,500 faults for a file of 10 MB, which
// took as long as the read itself); mapped, its own pages take 5 faults where
// the system has huge pages, 2,560 where it has none. No block is cleared
// first: pages that the file's bytes do not reach are never touched.
class zrReadBlock final : public zrTextStorage {
public:
    zrReadBlock() = default;
    zrReadBlock(const zrReadBlock&) = delete;
    zrReadBlock& operator=(const zrReadBlock&) = delete;
    ~zrReadBlock() { Release(); }

    char* Grow(std::size_t nSize, std::size_t nKept) override;

private:
    void Release() noexcept;

    char* m_pBytes = nullptr;
    std::size_t m_nMapped = 0;  // the mapping's length; 0: a heap block
};

// The bytes of a regular file, read into the caller's storage with one copy:
// a single block sized from the file's length, grown only if the file grows
// while it is read. Reading ends at the file's end, or for a UTF-8 text after
// the chunk of its first zero byte, since the text ends there anyway.
class zrFileText {
public:
    explicit zrFileText(zrTextStorage& storage) : m_Storage(storage) {}
    zrFileText(const zrFileText&) = delete;
    zrFileText& operator=(const zrFileText&) = delete;

    // Reads the file at strPath, readable through Text() afterwards. False
    // when that fails; Code() and SystemCode() then say why. An empty file
    // reads as an empty text.
    bool Read(const std::string& strPath);
    std::string_view Text() const { return m_Text; }
    KQ::XmlError Code() const { return m_Code; }
    int SystemCode() const { return m_nSystemCode; }

private:
    bool Refuse(KQ::XmlError code, int nSystemCode);
    // True when file was opened and is a regular file, of nLength bytes;
    // else refuses with why not.
    bool IsRegular(const zrDescriptor& file, off_t& nLength);
    bool ReadOpened(int fd, off_t nLength);

    zrTextStorage& m_Storage;
    std::string_view m_Text;  // in the storage's last block
    KQ::XmlError m_Code = KQ::XmlError::None;
    int m_nSystemCode = 0;
};

#endif
