/*
 * Fetches a list of promoted apps, caches their creatives on disk, and shows them one after
 * another in a video box whose click opens the app's page. Init posts the cached ids; from then on
 * Tick, run at each frame start, picks up finished requests and moves the phase from Fetching
 * through Downloading to Done, or to Failed when no list arrives. Show needs that work finished,
 * and Hide ends a showing. The single instance shares its lines, current position and cached ids
 * among these steps, while the settings live in a slot of their own.
 */
#include "game/services/CrossPromoService.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Url.h"
#include "engine/platform/PersistentData.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/DataFile.h"
#include "engine/ui/Selectable.h"
#include "engine/video/VideoPlayer.h"
#include "kit/Pluvio.h"
#include "kit/PluvioDevice.h"

namespace cf {

namespace fs = std::filesystem;

namespace {

// Prefix, id and ending form the file name on disk. LocalName, GetCachedExternalIds and
// RemoveCachedCreatives rely on the same form, so a change here orphans files that are already
// cached.
constexpr const char* kCachePrefix = "crosspromo_";
constexpr const char* kCacheEnding = ".mp4";
// Files whose names start with this are deleted by Init.
constexpr const char* kStalePrefix = "pluviopromo_";
constexpr const char* kPlace = "crosspromo";
constexpr const char* kClickIdAlphabet = "0123456789qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";

std::mt19937& Rng() {
  // Seeded once per process and shared by the request nonce and the click ids.
  static std::mt19937 rng(std::random_device{}());
  return rng;
}

bool IsHttpAddress(const std::string& url) {
  HttpUrl u;
  return ParseHttpUrl(url, u);
}

struct SettingsSlot {
  // Tells settings that were read or set from the untouched defaults, so Settings() reads the data
  // file at most once until Reset.
  bool loaded = false;
  CrossPromoSettings settings;
};
SettingsSlot& Slot() {
  static SettingsSlot s;
  return s;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A regular file (not a link to one) at `path`.
bool IsCachedFile(const std::string& path) {
  // With an error code the call does not throw: a missing file gives another type and the answer
  // is false. symlink_status looks at the link itself, where status would follow it.
  std::error_code ec;
  return !path.empty() && fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

std::string StringField(const nlohmann::json& line, const char* key) {
  auto it = line.find(key);
  // An absent key and a null both read as empty text. Another type throws, and ProcessList then
  // gives up the whole list, not just this line.
  if (it == line.end() || it->is_null()) return {};
  if (!it->is_string()) throw std::runtime_error(fmt::format("\"{}\" is not a string", key));
  return it->get<std::string>();
}

CrossPromoResponseLine ReadLine(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("a line is not an object");
  CrossPromoResponseLine l;
  l.ExternalId = StringField(j, "external_id");
  l.AppTitle = StringField(j, "app_title");
  l.AppStoreId = StringField(j, "app_store_id");
  l.AppScheme = StringField(j, "app_scheme");
  l.ClickUrl = StringField(j, "click_url");
  l.ImpressionUrl = StringField(j, "impression_url");
  l.ResultUrl = StringField(j, "result_url");
  l.CreativeText = StringField(j, "creative_text");
  l.CreativeButton = StringField(j, "creative_button");
  l.CreativeType = StringField(j, "creative_type");
  l.CreativeUrl = StringField(j, "creative_url");
  l.CatalogParams = StringField(j, "catalogParams");
  auto cat = j.find("hasCatalog");
  // Absent or null leaves HasCatalog at its default; a value such as 1 or "true" throws, since a
  // JSON boolean is required.
  if (cat != j.end() && !cat->is_null()) {
    if (!cat->is_boolean()) throw std::runtime_error("\"hasCatalog\" is not a boolean");
    l.HasCatalog = cat->get<bool>();
  }
  return l;
}

// What a log line may show of a server's text: at most 80 characters, control characters as '?'.
std::string Printable(const std::string& s) {
  std::string out = s.substr(0, 80);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  // A text of 81 characters comes out as its first 80 plus "...", 83 in total. The cut counts
  // bytes, so it can split a multi-byte character.
  return s.size() > 80 ? out + "..." : out;
}

}  // namespace

const std::string& CrossPromoResponseLine::LocalName() const {
  // Built on the first call and then kept, so ExternalId and CreativeType must be final by then;
  // later changes would not alter the name. Id "ab12" of type "video" gives "crosspromo_ab12.mp4";
  // for another type the ending is left out.
  if (_localName.empty())
    _localName = kCachePrefix + ExternalId + (CreativeType == "video" ? kCacheEnding : "");
  return _localName;
}

void CrossPromoSettings::Describe(Fields<CrossPromoSettings>& f) {
  f.Field("endpoint", &CrossPromoSettings::endpoint)
      .Field("applicationId", &CrossPromoSettings::applicationId)
      .Field("storePageUrl", &CrossPromoSettings::storePageUrl)
      .Field("maxCreativeBytes", &CrossPromoSettings::maxCreativeBytes);
}

const CrossPromoSettings& CrossPromoService::Settings() {
  SettingsSlot& s = Slot();
  if (!s.loaded) {
    // Set before the read, so a failed load is reported once and the defaults stay in use.
    s.loaded = true;
    std::string error;
    if (!LoadData("Kit/CrossPromo", s.settings, error))
      Log::Warning(std::string(TAG) + " " + error + "; defaults used");
    // A non-empty environment variable wins over the endpoint of the data file, but not over
    // SetSettings, which marks the slot as loaded and so bypasses this block.
    if (const char* env = std::getenv("CUPFALL_PROMO_URL"); env && *env) s.settings.endpoint = env;
  }
  return s.settings;
}

void CrossPromoService::SetSettings(const CrossPromoSettings& settings) {
  Slot().loaded = true;
  Slot().settings = settings;
}

CrossPromoService& CrossPromoService::Instance() {
  static CrossPromoService instance;
  return instance;
}

void CrossPromoService::Reset() {
  CrossPromoService& s = Instance();
  // Running transfers are cancelled before the assignment below discards their handles. After that
  // the instance is as new and may be initialized again, and the next Settings() call reads the
  // data file afresh.
  for (HttpHandlePtr* h : {&s._configRequest, &s._downloadRequest, &s._clickRequest})
    if (*h) (*h)->Cancel();
  for (auto& h : s._impressionRequests) h->Cancel();
  s._buttonHook.Reset();
  s = CrossPromoService();
  Slot() = SettingsSlot{};
}

bool CrossPromoService::IsBusy() const {
  // Impressions and clicks run beside the phases, so they are asked about separately: a service in
  // phase Done can still be busy.
  return _phase == Phase::Fetching || _phase == Phase::Downloading || !_impressionRequests.empty() ||
         _clickRequest;
}

bool CrossPromoService::IsPlainExternalId(const std::string& id) {
  // The id comes from the server and becomes part of a file name, so what could change the folder
  // is refused: separators, a colon, "..", and control characters. "ab.12" passes these checks,
  // "a/b" and "a..b" do not. The last test puts the complete file name to the data folder's own
  // rule.
  if (id.empty() || id.size() > kMaxExternalIdLength) return false;
  if (id == "." || id.find("..") != std::string::npos) return false;
  for (unsigned char c : id)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  return PersistentData::IsSafeFileName(kCachePrefix + id + kCacheEnding);
}

std::string CrossPromoService::CachePath(const std::string& localName) {
  const std::string path = PersistentData::FilePath(localName);
  if (path.empty()) return {};
  // The name is a plain one, so its folder is the data folder; say so once more on the resolved
  // paths, in case a future name rule lets something through.
  std::error_code ec;
  // weakly_canonical resolves links and accepts paths that do not exist yet, so the comparison
  // also works before the first file is written. If this first call fails it returns an empty
  // path, which differs from the parent and is refused below, even though the second call reuses
  // the error code.
  const fs::path folder = fs::weakly_canonical(PersistentData::Path(), ec);
  const fs::path parent = fs::weakly_canonical(fs::path(path).parent_path(), ec);
  if (ec || folder != parent) return {};
  return path;
}

std::string CrossPromoService::GetUrl() {
  const CrossPromoSettings& settings = Settings();
  // Trailing slashes are cut so that the path appended below does not start with a double slash.
  std::string base = settings.endpoint;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const PVRuntimeInfo info = PluvioDevice::runtimeInfo();
  // Without permission the two identifier parameters are still sent, but empty, so the query keeps
  // its shape.
  const bool ids = PluvioDevice::deviceIdsAllowed();
  // The range gives a nine-digit number, which makes repeated requests differ in their address.
  std::uniform_int_distribution<int> nonce(100000000, 899999999);
  std::string url = base + "/promo/v1";
  url = AppendQueryValue(url, "bundle", settings.applicationId);
  url = AppendQueryValue(url, "os", "android");
  url = AppendQueryValue(url, "idfa", ids ? info.advertisingId : "");
  url = AppendQueryValue(url, "device_id", ids ? info.deviceId : "");
  url = AppendQueryValue(url, "lang", info.language);
  url = AppendQueryValue(url, "pluvio", PluvioDevice::versionNumber());
  url = AppendQueryValue(url, "_", std::to_string(nonce(Rng())));
  url = AppendQueryValue(url, "memory", std::to_string(info.systemMemoryMB));
  url = AppendQueryValue(url, "device_os", info.operatingSystem);
  url = AppendQueryValue(url, "device_name", info.deviceModel);
  return url;
}

std::string CrossPromoService::GetCachedExternalIds() {
  std::vector<std::string> ids;
  std::error_code ec;
  // The error code overloads keep a missing or unreadable folder from throwing; the loop ends and
  // the ids found so far are used.
  for (fs::directory_iterator it(PersistentData::Path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // rfind with position 0 tests just the start of the name, so it works as a "starts with".
    if (name.rfind(kCachePrefix, 0) != 0 || !EndsWith(name, kCacheEnding)) continue;
    if (!IsCachedFile(it->path().string())) continue;
    // For "crosspromo_ab12.mp4" that is 19 - 11 - 4 = 4 characters from position 11: "ab12". The
    // prefix and the ending cannot overlap, so the length does not go below 0; an empty id is
    // refused by the next check.
    const std::string id =
        name.substr(std::string(kCachePrefix).size(),
                    name.size() - std::string(kCachePrefix).size() - std::string(kCacheEnding).size());
    if (IsPlainExternalId(id)) ids.push_back(id);
  }
  // Directory order is unspecified; sorting makes the same cache give the same request body.
  std::sort(ids.begin(), ids.end());
  // Kept for RemoveCachedCreatives, which compares this snapshot with the list that arrives later.
  Instance()._cachedExternalIds = ids;
  // An empty cache sends an empty body, not "[]".
  return ids.empty() ? std::string() : nlohmann::json(ids).dump();
}

void CrossPromoService::Init() {
  if (_wasInitialized) {
    Log::Info(std::string(TAG) + " init was started earlier.");
    return;
  }
  // Set before the request, so a failed fetch is not repeated by Tick; another attempt needs Reset
  // first.
  _wasInitialized = true;
  std::error_code ec;
  // Leftovers under the stale prefix go first. A file that cannot be removed is passed over, since
  // the rest of Init does not depend on it.
  for (fs::directory_iterator it(PersistentData::Path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(kStalePrefix, 0) != 0) continue;
    std::error_code rm;
    fs::remove(it->path(), rm);
  }
  const std::string url = GetUrl();
  Log::Info("Getting cross promo config from " + url);
  _configRequest = Http::Post(url, GetCachedExternalIds(), kConfigTimeout);
  _phase = Phase::Fetching;
}

Subscription CrossPromoService::AttachToRuntime(Runtime& runtime) {
  // The requests are polled, not called back: without this subscription, or direct calls of Tick,
  // no answer is processed and the phase stands still.
  return runtime.FrameStart.Subscribe([] { CrossPromoService::Instance().Tick(); });
}

void CrossPromoService::Tick() {
  // The deferred start: when the flag is set, Init waits for the frame in which the kit reports
  // ready.
  if (_initWhenKitReady && !_wasInitialized && Pluvio::isInitialized()) Init();
  if (_phase == Phase::Fetching && _configRequest && _configRequest->IsDone()) {
    const HttpResponse res = _configRequest->Result();
    _configRequest.reset();
    if (!res.Ok() || res.body.empty()) {
      Log::Warning(
          std::string(TAG) + " no promotion list this run: " +
          (res.error.empty() ? fmt::format("status {}, {} bytes", res.status, res.body.size()) : res.error));
      // _isInitialized stays false on this path, so Show refuses with a warning. An answer that
      // arrives but cannot be parsed ends as initialized with no lines instead.
      _phase = Phase::Failed;
    } else {
      ProcessList(res.body);
    }
  }
  if (_phase == Phase::Downloading && _downloadRequest && _downloadRequest->IsDone()) {
    const HttpResponse res = _downloadRequest->Result();
    // The handle is released before StartNextDownload, which stores the next request in the same
    // member; a reset afterwards would throw that one away.
    _downloadRequest.reset();
    // A failed download is logged and the queue goes on, so one bad creative does not hold up the
    // others.
    FinishDownload(res);
    StartNextDownload();
  }
  // The index moves on just for unfinished requests. After an erase the next request has slid into
  // position i and is looked at in the same pass.
  for (std::size_t i = 0; i < _impressionRequests.size();) {
    if (!_impressionRequests[i]->IsDone()) {
      ++i;
      continue;
    }
    const HttpResponse res = _impressionRequests[i]->Result();
    _impressionRequests.erase(_impressionRequests.begin() + static_cast<std::ptrdiff_t>(i));
    if (!res.Ok()) {
      Log::Info(std::string(TAG) + " TrackImpression NetworkError: " +
                (res.error.empty() ? fmt::format("HTTP {}", res.status) : res.error));
    } else {
      // With several impressions under way, the one handled last leaves its answer here.
      _skadData = res.body;
      Log::Info(std::string(TAG) + ": " + Printable(_skadData));
    }
  }
  if (_clickRequest && _clickRequest->IsDone()) FinishClick();
}

void CrossPromoService::ProcessList(const std::string& body) {
  try {
    const nlohmann::json root = nlohmann::json::parse(body);
    _lines.clear();
    // Three empty cases differ in the event: a null answer reports "null", a missing or empty
    // "lines" reports "[]", and an unreadable answer reports an exception.
    std::string idsText = "null";
    if (!root.is_null()) {
      if (!root.is_object()) throw std::runtime_error("the answer is not a JSON object");
      auto lines = root.find("lines");
      if (lines != root.end() && !lines->is_null()) {
        if (!lines->is_array()) throw std::runtime_error("\"lines\" is not an array");
        for (const nlohmann::json& j : *lines) {
          CrossPromoResponseLine l = ReadLine(j);
          // An unusable id costs just its own line, while a wrong type inside a line throws and
          // loses the list.
          if (!IsPlainExternalId(l.ExternalId) || CachePath(l.LocalName()).empty()) {
            Log::Error(std::string(TAG) + " line dropped: external_id '" + Printable(l.ExternalId) +
                       "' is not a plain name (1 to 64 characters, no separators, no \"..\")");
            continue;
          }
          _lines.push_back(std::move(l));
        }
      }
      nlohmann::json ids = nlohmann::json::array();
      for (const auto& l : _lines) ids.push_back(l.ExternalId);
      idsText = ids.dump();
    }
    Pluvio::trackEvent("cross_config", idsText, "");
    Log::Info("Cross config: - " + idsText);
  } catch (const std::exception& e) {
    _lines.clear();
    HandleError(fmt::format("Error parsing response. Message: {}, Data Size: {}", e.what(), body.size()), "");
    // Marked as initialized although nothing can be shown: the cleared list makes IsAvailable
    // false, so Show returns without showing anything.
    _isInitialized = true;
    _phase = Phase::Done;
    return;
  }
  // Runs after the new list is in place, because it deletes the cached ids which that list no
  // longer carries.
  RemoveCachedCreatives(true, "");
  // Downloads: the first line of each id, in list order.
  _downloadQueue.clear();
  _downloaded.clear();
  if (_lines.empty()) {
    Log::Warning(std::string(TAG) + "[DownloadCrossPromoCreatives] lines is empty");
    FinishDownloads();
    return;
  }
  std::set<std::string> seen;
  for (std::size_t i = 0; i < _lines.size(); ++i)
    if (seen.insert(_lines[i].ExternalId).second) _downloadQueue.push_back(i);
  std::reverse(_downloadQueue.begin(), _downloadQueue.end());
  _phase = Phase::Downloading;
  StartNextDownload();
}

void CrossPromoService::StartNextDownload() {
  // Starts at most one request and returns; Tick comes back here when it has ended. Lines that
  // need no download are passed over in the same call, and an exhausted queue closes the phase.
  while (!_downloadQueue.empty()) {
    const std::size_t i = _downloadQueue.back();
    _downloadQueue.pop_back();
    const CrossPromoResponseLine& l = _lines[i];
    if (l.WasInstalled) {
      Log::Info("app_title: " + l.AppTitle + " with " + l.ExternalId + " already installed.");
      continue;
    }
    if (IsCachedFile(CachePath(l.LocalName()))) continue;
    HttpRequest r;
    r.url = l.CreativeUrl;
    r.timeoutSeconds = kDownloadTimeout;
    // A negative setting becomes 0 first, since the cast to an unsigned type would turn it into a
    // huge limit.
    r.maxBodyBytes = static_cast<std::size_t>(std::max(0, Settings().maxCreativeBytes));
    // FinishDownload finds its line through this index, so the list must not change while a
    // download runs.
    _downloadLine = i;
    _downloadRequest = Http::Send(std::move(r));
    return;
  }
  FinishDownloads();
}

void CrossPromoService::FinishDownload(const HttpResponse& res) {
  const CrossPromoResponseLine& l = _lines[_downloadLine];
  if (!res.Ok() || res.body.empty()) {
    Log::Error(fmt::format("Download error: {}.",
                           res.error.empty() ? fmt::format("HTTP {}", res.status) : res.error) +
               " (external_id: " + l.ExternalId + ", creative_url: " + Printable(l.CreativeUrl) + ").");
    return;
  }
  const std::string path = CachePath(l.LocalName());
  const std::string part = CachePath(l.LocalName() + ".part");
  try {
    if (path.empty() || part.empty()) throw std::runtime_error("the cache file would leave the data folder");
    std::string error;
    if (!PersistentData::EnsureExists(&error)) throw std::runtime_error(error);
    // Write beside, then rename: whatever sat under the name (a link included) is replaced.
    std::error_code ec;
    // An old partial file or a link under this name is removed, so that the stream creates a new
    // file instead of writing through the link.
    fs::remove(part, ec);
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out.write(res.body.data(), static_cast<std::streamsize>(res.body.size()));
      // Closing flushes the buffer, so the check after it also catches errors that show up late,
      // such as a full disk. The file is closed before the rename as well.
      out.close();
      if (!out) throw std::runtime_error("cannot write " + part);
    }
    fs::rename(part, path, ec);
    if (ec) {
      // The partial file is dropped on failure; the cache name itself is touched by nothing but a
      // complete file.
      fs::remove(part, ec);
      throw std::runtime_error("cannot rename into " + path);
    }
    _downloaded.emplace(l.ExternalId, l.AppTitle);
  } catch (const std::exception& e) {
    HandleError(fmt::format("[DownloadCrossPromoCreatives] Error saving file. Line: {}, Exception: {}",
                            Printable(l.CreativeUrl), e.what()),
                "");
  }
}

void CrossPromoService::FinishDownloads() {
  TrackEvent("cross_downloaded", _downloaded, "No downloaded cross promo creatives", "Download creatives");
  // Comes before _isInitialized is set, so Show does not get past its first check until the
  // installed and loaded flags are filled in.
  CheckAppInstalledAndCachedCreatives();
  _isInitialized = true;
  _phase = Phase::Done;
}

void CrossPromoService::CheckAppInstalledAndCachedCreatives() {
  if (_lines.empty()) {
    Log::Warning(std::string(TAG) + "[CheckAppInstalledAndCachedCreatives] Cross promo lines are empty.");
    return;
  }
  try {
    std::map<std::string, std::string> installedMap, cachedMap;
    // Keeps the distinct ids in list order. Lines with the same id are handled as one app below,
    // so each id enters the two maps at most once.
    std::vector<std::string> order;
    for (const auto& l : _lines)
      if (std::find(order.begin(), order.end(), l.ExternalId) == order.end()) order.push_back(l.ExternalId);
    for (const std::string& id : order) {
      std::vector<std::string> titles, schemes;
      bool cached = false;
      for (const auto& l : _lines) {
        if (l.ExternalId != id) continue;
        if (!l.AppTitle.empty() && std::find(titles.begin(), titles.end(), l.AppTitle) == titles.end())
          titles.push_back(l.AppTitle);
        if (!l.AppScheme.empty() && std::find(schemes.begin(), schemes.end(), l.AppScheme) == schemes.end())
          schemes.push_back(l.AppScheme);
        // One cached file among the lines of an id is enough, and the loop below then marks them
        // as a group.
        cached = cached || IsCachedFile(CachePath(l.LocalName()));
      }
      std::string title;
      // Distinct titles are joined for the report: "A" and "B" become "A, B".
      for (std::size_t i = 0; i < titles.size(); ++i) title += (i ? ", " : "") + titles[i];
      bool installed = false;
      // An id without a scheme cannot be detected and counts as not installed. The first scheme
      // that is found ends the search.
      for (const std::string& scheme : schemes)
        if (PluvioDevice::isAppInstalled(scheme)) {
          installed = true;
          break;
        }
      for (auto& l : _lines) {
        if (l.ExternalId != id) continue;
        if (installed) l.WasInstalled = true;
        if (cached) l.WasLoaded = true;
      }
      if (installed) installedMap.emplace(id, title);
      if (cached) cachedMap.emplace(id, title);
    }
    TrackEvent("cross_installed", installedMap, "No installed apps", "Installed apps");
    TrackEvent("cross_cached", cachedMap, "No cached creatives", "Cached creatives");
  } catch (const std::exception& e) {
    HandleError(fmt::format("[CheckAppInstalledAndCachedCreatives] Exception: {}", e.what()), "");
  }
}

void CrossPromoService::RemoveCachedCreatives(bool checkPreviousSaving, const std::string& externalId) {
  CrossPromoService& s = Instance();
  std::vector<std::string> doomed;
  // An empty list deletes nothing here, so an answer without promotions leaves the cache in place.
  if (checkPreviousSaving && !s._lines.empty()) {
    // With a and b cached and a list that carries b and c, a alone is deleted.
    for (const std::string& id : s._cachedExternalIds) {
      bool carried = false;
      for (const auto& l : s._lines) carried = carried || l.ExternalId == id;
      if (!carried) doomed.push_back(id);
    }
  }
  if (!externalId.empty()) doomed.push_back(externalId);
  for (const std::string& id : doomed) {
    try {
      // Checked again because externalId comes from the caller and has not passed the checks of
      // the list.
      if (!IsPlainExternalId(id)) continue;
      const std::string path = CachePath(kCachePrefix + id + kCacheEnding);
      if (path.empty()) continue;
      std::error_code ec;
      // A file that is already gone is not an error for remove; a real failure is reported and the
      // next id is still tried.
      fs::remove(path, ec);
      if (ec) throw std::runtime_error(ec.message());
    } catch (const std::exception& e) {
      HandleError(std::string("Removing creatives from cache exception ") + e.what() + ", " + id, "");
    }
  }
}

void CrossPromoService::TrackEvent(const std::string& eventName,
                                   const std::map<std::string, std::string>& dictionary,
                                   const std::string& extraMessage, const std::string& log) {
  try {
    // The event is sent even with nothing to list; extraMessage then takes the place of the JSON
    // text.
    const std::string extra1 = dictionary.empty() ? extraMessage : nlohmann::json(dictionary).dump();
    Pluvio::trackEvent(eventName, extra1, "");
    Log::Info(std::string(TAG) + " " + log + ": - " + extra1);
  } catch (const std::exception& e) {
    HandleError(fmt::format("[TrackEvent]:{}] exception: {}", eventName, e.what()), "");
  }
}

void CrossPromoService::HandleError(const std::string& errorMessage, const std::string& extra) {
  Log::Error(std::string(TAG) + errorMessage);
  Pluvio::trackEvent(kExceptionEvent, errorMessage, extra);
}

bool CrossPromoService::IsAvailable() const {
  // Asks the kit each time, so a player who turns premium during the session is offered nothing
  // from then on.
  if (!_isInitialized || Pluvio::isPremium() || _lines.empty()) return false;
  for (const auto& l : _lines)
    if (l.IsReady()) return true;
  return false;
}

int CrossPromoService::NextReadyLine() const {
  if (_lines.empty()) return -1;
  // Looks ahead from the current line without moving it, whereas NextLine makes the same walk and
  // stores the position.
  const int n = static_cast<int>(_lines.size());
  int line = _currentLine;
  for (int step = 0; step < 100; ++step) {
    // Wraps at the end: with 3 lines, 2 is followed by 0. The step limit ends the search when no
    // line is ready, and a list of one line can return that line again.
    line = line + 1 >= n ? 0 : line + 1;
    if (_lines[static_cast<std::size_t>(line)].IsReady()) return line;
  }
  return -1;
}

void CrossPromoService::NextLine() {
  CrossPromoService& s = Instance();
  if (s._lines.empty()) return;
  const int n = static_cast<int>(s._lines.size());
  for (int step = 0; step < 100; ++step) {
    s._currentLine = s._currentLine + 1 >= n ? 0 : s._currentLine + 1;
    if (s._lines[static_cast<std::size_t>(s._currentLine)].IsReady()) return;
  }
}

std::string CrossPromoService::GenerateClickId() {
  // Both bounds are inclusive and match the 62 characters of the alphabet.
  std::uniform_int_distribution<int> pick(0, 61);
  std::string id(10, '0');
  for (char& c : id) c = kClickIdAlphabet[pick(Rng())];
  return id;
}

void CrossPromoService::Show(SceneObject* box, Button* button, VideoPlayer* videoPlayer) {
  if (!_isInitialized) {
    Log::Warning(std::string(TAG) + " service not initialized.");
    return;
  }
  if (!box || !button || !videoPlayer) {
    Log::Error(std::string(TAG) + "[Show] Invalid arguments.");
    return;
  }
  // Stored before the availability check, so Hide can switch the box off even when this call finds
  // nothing to show.
  _boxObject = box;
  _crossPromoButton = button;
  _videoPlayer = videoPlayer;
  if (!IsAvailable()) return;
  // Declared outside the try, so the handler can report which line failed; it stays empty if the
  // failure comes earlier.
  std::string id;
  try {
    _skadData.clear();
    // Moves on at each showing, so successive calls rotate through the ready lines. IsAvailable
    // has just confirmed that one exists.
    NextLine();
    const CrossPromoResponseLine& line = _lines[static_cast<std::size_t>(_currentLine)];
    id = line.ExternalId;
    if (videoPlayer->IsPlaying()) videoPlayer->Stop();
    videoPlayer->url = CachePath(line.LocalName());
    _isClickProcessing = false;
    // Dropping the earlier subscription first leaves one handler, even when Show is called twice
    // without Hide.
    _buttonHook.Reset();
    _buttonHook = button->onClick.Subscribe([this] { Click(); });
    // The box goes on before the test below, which would otherwise fail for a player that sits
    // inside it. The test can still fail when a parent is off or the player is disabled.
    box->SetActive(true);
    SceneObject* playerObject = videoPlayer->GetObject();
    if (playerObject->ActiveInHierarchy() && videoPlayer->Enabled()) {
      Pluvio::trackEvent("cross_show", line.AppTitle, line.ExternalId);
      Log::Info(std::string(TAG) + " Show: " + line.AppTitle + " - " + line.ExternalId);
      if (line.HasCatalog) PluvioCatalog::trackCatalogOffer(kPlace);
      // Sent just when the video is about to play, so a failed showing requests no impression.
      // Tick collects the answer.
      _impressionRequests.push_back(Http::Get(line.ImpressionUrl, kImpressionTimeout));
      videoPlayer->Play();
    } else {
      std::string reasons;
      if (!box->ActiveInHierarchy()) reasons += "box is not active in the hierarchy; ";
      if (!box->ActiveSelf()) reasons += "box is switched off; ";
      if (!videoPlayer->Enabled()) reasons += "video player is disabled; ";
      Log::Error(std::string(TAG) + "[Show] Cannot Play VideoPlayer. Reason: " + reasons);
      Pluvio::trackEvent("cross_error", "Show failed. " + reasons, "");
    }
  } catch (const std::exception& e) {
    HandleError(std::string("[Show] Message: ") + e.what() + ", stacktrace: ", id);
  }
}

void CrossPromoService::Hide() {
  _buttonHook.Reset();
  // The objects belong to the scene and may be gone by now, hence the null checks. Calling Hide
  // twice does no harm, because the references are cleared at the end.
  if (VideoPlayer* p = _videoPlayer.Get()) p->Stop();
  if (SceneObject* box = _boxObject.Get()) box->SetActive(false);
  _boxObject.Reset();
  _crossPromoButton.Reset();
  _videoPlayer.Reset();
}

void CrossPromoService::Click() {
  SceneObject* box = _boxObject.Get();
  // The flag swallows further clicks while one is being handled, and the range check protects the
  // list access below.
  if (!box || !box->ActiveInHierarchy() || _isClickProcessing || _lines.empty() || _currentLine < 0 ||
      _currentLine >= static_cast<int>(_lines.size()))
    return;
  _isClickProcessing = true;
  const CrossPromoResponseLine& line = _lines[static_cast<std::size_t>(_currentLine)];
  Pluvio::trackEvent("cross_click", line.AppTitle, line.ExternalId);
  if (line.HasCatalog) {
    PluvioCatalog::showCatalog(kPlace, line.CatalogParams);
    // The catalog path sends no request, so FinishClick will not run and the flag has to be
    // cleared here.
    _isClickProcessing = false;
    return;
  }
  const std::string clickId = GenerateClickId();
  Pluvio::trackEvent("cross_click_id", clickId, line.ExternalId);
  HttpRequest r;
  r.url = AppendQueryValue(line.ClickUrl, "click_id", clickId);
  // Redirects are not followed: the request just reports the click, and the page to open is taken
  // from the line in OpenResult.
  r.maxRedirects = 0;
  r.timeoutSeconds = kClickTimeout;
  // Remembered separately because a new Show may move _currentLine before the answer arrives.
  _clickLine = _currentLine;
  _clickRequest = Http::Send(std::move(r));
}

void CrossPromoService::FinishClick() {
  const HttpResponse res = _clickRequest->Result();
  _clickRequest.reset();
  // An error is logged and the page opens regardless, so a failed click report does not cost the
  // player the destination.
  if (!res.error.empty()) Log::Warning(std::string(TAG) + " click request: " + res.error);
  if (_clickLine >= 0 && _clickLine < static_cast<int>(_lines.size()))
    OpenResult(_lines[static_cast<std::size_t>(_clickLine)]);
  _clickLine = -1;
  _isClickProcessing = false;
}

void CrossPromoService::OpenResult(const CrossPromoResponseLine& line) {
  if (!line.ResultUrl.empty()) {
    // The address comes from the server, so other schemes are refused before it is handed on; such
    // a line falls through to the store page, as does one without a result address.
    if (IsHttpAddress(line.ResultUrl)) {
      Pluvio::OpenCustomUrl(line.ResultUrl);
      return;
    }
    Log::Error(std::string(TAG) + " result_url '" + Printable(line.ResultUrl) +
               "' is not an http or https address; the store page opens instead");
  }
  Pluvio::OpenCustomUrl(AppendQueryValue(Settings().storePageUrl, "id", line.AppStoreId));
}

void CrossPromoService::OnVideoPlayerError(VideoPlayer&, const std::string& message) {
  Log::Error(std::string(TAG) + " video player error: " + message);
  // Switches off the box but keeps the references and the button subscription; Click ignores a box
  // that is off, and Hide or the next Show tidies up.
  if (SceneObject* box = _boxObject.Get()) box->SetActive(false);
  Pluvio::trackEvent("cross_error", message, "");
}

}  // namespace cf
