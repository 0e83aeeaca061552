// The benchmark families; main registers them in this order so that the
// memory measurements run first, in a process whose heap is still fresh.
#ifndef KQ_BENCH_BENCHMARKS_H
#define KQ_BENCH_BENCHMARKS_H

namespace bench {

void RegisterDocumentBenchmarks();
void RegisterNumberBenchmarks();
void RegisterHostileBenchmarks();
void RegisterWalkBenchmarks();
void RegisterRealFileBenchmarks();

}  // namespace bench

#endif
