/*
 * Registers the benchmark groups first, since only registered ones can run, then lets the library
 * consume its flags; a leftover argument returns 1 before anything is measured.
 */
#include <benchmark/benchmark.h>

#include "Benchmarks.h"

int main(int argc, char** argv) {
    bench::RegisterDocumentBenchmarks();
    bench::RegisterNumberBenchmarks();
    bench::RegisterHostileBenchmarks();
    bench::RegisterWalkBenchmarks();
    bench::RegisterRealFileBenchmarks();
    bench::RegisterPathBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
