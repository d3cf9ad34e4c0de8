/*
 * Carries out the program's subcommands, most of them on a GameHost that boots the game and hands
 * out its runtime, input and window. PlayLevel is the core of the headless runs: it attaches a
 * pointer source, ticks until the level ends or time runs out, and fills a RunResult that
 * RunHeadless prints, for one level or for all. RenderFrame ticks to a moment, opens a panel if
 * asked and saves a picture, while Record and Play follow the wall clock in a window. Validate
 * checks the data without booting a game. Work that cannot be done is reported on stderr with exit
 * code 2.
 */
#include "apps/cupfall/Commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "apps/cupfall/AdOverlay.h"
#include "apps/cupfall/BallAudit.h"
#include "apps/cupfall/LevelJobs.h"
#include "apps/cupfall/Playback.h"
#include "apps/cupfall/Validate.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Resources.h"
#include "engine/render/RenderPipeline.h"
#include "game/balls/BallsManager.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/FinishTrigger.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/meta/ChestRoom.h"
#include "game/meta/GameUtils.h"
#include "game/meta/InLevelShop.h"
#include "game/services/CrossPromoService.h"
#include "game/services/CrossPromoView.h"
#include "game/services/PluvioApp.h"
#include "game/services/PluvioInterstitialCirclePopup.h"
#include "game/services/Purchases.h"
#include "game/services/PurchasesController.h"
#include "game/ui/ChestRoomScreens.h"
#include "game/ui/LevelEnd.h"
#include "game/ui/RateUsPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/ShopScreen.h"
#include "game/ui/UIManager.h"

namespace cf::app {

namespace {

using Clock = std::chrono::steady_clock;
// Simulated seconds the loader may take to reach the game scene; it needs well under one.
constexpr double kStartSeconds = 30.0;

// Counts keep their default of 0 where the manager, session, level or finish trigger does not
// exist.
void ReadCounts(RunResult& r) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  if (const SessionData* s = gm->GetSessionData()) r.ballsToWin = s->GetBallsToWinAmount();
  if (ChunkedLevel* level = gm->GetLevelInfo())
    if (FinishTrigger* t = level->GetFinishTrigger()) r.collected = t->GetCollectedCount();
}

// The physics figures of a run, read after every frame: the balls alive and the world's timings
// (a reloaded scene starts a new world, whose times add to those of the worlds before it).
struct PhysicsTally {
  const PhysicsWorld* world = nullptr;
  double physicsBefore = 0, box2dBefore = 0;  // of the worlds before the current one

  void Sample(RunResult& r) {
    // Active and inactive balls are added before the maximum is taken, so a ball that changes from
    // one list to the other does not alter the figure.
    if (GameManager* gm = GameManager::Instance())
      if (BallsManager* balls = gm->GetBallsManager())
        r.peakBalls = std::max(r.peakBalls, balls->GetActiveBallsAmount() + balls->GetInactiveBallsAmount());
    const PhysicsWorld* w = Physics2D::World();
    if (!w) return;
    if (w != world) {
      if (world) {
        // The result still holds the total up to the old world's last sample, which becomes the
        // base for the new one: 1.5 s before a reload and 0.4 s after it give 1.9 s.
        physicsBefore = r.physicsSeconds;
        box2dBefore = r.box2dSeconds;
      }
      world = w;
    }
    const PhysicsWorld::Stats& s = w->GetStats();
    r.physicsSeconds = physicsBefore + s.simulateSeconds;
    r.box2dSeconds = box2dBefore + s.box2dSeconds;
    // A maximum needs no base: the worst step of an earlier world simply stays until a worse one
    // comes.
    r.worstStepMs = std::max(r.worstStepMs, s.worstFixedStepSeconds * 1000.0);
  }
};

// Gives the host its pointer source: the stored solution of the level or a replay.
bool AttachPlayback(GameHost& host, int level, bool solution, const std::string& replayFile,
                    std::string& error) {
  // A stored solution takes precedence over a replay file. With neither, the host keeps the source
  // it has and the call succeeds.
  if (solution) {
    Solution s;
    std::string file = Resources::FilePath(SolutionPath(level), ".json");
    // Checked before loading so that the message can name the level and not just a file that did
    // not open.
    if (!Resources::Exists(SolutionPath(level), ".json")) {
      error = "no stored solution for level " + std::to_string(level) + " (" + file + ")";
      return false;
    }
    if (!LoadSolution(file, s, error)) return false;
    host.GetInput().SetSource(std::make_unique<SolutionInput>(std::move(s)));
    return true;
  }
  if (!replayFile.empty()) {
    Replay r;
    if (!LoadReplay(replayFile, r, error)) return false;
    host.GetInput().SetSource(std::make_unique<ReplayInput>(r));
  }
  return true;
}

}  // namespace

// RunAllSideBySide reads `simSeconds` and `result` back from a level's line by these names, and
// dump() without an indent keeps the object on a single line. Seconds are rounded to three
// decimals, 12.34567 becoming 12.346, and the worst step to two. The physics and Box2D totals are
// not written.
std::string ToJson(const RunResult& r) {
  nlohmann::json j;
  j["level"] = r.level;
  j["result"] = r.result;
  j["collected"] = r.collected;
  j["ballsToWin"] = r.ballsToWin;
  j["simSeconds"] = std::round(r.simSeconds * 1000.0) / 1000.0;
  j["wallSeconds"] = std::round(r.wallSeconds * 1000.0) / 1000.0;
  j["frames"] = r.frames;
  j["peakBalls"] = r.peakBalls;
  j["worstStepMs"] = std::round(r.worstStepMs * 100.0) / 100.0;
  j["ballsOutside"] = r.ballsOutside;
  j["ballsInWalls"] = r.ballsInWalls;
  return j.dump();
}

// Each call boots a host of its own, which is gone again on return, so levels played in a row
// share no scene. Running out of time is not an error: the call returns true and the result keeps
// its default, "timeout".
bool PlayLevel(const RunOptions& o, int level, RunResult& r, std::string& error,
               const std::function<void()>& afterFrame) {
  r = RunResult();
  r.level = level;
  HostOptions h = o.host;
  h.deterministic = true;
  // Boot saves the level index to the settings store. With no profile named, a temporary folder
  // takes that write, and the host deletes the folder when it is destroyed.
  h.temporaryProfile = h.profile.empty();
  h.quiet = true;
  h.strictData = true;
  h.level = level;
  if (!o.replay.empty()) {
    Replay rep;
    if (!LoadReplay(o.replay, rep, error)) return false;
    // A replay's pointer events belong to the level, seed and screen size they were recorded with,
    // so these replace the caller's values.
    h.level = rep.level;
    h.seed = rep.seed;
    h.width = rep.width;
    h.height = rep.height;
    r.level = rep.level;
  }
  GameHost host;
  if (!host.Boot(h, error)) return false;
  if (!AttachPlayback(host, r.level, o.solution, o.replay, error)) return false;
  Replay recorded;
  if (!o.recordReplay.empty()) {
    recorded.level = r.level;
    recorded.seed = h.seed;
    recorded.width = h.width;
    recorded.height = h.height;
    // The source is taken out and put back inside a recorder, so the events of a solution or
    // replay still reach the game while they are written down. The recorder needs something to
    // wrap, hence an empty script when there is no source.
    std::unique_ptr<InputSource> inner = host.GetInput().TakeSource();
    if (!inner) inner = std::make_unique<ScriptedInput>();
    host.GetInput().SetSource(std::make_unique<RecordingInput>(std::move(inner), recorded));
  }
  LevelEnd::Outcome outcome = LevelEnd::Outcome::None;
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome out) {
    // The first outcome stands; a later event in the same frame cannot turn a win into a fail.
    if (outcome == LevelEnd::Outcome::None) outcome = out;
  });
  const auto start = Clock::now();
  Runtime& rt = host.GetRuntime();
  const std::int64_t startFrame = rt.GetClock().frameCount;
  bool reachedGame = false;
  PhysicsTally tally;
  BallAudit audit;
  // GameSeconds stays 0 until the game scene has loaded, so maxSeconds measures the level alone
  // and the loader needs the limit of its own below.
  while (outcome == LevelEnd::Outcome::None && host.GameSeconds() < o.maxSeconds) {
    rt.Tick();
    audit.Sample();
    reachedGame = reachedGame || host.InGameScene();
    if (!reachedGame && rt.GetClock().time > kStartSeconds) break;
    // Frames of the loader are left out of the physics figures and of the caller's callback.
    if (!reachedGame) continue;
    tally.Sample(r);
    if (afterFrame) afterFrame();
  }
  if (!reachedGame) {
    sub.Reset();
    error = "the game scene never started (see the errors above)";
    return false;
  }
  r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.simSeconds = host.GameSeconds();
  r.frames = rt.GetClock().frameCount - startFrame;
  // The counts and the wall check read the live scene, so both come before the host goes out of
  // scope.
  ReadCounts(r);
  audit.Finish();
  r.ballsOutside = audit.Outside();
  r.ballsInWalls = audit.InWalls();
  if (outcome == LevelEnd::Outcome::Win)
    r.result = "win";
  else if (outcome == LevelEnd::Outcome::Fail)
    r.result = "fail";
  // The handler writes to the local `outcome`, so it must not outlive this call.
  sub.Reset();
  // A recording that cannot be saved makes the call fail even though the level was played and `r`
  // is filled.
  return o.recordReplay.empty() || SaveReplay(o.recordReplay, recorded, error);
}

namespace {

// Boots a game only to ask how many levels its data lists, and gives -1 with `error` when that
// fails. The host is destroyed on return, before the first level is played.
int ConfiguredLevelCount(const HostOptions& base, std::string& error) {
  HostOptions h = base;
  h.deterministic = true;
  h.temporaryProfile = h.profile.empty();
  h.quiet = true;
  h.strictData = true;
  GameHost host;
  if (!host.Boot(h, error)) return -1;
  Runtime& rt = host.GetRuntime();
  // GameData does not exist right after Boot; it comes up while the loader scene is ticked.
  rt.RunUntil([] { return GameData::HasInst(); }, 30.0);
  if (!GameData::HasInst()) {
    error = "the game progress never started (the kit did not initialise)";
    return -1;
  }
  return static_cast<int>(GameData::Inst().GetLevelConfigs().size());
}

}  // namespace

bool ParseSize(const std::string& text, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  // The fourth field catches trailing text: "540x960" fills three and passes, "540x960p" fills
  // four and "540x" only two, so both are refused.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
  // Written only once all checks have passed, so the caller's values survive a bad text.
  w = a;
  h = b;
  return true;
}

namespace {

// `run --all --jobs N`: the levels in processes of their own; false when none could be started.
bool RunAllSideBySide(const RunOptions& o, int count, int jobs, int& exitCode) {
  bool allWon = true, unplayed = false;
  double sim = 0;
  const auto start = Clock::now();
  auto report = [&](const LevelOutcome& l) {
    // Exit code 2 or a missing line means the level has no result to count, which is kept apart
    // from a level that was played and lost.
    if (l.exitCode == 2 || l.line.empty()) {
      std::fprintf(stderr, "run: level %d could not be played (see above)\n", l.level);
      unplayed = true;
      return;
    }
    std::printf("%s\n", l.line.c_str());
    std::fflush(stdout);
    // With exceptions turned off, a line that is not JSON gives a value that is no object; it adds
    // no time and counts as not won.
    const nlohmann::json j = nlohmann::json::parse(l.line, nullptr, false);
    if (j.is_object()) sim += j.value("simSeconds", 0.0);
    allWon = allWon && j.is_object() && j.value("result", "") == "win";
  };
  std::string error;
  // Returning false leaves exitCode alone, and RunHeadless then goes on to its own loop over the
  // levels.
  if (!RunLevelsInProcesses(o, count, jobs, report, error)) {
    std::fprintf(stderr, "run: %s; playing the levels one after another\n", error.c_str());
    return false;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  // The speed is the simulated time of all levels over the wall time of the whole batch: 600 s in
  // 20 s reads 30x. No more levels than there are can run at once, hence the smaller of jobs and
  // count.
  std::fprintf(stderr, "%d levels, %s; %.1f simulated s in %.2f wall s (%.0fx real time, %d at a time)\n",
               count,
               unplayed ? "NOT all played"
               : allWon ? "all won"
                        : "NOT all won",
               sim, wall, wall > 0 ? sim / wall : 0.0, std::min(jobs, count));
  // An unplayed level outranks a lost one, so 2 is returned even if others merely failed.
  exitCode = unplayed ? 2 : allWon ? 0 : 1;
  return true;
}

// A visit of the chest room as a player sees it after the first round: three chests opened (their
// coins flown into the counter) and the refill offered. The profile is a throwaway one.
void RenderChestRoomVisit(Runtime& rt, ChestRoomPanel& room) {
  // The keys are set before the panel is shown, so the room opens with enough of them for the
  // three chests below.
  GameUtils::SetChestKeys(ChestRoomUtil::MaxKeys);
  room.Show(nullptr);
  // Waiting means ticking until the game clock has moved on by `s` seconds; a sleep would leave
  // the animations where they are.
  auto wait = [&rt](double s) {
    const double until = rt.GetClock().time + s;
    while (rt.GetClock().time < until) rt.Tick();
  };
  wait(2.0);
  // An index beyond the room's chests, or an empty entry, is passed over, but its pause is still
  // taken.
  for (int i : {0, 4, 8}) {
    if (i < static_cast<int>(room.chests.size()))
      if (Chest* chest = room.chests[static_cast<std::size_t>(i)].Get()) chest->OpenClick();
    wait(0.4);
  }
  wait(2.5);
}

}  // namespace

int RunHeadless(const RunOptions& o) {
  std::string error;
  if (!o.all) {
    RunResult r;
    if (!PlayLevel(o, o.level, r, error)) {
      std::fprintf(stderr, "run: %s\n", error.c_str());
      return 2;
    }
    std::printf("%s\n", ToJson(r).c_str());
    std::fflush(stdout);
    return r.ExitCode();
  }
  int count = ConfiguredLevelCount(o.host, error);
  if (count < 0) {
    std::fprintf(stderr, "run: %s\n", error.c_str());
    return 2;
  }
  // hardware_concurrency may return 0 when the number of cores is unknown, so at least one job is
  // used.
  const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int exitCode = 0;
  // Processes are tried only when there is more than one job and more than one level; otherwise,
  // or when they cannot be started, the levels run here in turn.
  if (jobs > 1 && count > 1 && RunAllSideBySide(o, count, jobs, exitCode)) return exitCode;
  // Data with no levels counts as not won, so the exit code is then 1.
  bool allWon = count > 0;
  double sim = 0, wall = 0;
  for (int i = 0; i < count; ++i) {
    RunResult r;
    if (!PlayLevel(o, i, r, error)) {
      std::fprintf(stderr, "run: level %d: %s\n", i, error.c_str());
      // Unlike the run in processes, this one stops at the first level that cannot be played,
      // without a summary.
      return 2;
    }
    sim += r.simSeconds;
    wall += r.wallSeconds;
    allWon = allWon && r.result == "win";
    std::printf("%s\n", ToJson(r).c_str());
    std::fflush(stdout);
  }
  std::fprintf(stderr, "%d levels, %s; %.1f simulated s in %.2f wall s (%.0fx real time)\n", count,
               allWon ? "all won" : "NOT all won", sim, wall, wall > 0 ? sim / wall : 0.0);
  return allWon ? 0 : 1;
}

// For a picture of the win panel's promotion box: with CUPFALL_PROMO_URL set (a promotion server
// such as tools/promo_server), the cross-promotion service fetches its list and creatives now, on
// real time (bounded to 10 s), as the windowed game does at start-up.
static void FetchCrossPromo() {
  CrossPromoSource::Install();
  Pluvio::showCustomRateAppPopup(0);  // the box waits until the rate-app popup had its turn
  CrossPromoService& service = CrossPromoService::Instance();
  service.Init();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The game's clock stands still in here: only the service is ticked, with a short sleep so that
  // the loop does not keep a core busy.
  while (service.IsBusy() && std::chrono::steady_clock::now() < end) {
    service.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Only a notice: the caller still opens the win panel and saves its picture.
  if (!service.IsAvailable()) std::fprintf(stderr, "render: the promotion server gave no creative to show\n");
}

int RenderFrame(const RenderOptions& o) {
  // Can be true only for the win panel, which is why the choice of the waiting time further down
  // asks for it before the plain "win".
  const bool promo = o.panel == "win" && std::getenv("CUPFALL_PROMO_URL");
  std::string error;
  HostOptions h = o.run.host;
  if (!ParseSize(o.size, h.width, h.height)) {
    std::fprintf(stderr, "render: --size: expected WxH, for example 540x960\n");
    return 2;
  }
  h.deterministic = true;
  h.temporaryProfile = h.profile.empty();
  h.quiet = true;
  h.strictData = true;
  h.level = o.run.level;
  // Gives the host a window and pipeline to draw with; without one there would be nothing to save
  // a screenshot from.
  h.offscreen = true;
  GameHost host;
  if (!host.Boot(h, error) || !AttachPlayback(host, o.run.level, o.run.solution, o.run.replay, error)) {
    std::fprintf(stderr, "render: %s\n", error.c_str());
    return 2;
  }
  Runtime& rt = host.GetRuntime();
  // Declared after the host, so the overlay is destroyed before the pipeline it subscribed to.
  std::optional<AdOverlay> ads;
  if (host.GetWindow() && host.GetWindow()->Pipeline()) ads.emplace(*host.GetWindow()->Pipeline());
  // Headless frames until the moment, then the frame itself is drawn.
  if (o.fromLaunch) {
    while (rt.GetClock().time + 1e-9 < o.at) rt.Tick();
  } else {
    // The scene test matters for an `at` of 0, which GameSeconds meets while the loader is still
    // running.
    while (host.GameSeconds() < o.at || !host.InGameScene()) {
      rt.Tick();
      // Keeps a game that never starts from looping forever: with `at` 5 the wait ends once the
      // clock passes 65 s, and the frame is drawn from whatever is there.
      if (rt.GetClock().time > o.at + 60.0) break;
    }
  }
  if (!o.panel.empty()) {
    // The manager belongs to the game scene, so a panel asked for while the loader is still up
    // ends in the error below.
    UIManager* ui = GameManager::Instance() ? GameManager::Instance()->GetUiManager() : nullptr;
    if (!ui) {
      std::fprintf(stderr, "render: --panel %s: the game scene has no UI manager\n", o.panel.c_str());
      return 2;
    }
    if (o.panel == "settings" && ui->GetSettingsPanel()) {
      ui->GetSettingsPanel()->Show();
    } else if (o.panel == "fail") {
      ui->ShowFailPanel();
    } else if (o.panel == "win") {
      if (promo) FetchCrossPromo();
      ui->ShowWinPanel(0);
    } else if (o.panel == "rateus" && ui->GetRateUsPanel()) {
      ui->GetRateUsPanel()->Show();
    } else if (o.panel == "skins" && ui->GetShopScreen()) {
      ui->GetShopScreen()->Show();
    } else if (o.panel == "popup" && ui->GetInteractionBlockerPopup()) {
      ui->GetInteractionBlockerPopup()->ShowLoading(10.0f, "messages_popup_label_restoring_purchases");
    } else if (o.panel == "ad" || o.panel == "rewarded" || o.panel == "store") {
      // The kit's stand-in screens, as the window shows them.
      Pluvio::SetPresentation(PVPresentation::Window);
      // Boot puts an offscreen host on the headless presentation, so the switch to Window has to
      // come before the request.
      if (o.panel == "ad")
        Pluvio::showInterstitial(PluvioApp::InterstitialPlacement);
      else if (o.panel == "rewarded")
        Pluvio::showRewarded(PluvioApp::RewardedPlacement, nullptr);
      else if (PurchasesController* purchases = PurchasesController::Inst())
        purchases->PurchaseNoAds(Purchases::CONTEXT_SETTINGS_PANEL, nullptr);
    } else if (o.panel == "countdown") {
      PluvioInterstitialCirclePopup::GetInstance().ShowPopup(PluvioApp::InterstitialPlacement, nullptr, 0);
    } else if (o.panel == "chest" && ui->GetChestRoomPanel()) {
      RenderChestRoomVisit(rt, *ui->GetChestRoomPanel());
    } else if (o.panel == "shop") {
      InLevelShopPanelData offer;
      GameUtils::TryConstructInLevelShopData(offer);
      ui->ShowInLevelShop(offer, nullptr);
    } else {
      std::fprintf(stderr,
                   "render: --panel: expected settings, win, fail, rateus, skins, popup, ad, rewarded, "
                   "store, countdown, chest or shop, not \"%s\"\n",
                   o.panel.c_str());
      return 2;
    }
    // Its opening animation (the fail panel waits a second first, the win panel's cup gauge fills
    // after a second, the skins shop reveals its tiles one by one). With the promotion server, also
    // the box's delay, its idle wait and a second of the clip.
    const double wait = o.panel == "fail"    ? 1.4
                        : promo              ? 4.0
                        : o.panel == "win"   ? 2.6
                        : o.panel == "skins" ? 1.6
                                             : 0.4;
    // Measured from now, after the chest visit or the promotion fetch, so the panel gets its full
    // time whatever came before.
    const double until = rt.GetClock().time + wait;
    while (rt.GetClock().time < until) rt.Tick();
  }
  RenderPipeline* pipeline = host.GetWindow() ? host.GetWindow()->Pipeline() : nullptr;
  if (!pipeline || !pipeline->SaveScreenshot(o.out, &error)) {
    // `error` is still empty when there was no pipeline to ask, hence the text of its own.
    std::fprintf(stderr, "render: %s\n", error.empty() ? "no frame was drawn" : error.c_str());
    return 2;
  }
  std::printf("%s\n", o.out.c_str());
  return 0;
}

// `base` has to ask for a window, since the window is used below without a test.
int Record(const HostOptions& base, int level, const std::string& out) {
  std::string error;
  HostOptions h = base;
  h.deterministic = true;  // a replay must repeat bit for bit, so the recording runs on fixed frames
  h.level = level;
  GameHost host;
  if (!host.Boot(h, error)) {
    std::fprintf(stderr, "record: %s\n", error.c_str());
    return 2;
  }
  Replay replay;
  replay.level = level;
  replay.seed = h.seed;
  replay.width = h.width;
  replay.height = h.height;
  Window* window = host.GetWindow();
  AdOverlay ads(*window->Pipeline());
  // Replaces the source that Boot attached with a new one of the same window, wrapped so that the
  // player's events are copied into `replay`.
  host.GetInput().SetSource(std::make_unique<RecordingInput>(window->CreateInputSource(), replay));
  bool ended = false;
  double endedAt = 0;
  Subscription sub = LevelEnd::Ended().Subscribe([&](LevelEnd::Outcome) {
    // Only the first end sets the time; later events would otherwise push back the moment the
    // recording stops.
    if (!ended) endedAt = host.GetRuntime().GetClock().time;
    ended = true;
  });
  Runtime& rt = host.GetRuntime();
  auto last = Clock::now();
  // Recording goes on for one second of game time after the level ended, or stops as soon as the
  // window is closed; what was recorded so far is saved in both cases.
  while (!window->QuitRequested() && !(ended && rt.GetClock().time > endedAt + 1.0)) {
    rt.Tick();
    // Fixed 1/60 s frames, paced to the wall clock (the swap waits for vsync where there is one).
    auto now = Clock::now();
    auto frame = std::chrono::microseconds(16667);
    // A tick that took 5 ms is followed by a sleep of about 11.7 ms. After one of 20 ms there is
    // no sleep: the game then runs slower than real time, but no frame is skipped or stretched.
    if (now - last < frame) std::this_thread::sleep_for(frame - (now - last));
    last = Clock::now();
  }
  sub.Reset();
  if (!SaveReplay(out, replay, error)) {
    std::fprintf(stderr, "record: %s\n", error.c_str());
    return 2;
  }
  std::printf("%s: %zu pointer events\n", out.c_str(), replay.events.size());
  return 0;
}

int Play(const HostOptions& base) {
  std::string error;
  GameHost host;
  if (!host.Boot(base, error)) {
    std::fprintf(stderr, "cupfall: %s\n", error.c_str());
    return 2;
  }
  Runtime& rt = host.GetRuntime();
  Window* window = host.GetWindow();
  AdOverlay ads(*window->Pipeline());
  auto last = Clock::now();
  while (!window->QuitRequested()) {
    auto now = Clock::now();
    // Each tick is given the time that really passed since the last one, unlike in Record. The
    // steady clock does not go backwards, so this is never negative.
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    rt.Tick(dt);
  }
  return 0;
}

int Validate(const HostOptions& host) {
  if (!host.data.empty()) {
    std::error_code ec;
    // With an error code passed in, a path that cannot be examined gives false instead of
    // throwing.
    if (!std::filesystem::is_directory(host.data, ec)) {
      std::fprintf(stderr, "validate: --data: no such folder: %s\n", host.data.c_str());
      return 2;
    }
    // Has to come before ValidateData, so that the checks look at the folder that was asked for.
    Resources::SetRoot(host.data);
  }
  auto faults = ValidateData();
  for (auto& f : faults) std::printf("%s\n", f.message.c_str());
  // Exit code 0 stands for no faults and 1 for faults found, while 2 is kept for a folder that
  // does not exist.
  if (faults.empty()) {
    std::printf("data is clean: %s\n", Resources::Root().c_str());
    return 0;
  }
  std::printf("%zu fault(s)\n", faults.size());
  return 1;
}

}  // namespace cf::app
