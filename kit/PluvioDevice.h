#pragma once
// The kit's device services: what it knows about the device and the app, and its check whether
// another app is installed.
//
// Stand-in: the identifiers are made once per kit storage (a random advertising id and device id,
// kept in the kit's own settings), the model and system come from the desktop, and the installed
// apps are a list set by SetInstalledApps (or the CUPFALL_INSTALLED_APPS environment variable,
// comma-separated) instead of the platform's package query.
//
// Main thread only, as the rest of the kit.
#include <optional>
#include <string>
#include <vector>

namespace cf {

struct PVRuntimeInfo {
  std::string advertisingId;
  std::string deviceId;
  std::string language;
  std::string deviceModel;
  std::string operatingSystem;
  int systemMemoryMB = 0;
};

class PluvioDevice {
 public:
  static PVRuntimeInfo runtimeInfo();
  // The kit's version number.
  static std::string versionNumber();
  // Whether an app answering to `scheme` (its package name or URL scheme) is on the device. An
  // empty scheme is never installed.
  static bool isAppInstalled(const std::string& scheme);
  // Whether the player's consent lets the device's identifiers (advertising id, device id) leave
  // the device: not when consent was revoked, and not while consent rules apply or it is unknown
  // whether they do (the stand-in has no consent dialog that could grant it).
  static bool deviceIdsAllowed();

  // ---- Stand-in controls ----
  static void SetInstalledApps(std::vector<std::string> schemes);
  // Overrides deviceIdsAllowed() until ResetStandIn (nullopt: back to the consent state).
  static void SetDeviceIdsAllowed(std::optional<bool> allowed);
  static void ResetStandIn();
};

// The kit's catalogue of the publisher's games. Stand-in: nothing is shown; both calls are lines of
// the events log ("pv_catalog_show" with place and parameters, "pv_catalog_offer" with the place).
class PluvioCatalog {
 public:
  static void showCatalog(const std::string& place, const std::string& params);
  static void trackCatalogOffer(const std::string& place);
};

}  // namespace cf
