// Arbitrary bytes read by the reader and by tinyxml2 9 (read_reference.h)
// must give the same verdict and the same tree, from a string and from a
// file, into a fresh root and into one that already holds a tree.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/read_reference.h"

namespace {

// tinyxml2 compares each attribute name with every earlier one of its tag, so
// longer inputs would only slow the search down.
constexpr std::size_t kMaxText = 1 << 16;

// In the temporary folder, TMPDIR when it is set.
const std::string& FilePath() {
    static const std::string strPath =
        (std::filesystem::temp_directory_path() / ("kq_fuzz_read_oracle_" + std::to_string(getpid()) + ".xml"))
            .string();
    return strPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxText) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << text;
    bool bAccepted = false;
    const std::string strDifference = read_reference::ReadDifference(text, FilePath(), bAccepted);
    std::remove(FilePath().c_str());
    if (!strDifference.empty()) {
        std::fprintf(stderr, "%s\n", strDifference.c_str());
        std::abort();
    }
    return 0;
}
