#pragma once
// The level lifecycle as the game reports it. Level numbers are the level index plus one (the
// number the player sees); sequence numbers are the session's stage numbers (1 for the first
// stage of every run); chunk names are AnalyticsNames::ChunkName(level, stage).
#include <string>

namespace cf {

class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;

  virtual void TrackGameStart(const std::string& configVersion) = 0;
  virtual void TrackFirstGameStart(const std::string& configVersion) = 0;
  virtual void TrackLevelStart(int levelNumber) = 0;
  virtual void TrackLevelChunkStart(const std::string& chunkName, int seqNum) = 0;
  virtual void TrackLevelChunkComplete(int seqNum) = 0;
  virtual void TrackLevelChunkFail(int seqNum) = 0;
  virtual void TrackLevelComplete(int levelNumber) = 0;
  virtual void TrackLevelFail(int levelNumber) = 0;
  virtual void TrackLevelRestart(int levelNumber) = 0;
  virtual void TrackLevelSkip(int levelNumber) = 0;
  virtual void TrackInterstitialStarted(const std::string& placementId) = 0;
  virtual void TrackRewardedStarted(const std::string& placementId) = 0;
  virtual void TrackRewardedCompleted(const std::string& placementId) = 0;
};

// Every operation does nothing: the base for back ends that handle only a few calls.
class AnalyticsServiceAdapter : public IAnalyticsService {
 public:
  void TrackGameStart(const std::string&) override {}
  void TrackFirstGameStart(const std::string&) override {}
  void TrackLevelStart(int) override {}
  void TrackLevelChunkStart(const std::string&, int) override {}
  void TrackLevelChunkComplete(int) override {}
  void TrackLevelChunkFail(int) override {}
  void TrackLevelComplete(int) override {}
  void TrackLevelFail(int) override {}
  void TrackLevelRestart(int) override {}
  void TrackLevelSkip(int) override {}
  void TrackInterstitialStarted(const std::string&) override {}
  void TrackRewardedStarted(const std::string&) override {}
  void TrackRewardedCompleted(const std::string&) override {}
};

}  // namespace cf
