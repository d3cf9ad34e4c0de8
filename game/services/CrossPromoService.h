#pragma once
// Cross-promotion: short videos of the publisher's other games in a box on the win screen.
//
// Once per run the service asks the promotion server for its list (POST of the creatives already
// cached), downloads the missing creatives into the persistent data folder as
// "crosspromo_<external_id>.mp4", prunes creatives no line carries any more, checks which promoted
// games are installed, and then rotates through the lines that are ready (creative cached, game
// not installed). Every step is reported as a kit event ("cross_*").
//
// Threading: the requests run on the HTTP client's workers; everything else, including reading
// their results, happens in Tick() on the main thread, once per frame. Nothing waits.
//
// The server is outside input, and its answers are treated so:
// - an external_id that is not a plain name (empty, over 64 characters, a path separator, "..",
//   a control character) never names a file: its line is dropped with a logged error;
// - every cache path is checked to stay directly inside the data folder, a cache file that is not
//   a regular file (a link, a folder) is not a cached creative, and a download is written to a
//   temporary file and renamed into place, so a link planted under the cache name is replaced,
//   never followed;
// - a creative over maxCreativeBytes is discarded;
// - only http and https addresses are requested or opened (a result address of another kind
//   opens the store page instead); "click_id" is added with "?" or "&" as the address needs;
// - the device's advertising id and device id are sent only when the player's consent allows
//   (otherwise those keys go out empty).
#include <map>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/net/Http.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class Button;
class Runtime;
class SceneObject;
class VideoPlayer;

// One promoted creative, as the server sends it (keys in the comments).
struct CrossPromoResponseLine {
  std::string ExternalId;      // "external_id": names the cache file
  std::string AppTitle;        // "app_title"
  std::string AppStoreId;      // "app_store_id": the store page when ResultUrl is empty
  std::string AppScheme;       // "app_scheme": asked of the installed-app check
  std::string ClickUrl;        // "click_url": requested on a tap
  std::string ImpressionUrl;   // "impression_url": requested when shown
  std::string ResultUrl;       // "result_url": opened after a tap
  std::string CreativeText;    // "creative_text" (carried)
  std::string CreativeButton;  // "creative_button" (carried)
  std::string CreativeType;    // "creative_type": "video" gives the file its ".mp4"
  std::string CreativeUrl;     // "creative_url": where the creative is downloaded from
  bool HasCatalog = false;     // "hasCatalog": a tap opens the kit's catalogue
  std::string CatalogParams;   // "catalogParams"

  bool WasLoaded = false;     // the creative is in the cache
  bool WasInstalled = false;  // the promoted game is on the device

  // "crosspromo_" + ExternalId (+ ".mp4" for a video).
  const std::string& LocalName() const;
  bool IsReady() const { return WasLoaded && !WasInstalled; }

 private:
  mutable std::string _localName;
};

// Where the service finds its server and store. Data file "Kit/CrossPromo.json"; the environment
// variable CUPFALL_PROMO_URL overrides the endpoint (for trying a local server by hand).
struct CrossPromoSettings {
  std::string endpoint = "https://promo.cupfall.example";
  std::string applicationId = "com.cupfall.game";
  std::string storePageUrl = "https://store.cupfall.example/apps/details";
  int maxCreativeBytes = 8 * 1024 * 1024;

  static void Describe(Fields<CrossPromoSettings>& f);
};

class CrossPromoService {
 public:
  static constexpr const char* TAG = "[CrossPromo]";
  // The kit's exception event, sent by HandleError.
  static constexpr const char* kExceptionEvent = "pv_exception";
  static constexpr double kConfigTimeout = 3.0;
  static constexpr double kDownloadTimeout = 3.0;
  static constexpr double kImpressionTimeout = 5.0;
  static constexpr double kClickTimeout = 5.0;
  static constexpr std::size_t kMaxExternalIdLength = 64;

  static CrossPromoService& Instance();

  // Start-up: once per run (a second call is logged and ignored).
  void Init();
  // Moves the start-up and the requests on; call once per frame on the main thread.
  void Tick();
  // Calls Tick at the start of every frame of `runtime` while the subscription is held.
  static Subscription AttachToRuntime(Runtime& runtime);
  // Has Tick run Init once the kit reports that it is initialised (its consent answer is known by
  // then, so device ids go out when it allows).
  void InitWhenKitReady() { _initWhenKitReady = true; }

  // The promotion view's calls. The three references are weak: a box destroyed with its scene is
  // simply gone.
  void Show(SceneObject* box, Button* button, VideoPlayer* videoPlayer);
  void Hide();
  void Click();
  void OnVideoPlayerError(VideoPlayer& player, const std::string& message);
  bool IsAvailable() const;

  static std::string GetUrl();
  // The JSON array of the cached ids, or "" when there are none.
  static std::string GetCachedExternalIds();
  static void NextLine();
  static std::string GenerateClickId();
  // checkPreviousSaving: delete the cached creatives no line carries; a non-empty externalId:
  // delete that creative.
  static void RemoveCachedCreatives(bool checkPreviousSaving, const std::string& externalId);
  static void TrackEvent(const std::string& eventName, const std::map<std::string, std::string>& dictionary,
                         const std::string& extraMessage, const std::string& log);
  static void HandleError(const std::string& errorMessage, const std::string& extra);

  // ---- Ours ----
  // A name the server may give a creative: see the header comment.
  static bool IsPlainExternalId(const std::string& id);
  // The cache file `localName` in the persistent data folder; empty when it would not be a plain
  // file directly inside it.
  static std::string CachePath(const std::string& localName);
  static const CrossPromoSettings& Settings();
  static void SetSettings(const CrossPromoSettings& settings);
  // Forgets the run (as a new process would); requests in flight are given up. Tests.
  static void Reset();

  bool IsInitialized() const { return _isInitialized; }
  bool IsClickProcessing() const { return _isClickProcessing; }
  // A request or the start-up is still under way.
  bool IsBusy() const;
  const std::vector<CrossPromoResponseLine>& Lines() const { return _lines; }
  int CurrentLine() const { return _currentLine; }
  const std::string& SkadData() const { return _skadData; }
  // The line NextLine would move to (a ready one), or -1 when none is ready.
  int NextReadyLine() const;
  // Show last used `box` (and Hide has not forgotten it).
  bool ShowsOn(const SceneObject* box) const { return box && _boxObject.Get() == box; }

 private:
  enum class Phase { Idle = 0, Fetching = 1, Downloading = 2, Done = 3, Failed = 4 };

  void ProcessList(const std::string& body);
  void StartNextDownload();
  void FinishDownload(const HttpResponse& res);
  void FinishDownloads();
  void CheckAppInstalledAndCachedCreatives();
  void FinishClick();
  void OpenResult(const CrossPromoResponseLine& line);

  bool _wasInitialized = false;
  bool _isInitialized = false;
  bool _isClickProcessing = false;
  std::string _skadData;
  int _currentLine = -1;
  std::vector<CrossPromoResponseLine> _lines;
  std::vector<std::string> _cachedExternalIds;

  Ref<SceneObject> _boxObject;
  Ref<Button> _crossPromoButton;
  Ref<VideoPlayer> _videoPlayer;
  Subscription _buttonHook;

  bool _initWhenKitReady = false;
  Phase _phase = Phase::Idle;
  HttpHandlePtr _configRequest;
  std::vector<std::size_t> _downloadQueue;  // line indexes still to fetch
  std::size_t _downloadLine = 0;
  HttpHandlePtr _downloadRequest;
  std::map<std::string, std::string> _downloaded;
  std::vector<HttpHandlePtr> _impressionRequests;  // one per Show, each on its own
  HttpHandlePtr _clickRequest;
  int _clickLine = -1;
};

}  // namespace cf
