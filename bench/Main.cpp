// The one entry point of every benchmark under bench/.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
