// Helpers of the tests of reading and saving files: a scratch folder, child
// processes (for a user without rights and for private mounts), and the
// process's open descriptors and mappings.
#ifndef KQ_FILE_SUPPORT_H
#define KQ_FILE_SUPPORT_H

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "KQ_XMLParser.h"
#include "test_support.h"

// The unprivileged user and group "nobody".
constexpr uid_t kNobody = 65534;

// A folder of its own for one test, removed with everything in it, whatever
// the test did to the permissions inside it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string strPattern = TempPath("files_XXXXXX");
        if (mkdtemp(&strPattern[0]) == nullptr) {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        }
        m_folder = strPattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ignored);
        for (auto it = std::filesystem::recursive_directory_iterator(m_folder, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ignored);
            }
        }
        std::filesystem::remove_all(m_folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    std::string Path(const std::string& strName) const { return (m_folder / strName).string(); }

    void Write(const std::string& strName, const std::string& strBytes) const {
        std::ofstream out(Path(strName), std::ios::binary);
        out << strBytes;
        if (!out) {
            ADD_FAILURE() << "could not write " << Path(strName);
        }
    }

    // The names in the folder, sorted; a save must leave no other file.
    std::vector<std::string> Names(const std::string& strSub = std::string()) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder / strSub)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_folder;
};

inline std::string ReadFile(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline struct stat StatOf(const std::string& strPath) {
    struct stat st = {};
    if (lstat(strPath.c_str(), &st) != 0) {
        ADD_FAILURE() << "lstat " << strPath << ": " << std::strerror(errno);
    }
    return st;
}

// Runs body in a child process and returns what it returned: "" when all was
// well, else what went wrong. body must not use the test framework's checks,
// which would count in the child only.
inline std::string InChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t child = fork();
    if (child == -1) {
        return std::string("fork: ") + std::strerror(errno);
    }
    if (child == 0) {
        close(fds[0]);
        std::string strResult;
        try {
            strResult = body();
        } catch (const std::exception& e) {
            strResult = std::string("exception: ") + e.what();
        }
        const char* p = strResult.data();
        std::size_t nLeft = strResult.size();
        while (nLeft > 0) {
            const ssize_t n = write(fds[1], p, nLeft);
            if (n <= 0) {
                _exit(3);
            }
            p += n;
            nLeft -= static_cast<std::size_t>(n);
        }
        // Closed before the child ends, so that valgrind's descriptor check
        // finds nothing the tests left open.
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string strResult;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            strResult.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the child process did not end normally (status " + std::to_string(status) + ") after: " + strResult;
    }
    return strResult;
}

// Runs body as a user without rights, for whom only the modes of files and
// folders count: in this process when the test is not run by the superuser,
// else in a child process that drops to the user "nobody".
inline std::string Unprivileged(const std::function<std::string()>& body) {
    if (geteuid() != 0) {
        return body();
    }
    return InChild([&body] {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            return std::string("could not drop privileges: ") + std::strerror(errno);
        }
        return body();
    });
}

// The number of descriptors the process has open.
inline int OpenDescriptors() {
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
         ++it) {
        ++n;
    }
    return n;
}

// The lines of /proc/self/maps that map a file in folder.
inline std::vector<std::string> MappingsIn(const std::filesystem::path& folder) {
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> lines;
    for (std::string strLine; std::getline(maps, strLine);) {
        if (strLine.find(folder.string()) != std::string::npos) {
            lines.push_back(strLine);
        }
    }
    return lines;
}

// Everything a facade says about its last fault, for comparisons.
struct FaultView {
    KQ::XmlError code;
    int nSystemCode;
    int nLine;
    int nColumn;
    unsigned long long nOffset;
    int nStartLine;
    std::string strMessage;

    explicit FaultView(const KQ::KQ_GXMLParser& parser)
        : code(parser.GetErrorCode()),
          nSystemCode(parser.GetErrorSystemCode()),
          nLine(parser.GetErrorLine()),
          nColumn(parser.GetErrorColumn()),
          nOffset(parser.GetErrorOffset()),
          nStartLine(parser.GetErrorStartLine()),
          strMessage(parser.GetErrorMessage()) {}

    bool operator==(const FaultView& other) const {
        return code == other.code && nSystemCode == other.nSystemCode && nLine == other.nLine &&
               nColumn == other.nColumn && nOffset == other.nOffset && nStartLine == other.nStartLine &&
               strMessage == other.strMessage;
    }
    bool IsClear() const { return *this == FaultView(); }

private:
    FaultView() : code(KQ::XmlError::None), nSystemCode(0), nLine(0), nColumn(0), nOffset(0), nStartLine(0) {}
};

inline std::ostream& operator<<(std::ostream& out, const FaultView& fault) {
    return out << "code " << static_cast<int>(fault.code) << ", errno " << fault.nSystemCode << ", line " << fault.nLine
               << ", column " << fault.nColumn << ", offset " << fault.nOffset << ", start line " << fault.nStartLine
               << ", message \"" << fault.strMessage << "\"";
}

#endif
