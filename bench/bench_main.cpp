#include <benchmark/benchmark.h>

#include <cstring>

#include "Benchmarks.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--kq-fresh-child") == 0) {
        return bench::RunFreshChild(argv[2], argv[3]);
    }
    bench::RegisterDocumentBenchmarks();
    bench::RegisterNumberBenchmarks();
    bench::RegisterHostileBenchmarks();
    bench::RegisterWalkBenchmarks();
    bench::RegisterRealFileBenchmarks();
    bench::RegisterFreshBenchmarks();
    bench::RegisterPathBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
