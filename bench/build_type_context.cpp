// Names the build type in the header of every benchmark report: a figure from
// an unoptimised build says little about the program people run.
#include <benchmark/benchmark.h>

namespace {

[[maybe_unused]] const bool kBuildTypeNamed =
    (benchmark::AddCustomContext("velmora_build_type", VELMORA_BENCH_BUILD_TYPE), true);

}  // namespace
