// The one body of the hosts built against an old public header
// (host_1_0_0.cpp, host_1_1_0.cpp, host_1_2_0.cpp): each includes its
// header, then this, and defines RunHost with the calls its version makes,
// reporting each through Check. The scratch file is removed afterwards.
// Usage: host_<version> <scratch file>
#include <cstdio>
#include <string>

namespace {

int g_nFailures = 0;

void Check(bool bOk, const char* pWhat) {
    if (!bOk) {
        std::fprintf(stderr, "FAILED: %s\n", pWhat);
        ++g_nFailures;
    }
}

void RunHost(const std::string& strFile);

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <scratch file>\n", argv[0]);
        return 2;
    }
    RunHost(argv[1]);
    std::remove(argv[1]);
    if (g_nFailures == 0) {
        std::printf("%d.%d.%d host ok\n", KQ_XMLPARSER_VERSION_MAJOR, KQ_XMLPARSER_VERSION_MINOR,
                    KQ_XMLPARSER_VERSION_PATCH);
    }
    return g_nFailures == 0 ? 0 : 1;
}
