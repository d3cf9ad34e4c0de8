#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/PersistentData.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/video/VideoPlayer.h"
#include "game/services/CrossPromoService.h"
#include "game/services/CrossPromoView.h"
#include "game/services/PromoBox.h"
#include "kit/Pluvio.h"
#include "kit/PluvioDevice.h"
#include "support/TestRuntime.h"
#include "tools/promo_server/PromoServer.h"
#include "tools/promo_server/TestCreative.h"

namespace cf {
namespace {

namespace fs = std::filesystem;
using promo::PromoLine;
using promo::PromoServer;
using promo::Route;

// The clip is generated once, on first use, and shared by all tests. The error text is not passed
// on, so SetUp checks that the result is not empty.
const std::string& Clip() {
  static const std::string bytes = [] {
    std::string error;
    promo::CreativeLook look;
    look.width = 64;
    look.height = 36;
    look.frames = 6;
    return promo::TestCreativeBytes(look, &error);
  }();
  return bytes;
}

// Events without a name read as "" here and do not throw, so kit calls of other kinds can stand in
// the same list.
std::vector<nlohmann::json> Events(const std::string& name) {
  std::vector<nlohmann::json> out;
  for (const auto& e : Pluvio::TrackedEvents())
    if (e.value("name", "") == name) out.push_back(e);
  return out;
}

// Folders are listed as well as files, with paths relative to the start. The error code keeps a
// missing folder from throwing and gives an empty list instead. Sorting is needed because
// directory order is unspecified.
std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(fs::relative(it->path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh data folder inside a fresh root (so that anything written beside it shows), the kit in
// memory, and the service pointed at a local promotion server.
class CrossPromoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.Port(), 0);
    ASSERT_FALSE(Clip().empty());
    // The process id and the test name keep tests that run at the same time in separate folders.
    root = fs::path(::testing::TempDir()) / ("crosspromo_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "data");
    // The path is set before the service starts, so its cache lands inside this test's root.
    PersistentData::SetPath((root / "data").string());
    Pluvio::Reset(PVStorage::Memory);
    // With consent rules marked as not applicable, the service may send device ids, which the
    // first test relies on.
    ASSERT_TRUE(Pluvio::LoadConfigText(R"({"consent": {"gdprApplicable": false}})"));
    Pluvio::init(PluvioConfig{"test", {}});
    Pluvio::CompleteInitialization();
    PluvioDevice::ResetStandIn();
    CrossPromoService::Reset();
    CrossPromoSettings settings;
    // The trailing slash is deliberate: other tests give the endpoint without one, and both forms
    // must lead to the same /promo/v1 path.
    settings.endpoint = server.BaseUrl() + "/";
    settings.maxCreativeBytes = 1 << 20;
    CrossPromoService::SetSettings(settings);
    server.SetBody("/impression", "{\"skad\":\"v1\"}");
    Route click;
    // A redirect lets a test tell whether the click request was followed, because /landing would
    // then appear in the server's log.
    click.status = 302;
    click.location = "/landing";
    server.SetRoute("/click", click);
  }
  void TearDown() override {
    // The service goes first, while the kit and the folder it works with are still there.
    CrossPromoService::Reset();
    PluvioDevice::ResetStandIn();
    PersistentData::SetPath("");
    Pluvio::Reset(PVStorage::Memory);
    fs::remove_all(root);
  }

  CrossPromoService& Service() { return CrossPromoService::Instance(); }
  // Frames until the service has nothing under way; bounded.
  void RunUntilIdle(double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // At least one Tick runs before IsBusy is asked, so work that begins inside a Tick is not
    // mistaken for idleness.
    do {
      Service().Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Service().IsBusy() && std::chrono::steady_clock::now() < end);
    // On a timeout this ASSERT ends only this helper; the calling test carries on with its own
    // checks.
    ASSERT_FALSE(Service().IsBusy()) << "still busy after " << seconds << " s";
  }
  // Besides filling in the line, this registers the clip as the answer for its creative. A test
  // that wants another answer must therefore set its route after this call, or it is overwritten.
  PromoLine Line(const std::string& id, const std::string& title) {
    PromoLine l;
    l.externalId = id;
    l.title = title;
    l.storeId = "store." + id;
    l.scheme = "scheme." + id;
    l.creativeUrl = server.Url("/creative/" + id);
    l.clickUrl = server.Url("/click?src=box");
    l.impressionUrl = server.Url("/impression");
    server.SetBody("/creative/" + id, Clip());
    return l;
  }
  void Serve(const std::vector<PromoLine>& lines) { server.SetBody("/promo/v1", promo::PromoList(lines)); }
  // When this returns, the list and its downloads have ended, whether in success or failure,
  // unless the time limit ran out.
  void Start() {
    Service().Init();
    RunUntilIdle();
  }
  std::string CacheFile(const std::string& id) {
    return (root / "data" / ("crosspromo_" + id + ".mp4")).string();
  }
  // Puts a file into the data folder as if an earlier run had left it. The temporary stream closes
  // at the end of the statement, so the bytes are on disk when the helper returns.
  void Plant(const std::string& name, const std::string& bytes = "old") {
    std::ofstream(root / "data" / name, std::ios::binary) << bytes;
  }

  PromoServer server;
  fs::path root;
};

TEST_F(CrossPromoTest, FirstRunFetchesDownloadsOncePerIdAndReportsEachStep) {
  // Id "a" appears twice under different titles, which separates what is done per line from what
  // is done per id.
  Serve({Line("a", "Alpha"), Line("b", "Beta"), Line("a", "Alpha Again")});
  Start();

  ASSERT_TRUE(Service().IsInitialized());
  EXPECT_EQ(server.Count("/creative/a"), 1);
  EXPECT_EQ(server.Count("/creative/b"), 1);
  EXPECT_TRUE(fs::is_regular_file(CacheFile("a")));
  // The exact listing also proves that no partial download is left behind under another name.
  EXPECT_EQ(FilesIn(root / "data"), (std::vector<std::string>{"crosspromo_a.mp4", "crosspromo_b.mp4"}));

  // The request: a POST of "" (nothing cached) with the device's query.
  const auto requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  // The list request has to come first, since the creative addresses are only known from its
  // answer.
  const promo::SeenRequest& config = requests.front();
  EXPECT_EQ(config.method, "POST");
  EXPECT_EQ(config.path, "/promo/v1");
  EXPECT_EQ(config.body, "");
  EXPECT_EQ(config.Param("bundle"), "com.cupfall.game");
  EXPECT_EQ(config.Param("os"), "android");
  EXPECT_EQ(config.Param("lang"), "en");
  EXPECT_FALSE(config.Param("idfa").empty());
  EXPECT_FALSE(config.Param("device_id").empty());
  EXPECT_FALSE(config.Param("pluvio").empty());
  EXPECT_FALSE(config.Param("device_os").empty());
  // The bounds make this a nine-digit number. An empty or non-numeric parameter would make stol
  // throw and fail the test.
  const long nonce = std::stol(config.Param("_"));
  EXPECT_GE(nonce, 100000000);
  EXPECT_LT(nonce, 900000000);
  EXPECT_GT(std::stol(config.Param("memory")), 0);

  ASSERT_EQ(Events("cross_config").size(), 1u);
  // Each event treats the repeated id differently. The config event keeps the ids as received, the
  // download event has one title for "a" because it was fetched once, and the cached event joins
  // both titles.
  EXPECT_EQ(Events("cross_config")[0]["extra1"], R"(["a","b","a"])");
  ASSERT_EQ(Events("cross_downloaded").size(), 1u);
  EXPECT_EQ(Events("cross_downloaded")[0]["extra1"], R"({"a":"Alpha","b":"Beta"})");
  EXPECT_EQ(Events("cross_installed")[0]["extra1"], "No installed apps");
  EXPECT_EQ(Events("cross_cached")[0]["extra1"], R"({"a":"Alpha, Alpha Again","b":"Beta"})");
  EXPECT_TRUE(Service().IsAvailable());

  // A second Init in the same run does nothing.
  LogCapture log;
  Service().Init();
  EXPECT_TRUE(log.Contains("[CrossPromo] init was started earlier."));
}

TEST_F(CrossPromoTest, LaterRunSendsItsCacheAndPrunesWhatNoLineCarries) {
  // Four leftovers, four rules: a cached creative still in the list is reused, one without a line
  // is deleted, a file with the pluviopromo_ prefix is deleted, and a file with an unrelated name
  // is left alone.
  Plant("crosspromo_a.mp4", Clip());
  Plant("crosspromo_gone.mp4");
  Plant("pluviopromo_leftover");
  Plant("notes.txt");
  Serve({Line("a", "Alpha"), Line("b", "Beta")});
  Start();

  // The request names the cached ids found before pruning, so "gone" is still sent although its
  // file is removed later in the same run.
  EXPECT_EQ(server.Requests().front().body, R"(["a","gone"])");
  EXPECT_EQ(server.Count("/creative/a"), 0);
  EXPECT_EQ(server.Count("/creative/b"), 1);
  EXPECT_EQ(FilesIn(root / "data"),
            (std::vector<std::string>{"crosspromo_a.mp4", "crosspromo_b.mp4", "notes.txt"}));
  EXPECT_EQ(Events("cross_downloaded")[0]["extra1"], R"({"b":"Beta"})");
}

TEST_F(CrossPromoTest, StartsWithTheKitAndSendsDeviceIdsOnlyWithConsent) {
  struct Case {
    const char* consent;  // the kit's consent settings
    bool revoke;
    bool ids;
  };
  // Ids go out in just the first row. Revoked consent, applicable rules without consent, and an
  // unknown state each hold them back.
  const Case cases[] = {
      {R"({"gdprApplicable": false})", false, true},
      {R"({"gdprApplicable": false})", true, false},
      {R"({"gdprApplicable": true})", false, false},
      {"{}", false, false},  // the kit cannot tell whether consent rules apply
  };
  Serve({});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.consent) + (c.revoke ? " revoked" : ""));
    // The service is reset before the kit is started anew, so each row begins without a pending
    // start from the one before.
    CrossPromoService::Reset();
    CrossPromoSettings settings;
    settings.endpoint = server.BaseUrl();
    CrossPromoService::SetSettings(settings);
    Pluvio::Reset(PVStorage::Memory);
    ASSERT_TRUE(Pluvio::LoadConfigText(std::string(R"({"consent": )") + c.consent + "}"));
    Pluvio::init(PluvioConfig{"test", {}});
    if (c.revoke) Pluvio::revokeGdprConsent();
    const int before = server.Count("/promo/v1");
    Service().InitWhenKitReady();
    // A handful of frames gives a premature request the chance to happen; none may, as the kit has
    // not completed its start.
    for (int i = 0; i < 5; ++i) Service().Tick();
    EXPECT_EQ(server.Count("/promo/v1"), before);  // the kit is still starting
    Pluvio::CompleteInitialization();
    RunUntilIdle();
    // The served list is empty, so no creative requests follow and the last request seen is the
    // one for the list.
    const promo::SeenRequest config = server.Requests().back();
    ASSERT_EQ(config.path, "/promo/v1");
    // Without consent the parameter is still sent, but with an empty value.
    EXPECT_EQ(config.params.count("idfa"), 1u);
    EXPECT_EQ(!config.Param("idfa").empty(), c.ids);
    EXPECT_EQ(!config.Param("device_id").empty(), c.ids);
    EXPECT_EQ(config.Param("lang"), "en");
  }
}

TEST_F(CrossPromoTest, HostileIdsNeverNameAFile) {
  nlohmann::json lines = nlohmann::json::array();
  // Nine of the eleven ids must be dropped, among them path parts, separators of both kinds and an
  // empty id. The explicit length 3 keeps the NUL inside "x\0y", where a plain literal would end
  // after the x. The two long ids mark the limit: 65 characters are refused and 64 are accepted.
  const std::string ids[] = {"../evil",
                             "a/b",
                             "a\\b",
                             "",
                             "/abs",
                             std::string("x\0y", 3),
                             "..",
                             ".",
                             std::string(65, 'l'),
                             "ok",
                             std::string(64, 'm')};
  // The rows share one working creative address, so the id alone decides whether a line survives.
  for (const std::string& id : ids)
    lines.push_back({{"external_id", id},
                     {"creative_type", "video"},
                     {"creative_url", server.Url("/creative/ok")},
                     {"app_title", "T"}});
  server.SetBody("/creative/ok", Clip());
  server.SetBody("/promo/v1", nlohmann::json{{"lines", lines}}.dump());
  LogCapture log;
  Start();

  ASSERT_EQ(Service().Lines().size(), 2u);
  EXPECT_EQ(Service().Lines()[0].ExternalId, "ok");
  // The listing starts at the root and not at the data folder, so a file that escaped upwards
  // would show.
  EXPECT_EQ(FilesIn(root),
            (std::vector<std::string>{"data", "data/crosspromo_" + std::string(64, 'm') + ".mp4",
                                      "data/crosspromo_ok.mp4"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 9);
  EXPECT_TRUE(log.Contains("line dropped: external_id '../evil'", LogLevel::Error));
}

TEST_F(CrossPromoTest, HostileListsEndInTheirFallbackWithoutHanging) {
  struct Case {
    const char* name;
    Route route;
    bool initialized;     // the list was processed (or failed to parse)
    bool exceptionEvent;  // reported through the kit's exception event
  };
  auto body = [](std::string text, int status = 200) {
    Route r;
    r.body = std::move(text);
    r.status = status;
    return r;
  };
  // Thirty seconds is far beyond what the test waits, so the service has to give up by its own
  // timeout.
  Route slow = body(promo::PromoList({}));
  slow.delaySeconds = 30;
  Route huge;
  huge.streamBytes = 40u << 20;  // over the client's 16 MiB cap
  // The rows fall into three groups. A body that arrives but breaks while being read counts as
  // initialized and is reported as an exception. "null" and "{}" are read as a list with no lines,
  // without a report. An empty body, a 500 status, a timeout and an oversized answer leave the
  // service uninitialized.
  const Case cases[] = {
      {"broken JSON", body("{\"lines\": [{\"external_id\": "), true, true},
      {"lines not an array", body(R"({"lines": {"a": 1}})"), true, true},
      {"line not an object", body(R"({"lines": [3]})"), true, true},
      {"id not a string", body(R"({"lines": [{"external_id": 7}]})"), true, true},
      {"a top-level array", body("[1,2]"), true, true},
      {"null", body("null"), true, false},
      {"no lines key", body("{}"), true, false},
      {"empty body", body(""), false, false},
      {"server error", body(promo::PromoList({}), 500), false, false},
      {"slow", slow, false, false},
      {"huge", huge, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrossPromoService::Reset();
    CrossPromoSettings settings;
    settings.endpoint = server.BaseUrl();
    CrossPromoService::SetSettings(settings);
    Pluvio::ClearTrackedEvents();
    server.SetRoute("/promo/v1", c.route);
    const auto start = std::chrono::steady_clock::now();
    Start();
    // This is tighter than the ten seconds RunUntilIdle allows, so a request that merely ends
    // before that limit can still fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(Service().IsInitialized(), c.initialized);
    EXPECT_TRUE(Service().Lines().empty());
    EXPECT_FALSE(Service().IsAvailable());
    EXPECT_EQ(Events(CrossPromoService::kExceptionEvent).size(), c.exceptionEvent ? 1u : 0u);
  }
  EXPECT_EQ(Events("cross_config").size(), 0u);  // the last cases never got a list
}

TEST_F(CrossPromoTest, BadCreativesLeaveTheirLineNotReady) {
  CrossPromoSettings settings = CrossPromoService::Settings();
  settings.maxCreativeBytes = 4096;
  CrossPromoService::SetSettings(settings);
  PromoLine big = Line("big", "Big");
  // The answer is 64 KiB against the cap of 4096 bytes set above, so it must be cut off and not
  // stored.
  Route bigRoute;
  bigRoute.streamBytes = 64 * 1024;
  server.SetRoute("/creative/big", bigRoute);
  PromoLine missing = Line("missing", "Missing");
  server.SetBody("/creative/missing", "no", 404);
  PromoLine slow = Line("slow", "Slow");
  Route slowRoute;
  slowRoute.body = "late";
  slowRoute.delaySeconds = 30;
  server.SetRoute("/creative/slow", slowRoute);
  PromoLine local = Line("local", "Local");
  // An address that is not on the web must be refused, or a list could have a local file copied
  // into the cache.
  local.creativeUrl = "file:///etc/passwd";
  // A link planted under a cache name is not a cached creative, and is replaced, not followed.
  const fs::path outside = root / "outside.txt";
  std::ofstream(outside) << "keep me";
  fs::create_symlink(outside, root / "data" / "crosspromo_linked.mp4");
  PromoLine linked = Line("linked", "Linked");
  // The four bytes fit under the cap, so this is the one line that should end up loaded.
  server.SetBody("/creative/linked", "tiny");
  Serve({big, missing, slow, local, linked});
  LogCapture log;
  Start();

  for (const auto& l : Service().Lines()) EXPECT_EQ(l.WasLoaded, l.ExternalId == "linked") << l.ExternalId;
  // Failed downloads leave nothing on disk, not even a partial file.
  EXPECT_EQ(FilesIn(root / "data"), (std::vector<std::string>{"crosspromo_linked.mp4"}));
  EXPECT_FALSE(fs::is_symlink(root / "data" / "crosspromo_linked.mp4"));
  // Had the download been written through the link, this outside file would now hold "tiny".
  std::ifstream in(outside);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "keep me");
  EXPECT_TRUE(log.Contains("Download error: answer over 4096 bytes. (external_id: big", LogLevel::Error));
  EXPECT_TRUE(log.Contains("(external_id: slow", LogLevel::Error));
  EXPECT_TRUE(log.Contains("(external_id: local", LogLevel::Error));
}

TEST_F(CrossPromoTest, InstalledGamesAndPremiumPlayersSeeNothing) {
  // The clip is already cached, so being installed is the only thing that keeps this line from
  // being available.
  Plant("crosspromo_a.mp4", Clip());
  PluvioDevice::SetInstalledApps({"scheme.a"});
  Serve({Line("a", "Alpha")});
  Start();
  ASSERT_EQ(Service().Lines().size(), 1u);
  EXPECT_TRUE(Service().Lines()[0].WasInstalled);
  EXPECT_TRUE(Service().Lines()[0].WasLoaded);
  EXPECT_EQ(Events("cross_installed")[0]["extra1"], R"({"a":"Alpha"})");
  EXPECT_FALSE(Service().IsAvailable());

  // The same cached line is tried again with no app installed. This shows that the installed flag
  // is worked out anew on each start and not remembered.
  CrossPromoService::Reset();
  CrossPromoSettings settings;
  settings.endpoint = server.BaseUrl();
  CrossPromoService::SetSettings(settings);
  PluvioDevice::SetInstalledApps({});
  Start();
  EXPECT_TRUE(Service().IsAvailable());
  // Buying premium takes effect at once, without another Init.
  Pluvio::enablePremium();
  EXPECT_FALSE(Service().IsAvailable());
}

// The promotion box of the win screen: a box object, its button, and a video player inside.
struct Box {
  // The objects are created through the scene and held here as plain pointers, so a Box must not
  // be used after its scene is gone. The box starts inactive, which makes Show responsible for
  // turning it on.
  explicit Box(Scene& scene) {
    box = scene.CreateObject("PromoBox");
    box->AddComponent<RectTransform>();
    box->AddComponent<Image>();
    button = box->AddComponent<Button>();
    SceneObject* video = scene.CreateObject("Video", &box->GetTransform());
    video->AddComponent<RectTransform>();
    video->AddComponent<Image>();
    player = video->AddComponent<VideoPlayer>();
    box->SetActive(false);
  }
  SceneObject* box;
  Button* button;
  VideoPlayer* player;
};

TEST_F(CrossPromoTest, ShowRotatesReadyLinesAndTapsOpenTheResultOnce) {
  test::TestRuntime rt;
  Box b(rt.scene());
  PromoLine a = Line("a", "Alpha");
  a.resultUrl = "https://result.example/a";
  PromoLine installed = Line("i", "Installed");
  PromoLine c = Line("c", "Gamma");
  c.clickUrl = server.Url("/click");  // no query: the click id takes "?"
  // An address of this kind must not be opened; the line is expected to fall back to its store
  // page.
  c.resultUrl = "javascript:alert(1)";
  PluvioDevice::SetInstalledApps({"scheme.i"});
  Serve({a, installed, c});

  LogCapture early;
  Service().Show(b.box, b.button, b.player);  // before the list came
  EXPECT_TRUE(early.Contains("[CrossPromo] service not initialized.", LogLevel::Warning));
  Start();

  // Rotation skips the installed line "i" and wraps around after "c", so three shows give a, c, a.
  const char* expected[] = {"a", "c", "a"};
  for (const char* id : expected) {
    Service().Show(b.box, b.button, b.player);
    EXPECT_TRUE(b.box->ActiveSelf());
    EXPECT_TRUE(b.player->IsPlaying()) << id;
    EXPECT_EQ(Events("cross_show").back()["extra2"], id);
    // The player is handed the cached file and not the web address.
    EXPECT_EQ(b.player->url, CacheFile(id));
  }
  RunUntilIdle();
  // Each successful show reports one impression, and the early attempt before the list came
  // reports none.
  EXPECT_EQ(server.Count("/impression"), 3);
  // The body of the impression answer is kept by the service and can be read back afterwards.
  EXPECT_EQ(Service().SkadData(), "{\"skad\":\"v1\"}");

  // A tap, and a second one while the first is under way.
  b.button->Click();
  b.button->Click();
  EXPECT_TRUE(Service().IsClickProcessing());
  RunUntilIdle();
  EXPECT_FALSE(Service().IsClickProcessing());
  // Two taps but one event: the second came while the first was still being processed and was
  // ignored.
  ASSERT_EQ(Events("cross_click").size(), 1u);
  const std::string clickId = Events("cross_click_id")[0]["extra1"];
  EXPECT_EQ(clickId.size(), 10u);
  EXPECT_EQ(server.Count("/landing"), 0);  // the click's redirect is not followed
  // The last show was "a", so its result address is the one opened.
  EXPECT_EQ(Pluvio::OpenedUrls().back(), "https://result.example/a");
  for (const auto& r : server.Requests()) {
    if (r.path == "/click") {
      // The id sent to the server equals the one reported to the kit, which is what lets the two
      // records be matched.
      EXPECT_EQ(r.Param("click_id"), clickId);
    }
  }

  // The next line has an unsafe result address and a click address without a query.
  Service().Show(b.box, b.button, b.player);
  b.button->Click();
  RunUntilIdle();
  EXPECT_EQ(Events("cross_click").size(), 2u);
  // With the result address refused, the store page is built from the line's storeId, "store.c".
  EXPECT_EQ(Pluvio::OpenedUrls().back(), "https://store.cupfall.example/apps/details?id=store.c");
  // One request for "a" and one for "c". The second also shows that a click address without a
  // query is completed and reaches the server.
  EXPECT_EQ(server.Count("/click"), 2);

  Service().Hide();
  EXPECT_FALSE(b.box->ActiveSelf());
  EXPECT_FALSE(b.player->IsPlaying());
  b.button->Click();  // unhooked
  EXPECT_EQ(Events("cross_click").size(), 2u);
}

TEST_F(CrossPromoTest, ShowExplainsWhyItCannotPlayAndPlayerErrorsHideTheBox) {
  test::TestRuntime rt;
  Box b(rt.scene());
  Serve({Line("a", "Alpha")});
  Start();
  // Everything else is ready, so the disabled player is the single reason the error event should
  // name.
  b.player->SetEnabled(false);
  Service().Show(b.box, b.button, b.player);
  ASSERT_EQ(Events("cross_error").size(), 1u);
  EXPECT_EQ(Events("cross_error")[0]["extra1"], "Show failed. video player is disabled; ");
  EXPECT_EQ(Events("cross_show").size(), 0u);

  LogCapture log;
  Service().Show(nullptr, b.button, b.player);
  // A null box is a caller's mistake and goes to the error log.
  EXPECT_TRUE(log.Contains("[CrossPromo][Show] Invalid arguments.", LogLevel::Error));

  b.player->SetEnabled(true);
  Service().Show(b.box, b.button, b.player);
  // The handler is called directly because the clip itself plays without trouble.
  Service().OnVideoPlayerError(*b.player, "decoder gave up");
  EXPECT_FALSE(b.box->ActiveSelf());
  EXPECT_EQ(Events("cross_error").back()["extra1"], "decoder gave up");
}

// The win screen's box as the ads feature builds it (PromoBox), with our view and player on it.
TEST_F(CrossPromoTest, ThePromotionBoxPlaysTheServicesNextCreative) {
  test::TestRuntime rt;
  SceneObject* boxObject = rt.scene().CreateObject("PromoBox");
  boxObject->AddComponent<RectTransform>();
  boxObject->AddComponent<Image>();
  Button* button = boxObject->AddComponent<Button>();
  PromoBox* box = boxObject->AddComponent<PromoBox>();
  SceneObject* video = rt.scene().CreateObject("Video", &boxObject->GetTransform());
  video->AddComponent<RectTransform>();
  Image* picture = video->AddComponent<Image>();
  VideoPlayer* player = video->AddComponent<VideoPlayer>();
  CrossPromo* view = boxObject->AddComponent<CrossPromo>();
  view->videoPlayer = player;
  view->button = button;
  // Called by hand, and only after the player and button are assigned, so the view finds both when
  // it loads.
  view->OnLoaded();
  boxObject->SetActive(false);
  // Connects PromoBox to the service. The box's Show then asks this source for the next creative.
  CrossPromoSource::Install();

  EXPECT_FALSE(box->Show());  // nothing fetched yet: the box stays hidden
  EXPECT_FALSE(boxObject->ActiveSelf());

  Serve({Line("a", "Alpha"), Line("b", "Beta")});
  Start();
  ASSERT_TRUE(box->Show());
  EXPECT_EQ(box->Showing()->id, "a");
  EXPECT_EQ(box->Showing()->videoPath, CacheFile("a"));
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_TRUE(picture->sprite);
  // The clip is 64 pixels wide, so this width shows that a frame of it reached the picture.
  EXPECT_EQ(picture->sprite->texture->Width(), 64);
  EXPECT_EQ(Events("cross_show").back()["extra2"], "a");

  box->Hide();
  EXPECT_FALSE(player->IsPlaying());
  // Hiding does not rewind the rotation: the next Show moves on to "b".
  ASSERT_TRUE(box->Show());
  EXPECT_EQ(box->Showing()->id, "b");
  EXPECT_EQ(Events("cross_show").back()["extra2"], "b");
  box->Click();
  RunUntilIdle();
  EXPECT_EQ(Events("cross_click").size(), 1u);
  // The source is set on the class and not on this box, so it would otherwise stay installed for
  // later tests.
  PromoBox::SetSource(nullptr);
}

TEST(CrossPromoIdsTest, ClickIdsAreTenCharactersOfTheAlphabet) {
  const std::string alphabet = "0123456789qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM";
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string id = CrossPromoService::GenerateClickId();
    ASSERT_EQ(id.size(), 10u);
    EXPECT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;
    seen.insert(id);
  }
  // Ten characters from 62 give about 8.4e17 ids, so repeats among 500 are next to impossible. The
  // margin lets the check catch a poor generator without demanding strict uniqueness.
  EXPECT_GT(seen.size(), 490u);
}

}  // namespace
}  // namespace cf
