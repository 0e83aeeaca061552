// The benchmark families; main registers them in this order so that the
// memory measurements run first, in a process whose heap is still fresh.
#ifndef KQ_BENCH_BENCHMARKS_H
#define KQ_BENCH_BENCHMARKS_H

#include <cstddef>

namespace bench {

// The records documents (InputGenerator.h) the benchmarks read, by the name
// of the input in the benchmark names.
struct RecordsSize {
    const char* name;
    std::size_t nBytes;
};
inline constexpr RecordsSize kRecordSizes[] = {{"records_1MB", std::size_t{1} << 20},
                                               {"records_10MB", std::size_t{10} << 20},
                                               {"records_50MB", std::size_t{50} << 20}};

void RegisterDocumentBenchmarks();
void RegisterNumberBenchmarks();
void RegisterHostileBenchmarks();
void RegisterWalkBenchmarks();
void RegisterRealFileBenchmarks();
void RegisterPathBenchmarks();

}  // namespace bench

#endif
