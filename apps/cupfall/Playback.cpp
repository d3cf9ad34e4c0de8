/*
 * Reads scripted solutions and recorded replays from JSON and turns them into pointer events,
 * frame by frame. Both parsers check each value through one reader and stop at the first fault,
 * leaving its message in the error string. A solution holds strokes in world coordinates, so its
 * player waits until the game is ready for a stroke and converts the points through the camera as
 * it sends them. A replay holds screen positions tied to frame numbers: the recorder copies what
 * another input source emits, the writer stores it, and the replay player sends it again on the
 * same frames.
 */
#include "apps/cupfall/Playback.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf::app {

using json = nlohmann::json;

namespace {
// The folder check comes first because some systems open a folder as a stream without complaint
// and fail only on reading. With the error code overload a missing path does not throw; it goes on
// to the "cannot open" message.
bool ReadFile(const std::string& file, std::string& text, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    error = file + ": is a folder, not a file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": cannot open";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// Reads one file's JSON, checking every value where it is read. The first fault becomes
// "<file>: <field>: expected <what>, got <value>", in the words of the template field tables.
class CheckedReader {
 public:
  // Keeps references only, so the file name and the error string must outlive the reader.
  CheckedReader(const std::string& file, std::string& error) : _file(file), _error(error) {}

  // The result is always false, so a caller can report a fault and leave with one return
  // statement.
  bool Fail(const std::string& where, const std::string& what) {
    _error = _file + ": " + where + ": " + what;
    return false;
  }
  bool Expected(const std::string& where, const std::string& what, const json& got) {
    return Fail(where, "expected " + what + ", got " + codec::Describe(got));
  }

  bool Parse(const std::string& text, json& out) {
    try {
      out = json::parse(text);
    } catch (const json::exception& e) {
      _error = _file + ": malformed JSON: " + e.what();
      return false;
    }
    return true;
  }

  // Only the listed keys and "//" comments.
  bool Keys(const json& object, const std::string& where, std::initializer_list<const char*> allowed) {
    // A misspelt key is an error instead of being ignored: "hodl" in the third stroke gives
    // "strokes[2].hodl: unknown key".
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.key().rfind("//", 0) == 0) continue;
      bool known = false;
      for (const char* k : allowed) known = known || it.key() == k;
      if (!known) return Fail(where.empty() ? it.key() : where + "." + it.key(), "unknown key");
    }
    return true;
  }

  // An integer written as one (3, not 3.0 or "3" or true) within [lo, hi].
  bool Integer(const json& j, const std::string& where, long long lo, long long hi, const std::string& what,
               long long& out) {
    // Large unsigned values are turned away before the conversion to long long, where 2^64 - 1
    // would become -1 and could pass a range check. The cast of hi relies on hi not being
    // negative.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
      return Expected(where, what, j);
    if (!j.is_number_integer()) return Expected(where, what, j);
    const long long v = j.get<long long>();
    if (v < lo || v > hi) return Expected(where, what, j);
    out = v;
    return true;
  }

  // Covers the whole unsigned range, whose upper half does not fit the long long that Integer
  // works with. The second branch takes values held as signed but not negative.
  bool Unsigned64(const json& j, const std::string& where, const std::string& what, std::uint64_t& out) {
    if (j.is_number_unsigned()) {
      out = j.get<std::uint64_t>();
      return true;
    }
    if (j.is_number_integer() && j.get<long long>() >= 0) {
      out = static_cast<std::uint64_t>(j.get<long long>());
      return true;
    }
    return Expected(where, what, j);
  }

  // A number that a float holds (finite, |v| <= limit).
  bool Float(const json& j, const std::string& where, float limit, const std::string& what, float& out) {
    if (!j.is_number()) return Expected(where, what, j);
    const double v = j.get<double>();
    // The limit is compared in double, before narrowing, so the cast to float cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(limit)) return Expected(where, what, j);
    out = static_cast<float>(v);
    return true;
  }

  // Both coordinates are reported under the same place and wording. A failure can leave out.x
  // already written.
  bool Point(const json& j, const std::string& where, float limit, Vec2& out) {
    const std::string what = fmt::format("[x, y] with numbers from -{0} to {0}", limit);
    if (!j.is_array() || j.size() != 2) return Expected(where, what, j);
    return Float(j[0], where, limit, what, out.x) && Float(j[1], where, limit, what, out.y);
  }

 private:
  const std::string& _file;
  std::string& _error;
};

const std::string kLevelIndexText =
    fmt::format("a level index (an integer from 0 to {})", GameData::kMaxLevelIndex);

}  // namespace

std::string SolutionPath(int levelIndex) {
  return "Solutions/" + std::to_string(levelIndex);
}

bool LoadSolution(const std::string& file, Solution& out, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return false;
  return ParseSolution(text, file, out, error);
}

// A failure can leave out partly filled, so the caller must not use it after false. Each stroke
// takes one of two forms: a tap with its single point, or a path of at least two points with
// optional hold and step.
bool ParseSolution(const std::string& text, const std::string& file, Solution& out, std::string& error) {
  CheckedReader r(file, error);
  json j;
  if (!r.Parse(text, j)) return false;
  if (!j.is_object()) return r.Expected("(top)", "an object", j);
  if (!r.Keys(j, "", {"level", "strokes"})) return false;
  long long v = 0;
  if (!j.contains("level")) return r.Fail("level", "missing; expected " + kLevelIndexText);
  if (!r.Integer(j["level"], "level", 0, GameData::kMaxLevelIndex, kLevelIndexText, v)) return false;
  out.level = static_cast<int>(v);
  // A missing key is described as a JSON null, so one message serves for missing, mistyped and
  // empty.
  if (!j.contains("strokes") || !j["strokes"].is_array() || j["strokes"].empty())
    return r.Expected("strokes", "a non-empty array of strokes", j.value("strokes", json()));
  out.strokes.clear();
  for (std::size_t i = 0; i < j["strokes"].size(); ++i) {
    const json& sj = j["strokes"][i];
    const std::string where = "strokes[" + std::to_string(i) + "]";
    if (!sj.is_object()) return r.Expected(where, "an object", sj);
    if (!r.Keys(sj, where, {"chunk", "points", "hold", "step", "tap"})) return false;
    SolutionStroke s;
    if (!sj.contains("chunk")) return r.Fail(where + ".chunk", "missing");
    if (!r.Integer(sj["chunk"], where + ".chunk", 0, 1000, "a chunk index (an integer from 0 to 1000)", v))
      return false;
    s.chunk = static_cast<int>(v);
    // A tap is complete with its point; the continue below skips the path, hold and step checks.
    if (sj.contains("tap")) {
      if (sj.contains("points") || sj.contains("hold") || sj.contains("step"))
        return r.Fail(where, "a tap has its point and no \"points\", \"hold\" or \"step\"");
      Vec2 p;
      if (!r.Point(sj["tap"], where + ".tap", kMaxSolutionCoordinate, p)) return false;
      s.tap = true;
      s.points.push_back(p);
      out.strokes.push_back(std::move(s));
      continue;
    }
    if (!sj.contains("points") || !sj["points"].is_array() || sj["points"].size() < 2)
      return r.Expected(where + ".points", "at least two [x, y] points", sj.value("points", json()));
    for (std::size_t k = 0; k < sj["points"].size(); ++k) {
      Vec2 p;
      if (!r.Point(sj["points"][k], where + ".points[" + std::to_string(k) + "]", kMaxSolutionCoordinate, p))
        return false;
      s.points.push_back(p);
    }
    if (sj.contains("hold") && !r.Float(sj["hold"], where + ".hold", 600.0f, "seconds from 0 to 600", s.hold))
      return false;
    // Float bounds only the magnitude, so -5 gets through it and is refused here. A stroke without
    // the key keeps its default, and Poll reads a negative hold as 12 seconds.
    if (s.hold < 0.0f && sj.contains("hold"))
      return r.Expected(where + ".hold", "seconds from 0 to 600", sj["hold"]);
    if (sj.contains("step")) {
      if (!r.Float(sj["step"], where + ".step", 100.0f, "world units per frame, above 0.01", s.step))
        return false;
      // The lower bound also keeps the division by the step below away from zero and negative
      // numbers.
      if (!(s.step > 0.01f))
        return r.Expected(where + ".step", "world units per frame, above 0.01", sj["step"]);
    }
    // Counts frames the way BuildPath cuts segments, rounding each one up: lengths 3 and 1 at step
    // 2 take 2 + 1 = 3 frames. The sum stays a double, so a huge stroke is compared with the limit
    // without overflowing an integer.
    double frames = 0;
    for (std::size_t k = 1; k < s.points.size(); ++k)
      frames += std::ceil(static_cast<double>(glm::length(s.points[k] - s.points[k - 1])) / s.step);
    if (frames > static_cast<double>(kMaxStrokeFrames))
      return r.Fail(where + ".points", fmt::format("the stroke takes {:.0f} frames at its step; at most {}",
                                                   frames, kMaxStrokeFrames));
    out.strokes.push_back(std::move(s));
  }
  return true;
}

// Says whether the game can take this stroke now: the session must be on the stroke's chunk and in
// its drawing phase. Chunk 0 of a level with a lasso chunk is drawn in the lasso phase; other
// strokes need the border phase and at least one line left. isLasso is set only once the chunk
// matches, and Poll keeps it for the rest of the stroke.
bool SolutionInput::ChunkReady(const SolutionStroke& s, bool& isLasso) const {
  GameManager* gm = GameManager::Instance();
  if (!gm || !gm->GetSessionData()) return false;
  const SessionData& session = *gm->GetSessionData();
  ChunkedLevel* level = gm->GetLevelInfo();
  if (!level || session.GetCurrentChunkIndex() != s.chunk) return false;
  isLasso = level->HasLassoChunk() && s.chunk == 0;
  if (isLasso) return session.IsLassoPhaseState(LassoPhaseState::Draw);
  return session.IsBorderPhaseState(BorderPhaseState::Draw) && session.GetLevelLinesCount() > 0;
}

// Cuts each segment into equal parts no longer than the step, one part per frame. A length of 1 at
// step 0.3 gives 4 parts of 0.25. Two equal neighbouring points still give one part, which keeps
// the division by n valid.
void SolutionInput::BuildPath(const SolutionStroke& s) {
  _path.clear();
  _path.push_back(s.points[0]);
  for (std::size_t i = 1; i < s.points.size(); ++i) {
    Vec2 a = s.points[i - 1], b = s.points[i];
    float len = glm::length(b - a);
    int n = std::max(1, static_cast<int>(std::ceil(len / s.step)));
    // Each point is worked out from the segment's start instead of from the previous point, so
    // rounding does not add up along the way.
    for (int k = 1; k <= n; ++k)
      _path.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
  }
  _next = 0;
}

// Advances the current stroke by one step per call, so it has to be called once a frame. A return
// stays with this stroke, while a break moves on to the next. An ordinary stroke goes through
// Waiting, Settling and Drawing; a lasso stroke adds Pressing and Holding.
void SolutionInput::Poll(std::int64_t, std::vector<PointerEvent>& out) {
  if (Done()) return;
  Camera* cam = Camera::Main();
  // Points are converted when they are sent, not when the path is built, so they follow a camera
  // that moves during the stroke.
  auto toScreen = [&](Vec2 w) {
    Vec3 s = cam->WorldToScreenPoint(Vec3(w, 0.0f));
    return Vec2(s.x, s.y);
  };
  const SolutionStroke& s = _solution.strokes[_stroke];
  switch (_phase) {
    case Phase::Waiting:
      if (!cam || !ChunkReady(s, _lasso)) return;
      _phase = Phase::Settling;
      _settle = 12;  // let the camera come to rest and the chunk's objects start
      return;
    case Phase::Settling:
      // The count drops before the test, so with 12 set the stroke starts on the twelfth call
      // after the chunk was found ready.
      if (--_settle > 0) return;
      if (s.tap) {
        // Down and up go out in the same frame at the same point, which is the pair SaveReplay
        // stores as a single tap.
        out.push_back({PointerEvent::Kind::Down, toScreen(s.points[0])});
        out.push_back({PointerEvent::Kind::Up, toScreen(s.points[0])});
        break;
      }
      BuildPath(s);
      out.push_back({PointerEvent::Kind::Down, toScreen(_path[0])});
      _next = 1;
      _phase = Phase::Drawing;
      return;
    case Phase::Drawing:
      // The first point went out with the down, so a path of 5 points takes 4 drags. The up
      // follows on a frame of its own, at the last point.
      if (_next < _path.size()) {
        _last = _path[_next++];
        out.push_back({PointerEvent::Kind::Drag, toScreen(_last)});
        return;
      }
      out.push_back({PointerEvent::Kind::Up, toScreen(_path.back())});
      if (_lasso) {
        // The loop is closed on release; a finger held down anywhere then tightens it.
        _phase = Phase::Pressing;
        _settle = 6;
        return;
      }
      break;
    case Phase::Pressing:
      if (--_settle > 0) return;
      out.push_back({PointerEvent::Kind::Down, toScreen(_path.back())});
      // The hold is measured in time, unlike the settling counts, which are calls.
      _holdUntil = Time::TimeSinceStart() + (s.hold >= 0 ? s.hold : 12.0f);
      _phase = Phase::Holding;
      return;
    case Phase::Holding: {
      GameManager* gm = GameManager::Instance();
      const SessionData* session = gm ? gm->GetSessionData() : nullptr;
      // Draw counts as well as Squeeze, so the finger stays down if the phase has not changed yet
      // after the press. Once the session leaves both phases, or is gone, the finger lifts before
      // the time is up.
      bool squeezing = session && (session->IsLassoPhaseState(LassoPhaseState::Draw) ||
                                   session->IsLassoPhaseState(LassoPhaseState::Squeeze));
      if (squeezing && Time::TimeSinceStart() < _holdUntil) return;
      out.push_back({PointerEvent::Kind::Up, toScreen(_path.back())});
      break;
    }
  }
  // The next stroke waits for its own chunk, so a stroke that finishes a chunk needs no extra
  // delay in the script.
  ++_stroke;
  _phase = Phase::Waiting;
}

bool LoadReplay(const std::string& file, Replay& out, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return false;
  return ParseReplay(text, file, out, error);
}

// Expands the file's compact events into single pointer events, so out.events can be longer than
// the array in the file. As with solutions, a failure can leave out partly filled.
bool ParseReplay(const std::string& text, const std::string& file, Replay& out, std::string& error) {
  CheckedReader r(file, error);
  json j;
  if (!r.Parse(text, j)) return false;
  if (!j.is_object()) return r.Expected("replay", "an object", j);
  if (!r.Keys(j, "", {"version", "level", "seed", "screen", "events"})) return false;
  for (const char* key : {"version", "level", "screen", "events"})
    if (!j.contains(key)) return r.Fail(key, "missing");
  long long v = 0;
  if (!r.Integer(j["version"], "version", 1, 1, "1 (the only version there is)", v)) return false;
  if (!r.Integer(j["level"], "level", 0, GameData::kMaxLevelIndex, kLevelIndexText, v)) return false;
  out.level = static_cast<int>(v);
  // The seed is optional; a file without one plays with 1.
  out.seed = 1;
  if (j.contains("seed") &&
      !r.Unsigned64(j["seed"], "seed", "a seed (an integer from 0 to 2^64 - 1)", out.seed))
    return false;
  const json& screen = j["screen"];
  const std::string screenText =
      fmt::format("[width, height] in pixels, each from {} to {}", kMinReplayScreen, kMaxReplayScreen);
  long long w = 0, h = 0;
  // Integer has already written an error for a bad side, and the call to Expected replaces it with
  // one that shows the whole screen value.
  if (!screen.is_array() || screen.size() != 2 ||
      !r.Integer(screen[0], "screen", kMinReplayScreen, kMaxReplayScreen, screenText, w) ||
      !r.Integer(screen[1], "screen", kMinReplayScreen, kMaxReplayScreen, screenText, h))
    return r.Expected("screen", screenText, screen);
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);

  const json& events = j["events"];
  if (!events.is_array()) return r.Expected("events", "an array of [frame, kind, x, y]", events);
  if (events.size() > kMaxReplayEvents)
    return r.Fail("events", fmt::format("{} events; at most {}", events.size(), kMaxReplayEvents));
  // The list in the message is built from the same table that the lookup below uses, so a new kind
  // shows up in both.
  std::string kinds;
  for (const ReplayEventKind& k : kReplayEventKinds)
    kinds += fmt::format("{}{} {}", kinds.empty() ? "" : ", ", k.code, k.name);
  const std::string kindText = "an event kind (" + kinds + ")";
  const std::string frameText = fmt::format("a frame number (an integer from 0 to {})", kMaxReplayFrame);
  const std::string coordText = "a pixel coordinate (a number a float can hold)";
  out.events.clear();
  out.events.reserve(events.size());
  std::int64_t lastFrame = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const json& e = events[i];
    const std::string where = "events[" + std::to_string(i) + "]";
    if (!e.is_array() || e.size() != 4) return r.Expected(where, "[frame, kind, x, y]", e);
    Replay::Item item{};
    if (!r.Integer(e[0], where + " frame", 0, kMaxReplayFrame, frameText, v)) return false;
    item.frame = v;
    // Equal frames are allowed, since several events can fall in one: 5, 5, 9 passes and 5, 4
    // fails. ReplayInput walks the list once and relies on this order.
    if (item.frame < lastFrame)
      return r.Fail(
          where + " frame",
          fmt::format("frame {} comes after frame {}: events must be in frame order", item.frame, lastFrame));
    lastFrame = item.frame;
    // The range is only a coarse bound. The table decides which codes exist, and a miss is
    // reported in the same words.
    if (!r.Integer(e[1], where + " kind", 0, 1000, kindText, v)) return false;
    const ReplayEventKind* kind = nullptr;
    for (const ReplayEventKind& k : kReplayEventKinds)
      if (k.code == v) kind = &k;
    if (!kind) return r.Expected(where + " kind", kindText, e[1]);
    item.event.kind = kind->pointer;
    const float limit = std::numeric_limits<float>::max();
    if (!r.Float(e[2], where + " x", limit, coordText, item.event.position.x) ||
        !r.Float(e[3], where + " y", limit, coordText, item.event.position.y))
      return false;
    out.events.push_back(item);
    // One entry in the file becomes two events with the same frame and position, the second one an
    // up.
    if (kind->andUp) {
      item.event.kind = PointerEvent::Kind::Up;
      out.events.push_back(item);
    }
  }
  return true;
}

// Writes the form that ParseReplay reads. An existing file is emptied on opening, so a failed
// write does not keep the old replay.
bool SaveReplay(const std::string& file, const Replay& r, std::string& error) {
  json j;
  j["version"] = 1;
  j["level"] = r.level;
  j["seed"] = r.seed;
  j["screen"] = {r.width, r.height};
  json events = json::array();
  for (std::size_t i = 0; i < r.events.size(); ++i) {
    const Replay::Item& e = r.events[i];
    // A down and an up at one point in one frame is a tap.
    if (e.event.kind == PointerEvent::Kind::Down && i + 1 < r.events.size()) {
      const Replay::Item& n = r.events[i + 1];
      if (n.frame == e.frame && n.event.kind == PointerEvent::Kind::Up &&
          n.event.position == e.event.position) {
        events.push_back({e.frame, kReplayTapCode, e.event.position.x, e.event.position.y});
        // Skips the up that the tap already stands for; ParseReplay adds it again.
        ++i;
        continue;
      }
    }
    // The enum's numeric value is the code in the file, so it has to agree with the codes in
    // kReplayEventKinds. A finite float position survives the trip through JSON's doubles
    // unchanged.
    events.push_back({e.frame, static_cast<int>(e.event.kind), e.event.position.x, e.event.position.y});
  }
  j["events"] = std::move(events);
  std::ofstream outFile(file, std::ios::binary | std::ios::trunc);
  if (!outFile) {
    error = file + ": cannot write";
    return false;
  }
  outFile << j.dump() << "\n";
  if (!outFile.good()) {
    error = file + ": write failed";
    return false;
  }
  return true;
}

// Sends the events of exactly this frame. Frames must not go backwards, and events of a frame that
// was never polled are dropped: after polls for 3 and 5, an event of frame 4 is gone.
void ReplayInput::Poll(std::int64_t frame, std::vector<PointerEvent>& out) {
  while (_next < _events.size() && _events[_next].frame <= frame) {
    if (_events[_next].frame == frame) out.push_back(_events[_next].event);
    ++_next;
  }
}

// Only what the inner source appends is recorded; events already in out are left alone. The frames
// are stored as they come, so they must not decrease if ParseReplay is to accept the saved file.
void RecordingInput::Poll(std::int64_t frame, std::vector<PointerEvent>& out) {
  std::size_t before = out.size();
  _inner->Poll(frame, out);
  for (std::size_t i = before; i < out.size(); ++i) _into.events.push_back({frame, out[i]});
}

}  // namespace cf::app
