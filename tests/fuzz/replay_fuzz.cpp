// The replay and solution readers: any bytes are read into a replay (and a solution), or refused
// with an error that names the file; nothing else may happen.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "apps/cupfall/Playback.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cf::fuzz::Setup();
  const std::string text = cf::fuzz::Text(data, size);
  std::string error;
  cf::app::Replay replay;
  if (cf::app::ParseReplay(text, "fuzz.replay", replay, error)) {
    // What the reader let through is what the game may be handed.
    const auto screenOk = [](int side) {
      return side >= cf::app::kMinReplayScreen && side <= cf::app::kMaxReplayScreen;
    };
    if (replay.level < 0 || !screenOk(replay.width) || !screenOk(replay.height)) std::abort();
    std::int64_t last = 0;
    for (const auto& e : replay.events) {
      if (e.frame < last || !cf::math::IsFinite(e.event.position)) std::abort();
      last = e.frame;
    }
  } else if (error.rfind("fuzz.replay: ", 0) != 0) {
    std::abort();  // every error names the file
  }
  cf::app::Solution solution;
  error.clear();
  if (cf::app::ParseSolution(text, "0.json", solution, error)) {
    for (const auto& s : solution.strokes)
      for (const cf::Vec2& p : s.points)
        if (!cf::math::IsFinite(p) || std::abs(p.x) > cf::app::kMaxSolutionCoordinate) std::abort();
  } else if (error.rfind("0.json: ", 0) != 0) {
    std::abort();
  }
  return 0;
}
