/*
 * The receiving ends of the analytics fan-out: one class maps the level lifecycle onto publisher
 * kit calls, one writes a log line per call, and one is a shared fallback. The classes keep no
 * state, so the order of calls matters to the kit alone: a chunk has to be started before it is
 * completed or failed, because those two kit calls carry no chunk number.
 */
#include "game/services/AnalyticsBackends.h"

#include <string>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "kit/Pluvio.h"

namespace cf {

NoopAnalyticsService& NoopAnalyticsService::Instance() {
  // Built on first use and kept until the process ends, so the reference
  // AnalyticsService::Instance() hands out before Initialize stays valid.
  static NoopAnalyticsService instance;
  return instance;
}

// ---- Publisher kit ----

void PluvioAnalyticsService::TrackLevelStart(int levelNumber) {
  Pluvio::trackLevelStarted(levelNumber);
}
void PluvioAnalyticsService::TrackLevelChunkStart(const std::string& chunkName, int seqNum) {
  Pluvio::trackChunkStarted(chunkName, seqNum);
}
// The kit's chunk events know only the chunk that was last started.
void PluvioAnalyticsService::TrackLevelChunkComplete(int) {
  // The sequence number is dropped: after starts of chunks 1 and 2, a completion passed for chunk
  // 1 still counts for chunk 2.
  Pluvio::trackChunkCompleted();
}
void PluvioAnalyticsService::TrackLevelChunkFail(int) {
  Pluvio::trackChunkFailed();
}
void PluvioAnalyticsService::TrackLevelComplete(int levelNumber) {
  Pluvio::trackLevelCompleted(levelNumber, 0);
}
void PluvioAnalyticsService::TrackLevelFail(int levelNumber) {
  Pluvio::trackLevelFailed(levelNumber, 0);
}
// The kit has no restart event: a restart ends the level's run as a failure.
void PluvioAnalyticsService::TrackLevelRestart(int levelNumber) {
  Pluvio::trackLevelFailed(levelNumber, 0);
}

// ---- Debug log ----

namespace {
// One line per call: "Analytics: <call> (<parameter> = <value>)".
void LogCall(const char* call, const char* parameter, const std::string& value) {
  Log::Info(fmt::format("Analytics: {0} ({1} = {2})", call, parameter, value));
}
void LogCall(const char* call, const char* parameter, int value) {
  // The std::string argument selects the overload above, so this does not call itself and the line
  // format stays in one place.
  LogCall(call, parameter, std::to_string(value));
}
}  // namespace

void DebugLogAnalyticsService::TrackGameStart(const std::string& configVersion) {
  LogCall("TrackGameStart", "configVersion", configVersion);
}
void DebugLogAnalyticsService::TrackFirstGameStart(const std::string& configVersion) {
  LogCall("TrackFirstGameStart", "configVersion", configVersion);
}
void DebugLogAnalyticsService::TrackLevelStart(int levelNumber) {
  LogCall("TrackLevelStart", "levelNumber", levelNumber);
}
void DebugLogAnalyticsService::TrackLevelChunkStart(const std::string&, int seqNum) {
  // Chunk calls are logged under "Stage" names, so search the log for those. Chunk "12_2" with
  // number 2 prints "Analytics: TrackLevelStageStart (stageNumber = 2)"; the chunk name is left
  // out.
  LogCall("TrackLevelStageStart", "stageNumber", seqNum);
}
void DebugLogAnalyticsService::TrackLevelChunkComplete(int seqNum) {
  LogCall("TrackLevelStageComplete", "stageNumber", seqNum);
}
void DebugLogAnalyticsService::TrackLevelChunkFail(int seqNum) {
  LogCall("TrackLevelStageFail", "stageNumber", seqNum);
}
void DebugLogAnalyticsService::TrackLevelComplete(int levelNumber) {
  LogCall("TrackLevelComplete", "levelNumber", levelNumber);
}
void DebugLogAnalyticsService::TrackLevelFail(int levelNumber) {
  LogCall("TrackLevelFail", "levelNumber", levelNumber);
}
void DebugLogAnalyticsService::TrackLevelRestart(int levelNumber) {
  LogCall("TrackLevelRestart", "levelNumber", levelNumber);
}
void DebugLogAnalyticsService::TrackLevelSkip(int levelNumber) {
  LogCall("TrackLevelSkip", "levelNumber", levelNumber);
}
void DebugLogAnalyticsService::TrackInterstitialStarted(const std::string& placementId) {
  LogCall("TrackInterstitialStarted", "placementId", placementId);
}
void DebugLogAnalyticsService::TrackRewardedStarted(const std::string& placementId) {
  LogCall("TrackRewardedStarted", "placementId", placementId);
}
void DebugLogAnalyticsService::TrackRewardedCompleted(const std::string& placementId) {
  LogCall("TrackRewardedCompleted", "placementId", placementId);
}

}  // namespace cf
