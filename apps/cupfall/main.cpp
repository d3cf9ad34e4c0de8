// Cupfall's one program: the game in a window, and the command line around it.
//   cupfall [play] [--level N]          the game in a window
//   cupfall run --level N --solution    a headless, deterministic run; one JSON line out
//   cupfall record --level N --out F    play in the window and write the pointer events
//   cupfall render --level N --out F.png  a frame at a simulated time, no display needed
//   cupfall validate                    check every data file
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/cupfall/Commands.h"
#include "game/core/GameData.h"

using namespace cf::app;

namespace {
// Binds the shared options to the fields of `o`. CLI11 keeps references and writes through them
// during the parse, so `o` must outlive the parse. A field whose option was not given keeps its
// empty default, which is how Inherit tells the two cases apart.
void AddCommon(CLI::App* cmd, HostOptions& o) {
  cmd->add_option("--data", o.data, "Data root folder (default: the shipped data)");
  cmd->add_option("--profile", o.profile, "Persistent data folder: settings store and events log");
  cmd->add_option("--safe-area", o.safeArea, "Simulate a notch: top,bottom[,left,right] in pixels");
  cmd->add_option("--lang", o.lang, "Language of the texts, such as en or ru (default: the system's)");
}

// Every --level is a level index the progress can hold; CLI11 names the option in its error.
CLI::Option* AddLevel(CLI::App* cmd, int& level, const char* what) {
  // The range is enforced during the parse, so a negative level seen afterwards can only mean that
  // --level was not given; the run checks in main rely on this.
  return cmd->add_option("--level", level, what)->check(CLI::Range(0, cf::GameData::kMaxLevelIndex));
}

// Options given before the subcommand ("cupfall --data X validate") count for it too, unless it
// was given its own.
void Inherit(HostOptions& sub, const HostOptions& top) {
  // Only these four fields are carried over; level, seed and window stay the subcommand's own.
  // With `cupfall --data X run --data Y` the run keeps Y, and an option given as an empty text
  // counts as not given.
  if (sub.data.empty()) sub.data = top.data;
  if (sub.profile.empty()) sub.profile = top.profile;
  if (sub.safeArea.empty()) sub.safeArea = top.safeArea;
  if (sub.lang.empty()) sub.lang = top.lang;
}
}  // namespace

// Every command's options are bound to locals first, then one parse fills them, the options given
// before the subcommand are passed down, and the chosen command runs. Wrong usage exits with 2;
// otherwise the command's own result is the exit code.
int main(int argc, char** argv) {
  CLI::App app{"Cupfall: draw the lasso, draw the walls, fill the cup."};
  app.require_subcommand(0, 1);

  // Bound twice, to the top level and to `play`, so `cupfall --level 3` and `cupfall play --level
  // 3` fill the same field. It is also the source Inherit copies from.
  HostOptions playHost;
  playHost.window = true;
  AddCommon(&app, playHost);
  AddLevel(&app, playHost.level, "Start at this level index (0 is the first level)");

  CLI::App* play = app.add_subcommand("play", "Play in a window (the default)");
  AddCommon(play, playHost);
  AddLevel(play, playHost.level, "Start at this level index (0 is the first level)");

  RunOptions run;
  CLI::App* runCmd =
      app.add_subcommand("run", "Play a level headless and fast; print one JSON line per level");
  AddCommon(runCmd, run.host);
  AddLevel(runCmd, run.level, "Level index");
  runCmd->add_flag("--all", run.all, "Every configured level (with --solution)");
  auto* sol = runCmd->add_flag("--solution", run.solution, "Play the level's stored solution");
  auto* rep = runCmd->add_option("--replay", run.replay, "Play a recorded replay file");
  // Giving both is a parse error, so past the parse at most one of the two is set.
  sol->excludes(rep);
  runCmd->add_option("--seed", run.host.seed, "Random seed (default 1)");
  runCmd->add_option("--max-seconds", run.maxSeconds, "Give up after this many simulated seconds");
  runCmd->add_option("--record-replay", run.recordReplay,
                     "Also write the run's pointer events to a replay file");
  runCmd
      ->add_option("--jobs", run.jobs,
                   "With --all: play this many levels at once, each in a process of its own (0: one per "
                   "core; default 1); the lines still come in level order")
      ->check(CLI::Range(0, 256));

  RenderOptions render;
  CLI::App* renderCmd =
      app.add_subcommand("render", "Render a frame of a level at a simulated time to a PNG");
  AddCommon(renderCmd, render.run.host);
  // CLI11 demands a required option only when its subcommand is used, so this does not affect the
  // other commands.
  AddLevel(renderCmd, render.run.level, "Level index")->required();
  auto* rsol =
      renderCmd->add_flag("--solution", render.run.solution, "Play the stored solution up to that time");
  auto* rrep = renderCmd->add_option("--replay", render.run.replay, "Play a replay up to that time");
  rsol->excludes(rrep);
  renderCmd->add_option("--at", render.at, "Simulated seconds after the level starts (default 5)");
  renderCmd->add_flag("--from-launch", render.fromLaunch,
                      "Count --at from the launch instead (the loader shows until the kit is ready)");
  renderCmd->add_option("--size", render.size, "Frame size WxH (default 540x960)");
  renderCmd->add_option("--panel", render.panel,
                        "Open a screen before the frame: settings, win, fail, rateus, skins (the skins "
                        "shop), popup, chest (a chest "
                        "room visit, three chests open), shop (the in-level shop), or the kit's stand-in ad, "
                        "rewarded, store or countdown");
  renderCmd->add_option("--seed", render.run.host.seed, "Random seed (default 1)");
  renderCmd->add_option("--out", render.out, "PNG file to write")->required();

  HostOptions recordHost;
  recordHost.window = true;
  int recordLevel = 0;
  std::string recordOut;
  CLI::App* recordCmd =
      app.add_subcommand("record", "Play in the window and write the pointer events to a replay");
  AddCommon(recordCmd, recordHost);
  AddLevel(recordCmd, recordLevel, "Level index")->required();
  recordCmd->add_option("--out", recordOut, "Replay file to write")->required();

  HostOptions validateHost;
  CLI::App* validate = app.add_subcommand("validate", "Check every data file; exit 0 only when clean");
  AddCommon(validate, validateHost);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Prints the help or the error text. A request for help arrives here as an exception too, with
    // code 0; CLI11's various nonzero codes all become 2, the code of the checks below.
    app.exit(e);
    return e.get_exit_code() == 0 ? 0 : 2;
  }

  // Has to follow the parse: before it every field is still empty and nothing would be copied.
  Inherit(run.host, playHost);
  Inherit(render.run.host, playHost);
  Inherit(recordHost, playHost);
  Inherit(validateHost, playHost);

  if (*runCmd) {
    // A replay names its level itself, so it is enough alone; `run --solution` stops here.
    if (!run.all && run.level < 0 && run.replay.empty()) {
      std::fprintf(stderr, "run: give --level N, --all, or --replay FILE (which names its level)\n");
      return 2;
    }
    // Catches `run --level 3`, which names a level but nothing to play it with.
    if (!run.solution && run.replay.empty()) {
      std::fprintf(stderr, "run: give --solution or --replay FILE\n");
      return 2;
    }
    // Catches `run --all --replay F`, which passes both checks above.
    if (run.all && !run.solution) {
      std::fprintf(stderr, "run: --all plays stored solutions; add --solution\n");
      return 2;
    }
    // Anything but 1 counts as parallel, 0 included, so `run --level 3 --solution --jobs 0` is
    // refused.
    if (run.jobs != 1 && (!run.all || !run.host.profile.empty() || !run.recordReplay.empty())) {
      std::fprintf(stderr,
                   "run: --jobs is for --all, whose levels then each play with a fresh profile "
                   "(no --profile, no --record-replay)\n");
      return 2;
    }
    return RunHeadless(run);
  }
  if (*renderCmd) return RenderFrame(render);
  if (*recordCmd) return Record(recordHost, recordLevel, recordOut);
  if (*validate) return Validate(validateHost);
  // Reached by `play` and by no subcommand at all.
  return Play(playHost);
}
