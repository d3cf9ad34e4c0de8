#pragma once
// The analytics back ends. None holds state.
#include <string>

#include "game/services/IAnalyticsService.h"

namespace cf {

// Stands in while analytics is not set up: nothing reaches the kit.
class NoopAnalyticsService final : public AnalyticsServiceAdapter {
 public:
  static NoopAnalyticsService& Instance();
};

// Turns the level lifecycle into the publisher kit's level and chunk events. A restart is
// reported to the kit as a failed level; game starts, skips and ad starts send nothing.
class PluvioAnalyticsService final : public AnalyticsServiceAdapter {
 public:
  void TrackLevelStart(int levelNumber) override;
  void TrackLevelChunkStart(const std::string& chunkName, int seqNum) override;
  void TrackLevelChunkComplete(int seqNum) override;
  void TrackLevelChunkFail(int seqNum) override;
  void TrackLevelComplete(int levelNumber) override;
  void TrackLevelFail(int levelNumber) override;
  void TrackLevelRestart(int levelNumber) override;
};

// One information line per call, "Analytics: ..." - for debugging.
class DebugLogAnalyticsService final : public IAnalyticsService {
 public:
  void TrackGameStart(const std::string& configVersion) override;
  void TrackFirstGameStart(const std::string& configVersion) override;
  void TrackLevelStart(int levelNumber) override;
  void TrackLevelChunkStart(const std::string& chunkName, int seqNum) override;
  void TrackLevelChunkComplete(int seqNum) override;
  void TrackLevelChunkFail(int seqNum) override;
  void TrackLevelComplete(int levelNumber) override;
  void TrackLevelFail(int levelNumber) override;
  void TrackLevelRestart(int levelNumber) override;
  void TrackLevelSkip(int levelNumber) override;
  void TrackInterstitialStarted(const std::string& placementId) override;
  void TrackRewardedStarted(const std::string& placementId) override;
  void TrackRewardedCompleted(const std::string& placementId) override;
};

}  // namespace cf
