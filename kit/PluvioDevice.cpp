#include "kit/PluvioDevice.h"

#include <cstdlib>
#include <random>
#include <sstream>

#include <fmt/format.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "kit/KitState.h"

namespace cf {

namespace {

constexpr const char* kKeyAdvertisingId = "advertising_id";
constexpr const char* kKeyDeviceId = "device_id";
constexpr const char* kVersion = "3.4.0";

// An empty optional means no override. An installed list that is set but empty is still an
// override: no app counts as installed, whatever the environment says.
struct DeviceStandIn {
  std::optional<std::vector<std::string>> installed;
  std::optional<bool> idsAllowed;
};
DeviceStandIn& StandIn() {
  static DeviceStandIn s;
  return s;
}

// A random identifier in the 8-4-4-4-12 form, made once per kit storage.
std::string StoredId(const char* key) {
  SettingsStore& db = kit::Storage();
  std::string id = db.GetString(key);
  // A missing key and a stored empty text both lead here, so the new id is written back and later
  // calls return the same one.
  if (id.empty()) {
    std::random_device rd;
    std::mt19937_64 rng(rd());
    const std::uint64_t a = rng(), b = rng();
    id = fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", a >> 32, (a >> 16) & 0xffff, a & 0xffff, b >> 48,
                     b & 0xffffffffffffULL);
    db.SetString(key, id);
  }
  return id;
}

std::vector<std::string> InstalledApps() {
  if (StandIn().installed) return *StandIn().installed;
  std::vector<std::string> out;
  if (const char* env = std::getenv("CUPFALL_INSTALLED_APPS")) {
    std::stringstream s(env);
    std::string item;
    // Empty items are dropped but spaces are kept: "a,, b" gives "a" and " b".
    while (std::getline(s, item, ','))
      if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

PVRuntimeInfo PluvioDevice::runtimeInfo() {
  PVRuntimeInfo info;
  info.advertisingId = StoredId(kKeyAdvertisingId);
  info.deviceId = StoredId(kKeyDeviceId);
  info.language = Pluvio::Language();
  utsname u{};
  if (uname(&u) == 0) {
    info.deviceModel = fmt::format("Desktop {}", u.machine);
    info.operatingSystem = fmt::format("{} {}", u.sysname, u.release);
  } else {
    info.deviceModel = "Desktop";
    info.operatingSystem = "unknown";
  }
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 on failure, which leaves the field at its default. With 4194304 pages of 4096
  // bytes the result is 16384.
  if (pages > 0 && pageSize > 0)
    info.systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
  return info;
}

std::string PluvioDevice::versionNumber() {
  return kVersion;
}

bool PluvioDevice::isAppInstalled(const std::string& scheme) {
  if (scheme.empty()) return false;
  for (const std::string& s : InstalledApps())
    if (s == scheme) return true;
  return false;
}

bool PluvioDevice::deviceIdsAllowed() {
  if (StandIn().idsAllowed) return *StandIn().idsAllowed;
  if (kit::Storage().GetInt(kit::kKeyConsentRevoked, 0) != 0) return false;
  // Unknown counts as not allowed: before initialisation the optional is empty, which differs from
  // false.
  return Pluvio::isGdprApplicable() == std::optional<bool>(false);
}

void PluvioDevice::SetInstalledApps(std::vector<std::string> schemes) {
  StandIn().installed = std::move(schemes);
}
void PluvioDevice::SetDeviceIdsAllowed(std::optional<bool> allowed) {
  StandIn().idsAllowed = allowed;
}
void PluvioDevice::ResetStandIn() {
  StandIn() = DeviceStandIn{};
}

void PluvioCatalog::showCatalog(const std::string& place, const std::string& params) {
  Log::Info("[Pluvio] catalogue view at " + place + " (" + params + ")");
  Pluvio::trackEvent("pv_catalog_show", place, params);
}

void PluvioCatalog::trackCatalogOffer(const std::string& place) {
  Pluvio::trackEvent("pv_catalog_offer", place);
}

}  // namespace cf
