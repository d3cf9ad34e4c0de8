/*
 * Owns the process-wide analytics fan-out and repeats each tracking call to its back ends.
 * Initialize fills a single slot, Instance() reads it or falls back to the no-op back end, and
 * Shutdown empties it. The Track methods share one loop that contains a failing back end, so game
 * code can report events without handling errors. Nothing here locks the slot, and calls made
 * before Initialize are not kept for later.
 */
#include "game/services/AnalyticsService.h"

#include <exception>

#include "engine/core/Log.h"
#include "game/services/AnalyticsBackends.h"
#include "game/services/AnalyticsConstants.h"

namespace cf {
namespace {

// A function-local static is created on first use, so the slot works even when it is reached
// during the start-up of other static objects.
std::unique_ptr<AnalyticsService>& Slot() {
  static std::unique_ptr<AnalyticsService> instance;
  return instance;
}

// Calls `call` on every back end in order; a back end's failure is logged and the loop goes on.
template <class Call>
void EachBackEnd(const std::vector<std::shared_ptr<IAnalyticsService>>& services, Call&& call) {
  for (const auto& service : services) {
    // Null entries are tolerated, so a list with gaps can be passed to the constructor.
    if (!service) continue;
    // The try sits inside the loop: with two back ends, an exception from the first still lets the
    // second get the call.
    try {
      call(*service);
    } catch (const std::exception& e) {
      Log::Error(e.what());
    } catch (...) {
      Log::Error("Analytics: a back end failed with an unknown error");
    }
  }
}

}  // namespace

std::string AnalyticsNames::ChunkName(int levelNumber, int stageNumber) {
  return std::to_string(levelNumber) + "_" + std::to_string(stageNumber);
}

AnalyticsService::AnalyticsService(std::vector<std::shared_ptr<IAnalyticsService>> services)
    : _services(std::move(services)) {}

void AnalyticsService::Initialize(bool withDebugLog) {
  if (Slot()) {
    Log::Error(kAlreadyInitialized);
    return;
  }
  // The list order is the call order, so the kit hears of an event before its log line is written.
  std::vector<std::shared_ptr<IAnalyticsService>> services{std::make_shared<PluvioAnalyticsService>()};
  if (withDebugLog) services.push_back(std::make_shared<DebugLogAnalyticsService>());
  // The slot is filled last; if building a back end throws, it stays empty and Initialize can be
  // called again.
  Slot() = std::make_unique<AnalyticsService>(std::move(services));
}

IAnalyticsService& AnalyticsService::Instance() {
  // Fetch the instance anew for each use. A reference kept across Shutdown or SetInstanceForTests
  // points to a destroyed object.
  if (Slot()) return *Slot();
  Log::Error(kNotInitialized);
  return NoopAnalyticsService::Instance();
}

bool AnalyticsService::IsInitialized() {
  return Slot() != nullptr;
}

void AnalyticsService::Shutdown() {
  Slot().reset();
}

void AnalyticsService::SetInstanceForTests(std::vector<std::shared_ptr<IAnalyticsService>> services) {
  // Unlike Initialize, this replaces an existing fan-out without logging.
  Slot() = std::make_unique<AnalyticsService>(std::move(services));
}

void AnalyticsService::TrackGameStart(const std::string& configVersion) {
  // Capturing by reference is fine in these methods because EachBackEnd runs the lambda before it
  // returns.
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackGameStart(configVersion); });
}
void AnalyticsService::TrackFirstGameStart(const std::string& configVersion) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackFirstGameStart(configVersion); });
}
void AnalyticsService::TrackLevelStart(int levelNumber) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelStart(levelNumber); });
}
void AnalyticsService::TrackLevelChunkStart(const std::string& chunkName, int seqNum) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelChunkStart(chunkName, seqNum); });
}
void AnalyticsService::TrackLevelChunkComplete(int seqNum) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelChunkComplete(seqNum); });
}
void AnalyticsService::TrackLevelChunkFail(int seqNum) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelChunkFail(seqNum); });
}
void AnalyticsService::TrackLevelComplete(int levelNumber) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelComplete(levelNumber); });
}
void AnalyticsService::TrackLevelFail(int levelNumber) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelFail(levelNumber); });
}
void AnalyticsService::TrackLevelRestart(int levelNumber) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelRestart(levelNumber); });
}
void AnalyticsService::TrackLevelSkip(int levelNumber) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackLevelSkip(levelNumber); });
}
void AnalyticsService::TrackInterstitialStarted(const std::string& placementId) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackInterstitialStarted(placementId); });
}
void AnalyticsService::TrackRewardedStarted(const std::string& placementId) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackRewardedStarted(placementId); });
}
void AnalyticsService::TrackRewardedCompleted(const std::string& placementId) {
  EachBackEnd(_services, [&](IAnalyticsService& s) { s.TrackRewardedCompleted(placementId); });
}

}  // namespace cf
