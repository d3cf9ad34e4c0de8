// The settings store's two costs that the game pays: one saved write (the game saves after every
// single write) and one cached read (per-frame queries). The saved write is measured with both
// sync modes on a real file in a temporary folder, so the choice between them rests on numbers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"

namespace {

class TempFolder {
 public:
  TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/cupfall-bench-XXXXXX";
    if (mkdtemp(pattern.data())) _path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
  }
  std::string File(const char* name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

void SavedWrite(benchmark::State& state, cf::SettingsSync sync) {
  cf::Log::SetQuiet(true);
  TempFolder dir;
  auto store = cf::SettingsStore::Open(dir.File("settings.db"), sync);
  // A store the size of a seasoned player's: a few hundred keys.
  for (int i = 0; i < 300; ++i) store->SetInt("LevelStars" + std::to_string(i), i % 4);
  store->Save();
  const std::string key = "SoftCurrency";
  int value = 0;
  for (auto _ : state) {
    store->SetInt(key, ++value);
    store->Save();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SavedWrite_SyncNormal(benchmark::State& state) {
  SavedWrite(state, cf::SettingsSync::Normal);
}
void BM_SavedWrite_SyncFull(benchmark::State& state) {
  SavedWrite(state, cf::SettingsSync::Full);
}

void BM_SavedWrite_InMemory(benchmark::State& state) {
  auto store = cf::SettingsStore::OpenInMemory();
  int value = 0;
  for (auto _ : state) {
    store->SetInt("SoftCurrency", ++value);
    store->Save();
  }
}

void BM_CachedRead(benchmark::State& state) {
  cf::Log::SetQuiet(true);
  TempFolder dir;
  auto store = cf::SettingsStore::Open(dir.File("settings.db"));
  for (int i = 0; i < 300; ++i) store->SetInt("LevelStars" + std::to_string(i), i % 4);
  store->SetInt("SettingsSoundOn", 1);
  store->Save();
  const std::string key = "SettingsSoundOn";
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(key, 0));
}

}  // namespace

BENCHMARK(BM_SavedWrite_SyncNormal);
BENCHMARK(BM_SavedWrite_SyncFull);
BENCHMARK(BM_SavedWrite_InMemory);
BENCHMARK(BM_CachedRead);
BENCHMARK_MAIN();
