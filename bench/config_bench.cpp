// The remote game settings as the game reads them: PluvioGameConfig::Current() runs every frame
// and for every drawn point (the anchor snap radius, the restricted-zone switch), so its cost when
// nothing has changed is what matters. The kit is initialised with the shipped settings.
//
// BM_GameConfigCurrent/iterations:2000000 does a fixed amount of work, so that two builds can be
// compared from outside as whole processes:
//   farm-bench --vs 'OLD/config_bench --benchmark_filter=Fixed' -- build/release/bench/config_bench
//   --benchmark_filter=Fixed
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "game/core/PluvioGameConfig.h"
#include "kit/Pluvio.h"

namespace {

void StartKit() {
  cf::Log::SetQuiet(true);
  cf::Pluvio::Reset(cf::PVStorage::Memory);
  cf::Pluvio::init(cf::PluvioConfig{cf::Pluvio::ConfiguredAppKey(), nullptr});
  cf::Pluvio::CompleteInitialization();
}

void BM_GameConfigCurrent(benchmark::State& state) {
  StartKit();
  float sum = 0.0f;
  for (auto _ : state) {
    sum += cf::PluvioGameConfig::Current().borderSnapToAnchorRadiusMultiplier;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameConfigCurrent);

void BM_GameConfigCurrentFixed(benchmark::State& state) {
  BM_GameConfigCurrent(state);
}
BENCHMARK(BM_GameConfigCurrentFixed)->Iterations(2000000);

}  // namespace

BENCHMARK_MAIN();
