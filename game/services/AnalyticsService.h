#pragma once
// The game's one analytics entry point: AnalyticsService::Instance() fans every call out to its
// back ends in order. A back end that throws is logged and skipped; the caller never sees it.
#include <memory>
#include <string>
#include <vector>

#include "game/services/IAnalyticsService.h"

namespace cf {

class AnalyticsService final : public IAnalyticsService {
 public:
  // Log lines, byte for byte.
  static constexpr const char* kAlreadyInitialized = "AnalyticsService has already been called";
  static constexpr const char* kNotInitialized =
      "AnalyticsService is not initialized, call Initialize() before use.";

  explicit AnalyticsService(std::vector<std::shared_ptr<IAnalyticsService>> services);

  // Builds the process-wide fan-out once, with the publisher kit back end (and, for debugging, the
  // log back end after it). Called by the loader when the kit is ready. A second call is logged
  // and changes nothing.
  static void Initialize(bool withDebugLog = false);
  // The fan-out, or (logged every time) the no-op back end before Initialize.
  static IAnalyticsService& Instance();
  static bool IsInitialized();
  // Forgets the fan-out, so the next Initialize builds a new one (a host that boots the game
  // again in the same process, and tests).
  static void Shutdown();
  static void ResetForTests() { Shutdown(); }
  // Tests only: installs a fan-out over `services` as the process-wide one.
  static void SetInstanceForTests(std::vector<std::shared_ptr<IAnalyticsService>> services);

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

 private:
  std::vector<std::shared_ptr<IAnalyticsService>> _services;
};

}  // namespace cf
