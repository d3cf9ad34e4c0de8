#pragma once
// Input sources that play a level without a finger: a stored solution (strokes in world
// coordinates, turned into pointer events through the camera exactly as a finger would make
// them) and a recorded replay (pointer events by frame number).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Input.h"

namespace cf::app {

// Limits of what the two readers accept (docs/levels.md gives the formats).
constexpr float kMaxSolutionCoordinate = 10000.0f;  // world units, either axis
constexpr long long kMaxStrokeFrames = 36000;       // ten minutes of one stroke at 60 frames a second
constexpr std::size_t kMaxReplayEvents = 1000000;
constexpr int kMinReplayScreen = 16, kMaxReplayScreen = 8192;  // pixels, each side
constexpr long long kMaxReplayFrame = 1LL << 53;               // beyond any run, exact in a double

// data/Solutions/<level index>.json:
//   { "level": 3, "strokes": [ { "chunk": 0, "points": [[x, y], ...], "hold": 0 }, ... ] }
// A stroke waits until its chunk is being drawn (the lasso chunk in its Draw state, a border chunk
// in Draw with lines left), then the finger goes down at the first point, follows the points at
// `step` world units per frame, and lifts. After a lasso stroke (the loop closes on release) the
// finger comes down again and stays down while the lasso squeezes (at most `hold` seconds,
// default 12), as a player keeps a finger on the screen to tighten it.
// A tap, { "chunk": 1, "tap": [x, y] }, is a finger that comes down at the point and lifts in the
// same frame: it turns a rotator, pulls a pin, starts a button mover (it starts no line).
struct SolutionStroke {
  int chunk = 0;
  bool tap = false;  // then `points` holds the one point
  std::vector<Vec2> points;
  float hold = -1.0f;  // seconds; negative: the default for the stroke's kind
  float step = 0.35f;  // world units per frame
};

struct Solution {
  int level = -1;
  std::vector<SolutionStroke> strokes;
};

// Reads and checks a solution file. False with `error` naming the file, the field and the fault.
bool LoadSolution(const std::string& file, Solution& out, std::string& error);
// The same for text that stands for `file`.
bool ParseSolution(const std::string& text, const std::string& file, Solution& out, std::string& error);
std::string SolutionPath(int levelIndex);  // resource path "Solutions/<index>"

class SolutionInput final : public InputSource {
 public:
  explicit SolutionInput(Solution solution) : _solution(std::move(solution)) {}
  void Poll(std::int64_t frame, std::vector<PointerEvent>& out) override;
  bool Done() const { return _stroke >= _solution.strokes.size(); }

 private:
  enum class Phase { Waiting, Settling, Drawing, Pressing, Holding };
  bool ChunkReady(const SolutionStroke& s, bool& isLasso) const;
  void BuildPath(const SolutionStroke& s);
  Solution _solution;
  std::size_t _stroke = 0;
  Phase _phase = Phase::Waiting;
  int _settle = 0;
  bool _lasso = false;
  std::vector<Vec2> _path;  // world points, one per frame
  std::size_t _next = 0;
  double _holdUntil = 0;
  Vec2 _last{0.0f};
};

// A replay file: the pointer events of a run with the frame each came in.
//   { "version": 1, "level": 3, "seed": 1, "screen": [540, 960],
//     "events": [[frame, kind, x, y], ...] }
// Every value is checked where it is read (docs/levels.md, "Replays"): a fault is an error that
// names the file and the field, never a value quietly rounded, wrapped or defaulted.
//
// Event kinds by their code in the file. A tap (on a rotator, a pin or a button) is a down and an
// up at one point in one frame, written as one event of kind 3. A new kind takes the next free
// code and a row here; a file with a code this table lacks is refused, so an older program never
// plays a newer replay wrongly.
struct ReplayEventKind {
  int code;
  const char* name;
  PointerEvent::Kind pointer;
  bool andUp = false;  // the down is followed by an up at the same point, in the same frame
};
inline constexpr ReplayEventKind kReplayEventKinds[] = {
    {0, "down", PointerEvent::Kind::Down},
    {1, "drag", PointerEvent::Kind::Drag},
    {2, "up", PointerEvent::Kind::Up},
    {3, "tap", PointerEvent::Kind::Down, true},
};
inline constexpr int kReplayTapCode = 3;

struct Replay {
  int level = 0;
  std::uint64_t seed = 1;
  int width = 540;
  int height = 960;
  struct Item {
    std::int64_t frame;
    PointerEvent event;
  };
  std::vector<Item> events;
};

bool LoadReplay(const std::string& file, Replay& out, std::string& error);
bool ParseReplay(const std::string& text, const std::string& file, Replay& out, std::string& error);
bool SaveReplay(const std::string& file, const Replay& replay, std::string& error);

class ReplayInput final : public InputSource {
 public:
  explicit ReplayInput(const Replay& replay) : _events(replay.events) {}
  void Poll(std::int64_t frame, std::vector<PointerEvent>& out) override;

 private:
  std::vector<Replay::Item> _events;
  std::size_t _next = 0;
};

// Passes another source through and writes down what it sends.
class RecordingInput final : public InputSource {
 public:
  explicit RecordingInput(std::unique_ptr<InputSource> inner, Replay& into)
      : _inner(std::move(inner)), _into(into) {}
  void Poll(std::int64_t frame, std::vector<PointerEvent>& out) override;
  bool HoverPosition(Vec2& p) const override { return _inner->HoverPosition(p); }
  void PollKeyboard(std::vector<KeyboardEvent>& out) override { _inner->PollKeyboard(out); }

 private:
  std::unique_ptr<InputSource> _inner;
  Replay& _into;
};

}  // namespace cf::app
