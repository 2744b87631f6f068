// Start-up cost of filling the text table from the compiled-in file.

#include "app/texttable.h"

#include <benchmark/benchmark.h>

static void BM_FillTextTable(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FillTextTable());
}
BENCHMARK(BM_FillTextTable)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
