#include "game/services/AnalyticsBackends.h"

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "kit/Pluvio.h"

namespace cf {

NoopAnalyticsService& NoopAnalyticsService::Instance() {
  static NoopAnalyticsService instance;
  return instance;
}

// ---- Publisher kit ----

void PluvioAnalyticsService::TrackLevelStart(int levelNumber) { Pluvio::trackLevelStarted(levelNumber); }
void PluvioAnalyticsService::TrackLevelChunkStart(const std::string& chunkName, int seqNum) {
  Pluvio::trackChunkStarted(chunkName, seqNum);
}
// The kit's chunk events know only the chunk that was last started.
void PluvioAnalyticsService::TrackLevelChunkComplete(int) { Pluvio::trackChunkCompleted(); }
void PluvioAnalyticsService::TrackLevelChunkFail(int) { Pluvio::trackChunkFailed(); }
void PluvioAnalyticsService::TrackLevelComplete(int levelNumber) { Pluvio::trackLevelCompleted(levelNumber, 0); }
void PluvioAnalyticsService::TrackLevelFail(int levelNumber) { Pluvio::trackLevelFailed(levelNumber, 0); }
// The kit has no restart event: a restart ends the level's run as a failure.
void PluvioAnalyticsService::TrackLevelRestart(int levelNumber) { Pluvio::trackLevelFailed(levelNumber, 0); }

// ---- Debug log ----

void DebugLogAnalyticsService::TrackGameStart(const std::string& configVersion) {
  Log::Info("Analytics: TrackGameStart (configVersion = " + configVersion + ")");
}
void DebugLogAnalyticsService::TrackFirstGameStart(const std::string& configVersion) {
  Log::Info("Analytics: TrackFirstGameStart (configVersion = " + configVersion + ")");
}
void DebugLogAnalyticsService::TrackLevelStart(int levelNumber) {
  Log::Info(fmt::format("Analytics: TrackLevelStart (levelNumber = {0})", levelNumber));
}
void DebugLogAnalyticsService::TrackLevelChunkStart(const std::string&, int seqNum) {
  Log::Info(fmt::format("Analytics: TrackLevelStageStart (stageNumber = {0})", seqNum));
}
void DebugLogAnalyticsService::TrackLevelChunkComplete(int seqNum) {
  Log::Info(fmt::format("Analytics: TrackLevelStageComplete (stageNumber = {0})", seqNum));
}
void DebugLogAnalyticsService::TrackLevelChunkFail(int seqNum) {
  Log::Info(fmt::format("Analytics: TrackLevelStageFail (stageNumber = {0})", seqNum));
}
void DebugLogAnalyticsService::TrackLevelComplete(int levelNumber) {
  Log::Info(fmt::format("Analytics: TrackLevelComplete (levelNumber = {0})", levelNumber));
}
void DebugLogAnalyticsService::TrackLevelFail(int levelNumber) {
  Log::Info(fmt::format("Analytics: TrackLevelFail (levelNumber = {0})", levelNumber));
}
void DebugLogAnalyticsService::TrackLevelRestart(int levelNumber) {
  Log::Info(fmt::format("Analytics: TrackLevelRestart (levelNumber = {0})", levelNumber));
}
void DebugLogAnalyticsService::TrackLevelSkip(int levelNumber) {
  Log::Info(fmt::format("Analytics: TrackLevelSkip (levelNumber = {0})", levelNumber));
}
void DebugLogAnalyticsService::TrackInterstitialStarted(const std::string& placementId) {
  Log::Info("Analytics: TrackInterstitialStarted (placementId = " + placementId + ")");
}
void DebugLogAnalyticsService::TrackRewardedStarted(const std::string& placementId) {
  Log::Info("Analytics: TrackRewardedStarted (placementId = " + placementId + ")");
}
void DebugLogAnalyticsService::TrackRewardedCompleted(const std::string& placementId) {
  Log::Info("Analytics: TrackRewardedCompleted (placementId = " + placementId + ")");
}

}  // namespace cf
