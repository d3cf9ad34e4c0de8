#include "apps/cupfall/Playback.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf::app {

using json = nlohmann::json;

namespace {
bool ReadFile(const std::string& file, std::string& text, std::string& error) {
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

bool ReadPoint(const json& j, Vec2& p) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  p = Vec2(j[0].get<float>(), j[1].get<float>());
  return math::IsFinite(p);
}
}  // namespace

std::string SolutionPath(int levelIndex) {
  return "Solutions/" + std::to_string(levelIndex);
}

bool LoadSolution(const std::string& file, Solution& out, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return false;
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    error = file + ": malformed JSON: " + e.what();
    return false;
  }
  auto fail = [&](const std::string& where, const std::string& what) {
    error = file + ": " + where + ": " + what;
    return false;
  };
  if (!j.is_object()) return fail("(top)", "expected an object");
  if (!j.contains("level") || !j["level"].is_number_integer() || j["level"].get<int>() < 0)
    return fail("level", "expected a level index (an integer, 0 or more)");
  out.level = j["level"].get<int>();
  if (!j.contains("strokes") || !j["strokes"].is_array() || j["strokes"].empty())
    return fail("strokes", "expected a non-empty array of strokes");
  out.strokes.clear();
  for (std::size_t i = 0; i < j["strokes"].size(); ++i) {
    const json& sj = j["strokes"][i];
    std::string where = "strokes[" + std::to_string(i) + "]";
    if (!sj.is_object()) return fail(where, "expected an object");
    SolutionStroke s;
    if (!sj.contains("chunk") || !sj["chunk"].is_number_integer() || sj["chunk"].get<int>() < 0)
      return fail(where + ".chunk", "expected a chunk index (an integer, 0 or more)");
    s.chunk = sj["chunk"].get<int>();
    if (!sj.contains("points") || !sj["points"].is_array() || sj["points"].size() < 2)
      return fail(where + ".points", "expected at least two [x, y] points");
    for (std::size_t k = 0; k < sj["points"].size(); ++k) {
      Vec2 p;
      if (!ReadPoint(sj["points"][k], p))
        return fail(where + ".points[" + std::to_string(k) + "]", "expected [x, y] with finite numbers");
      s.points.push_back(p);
    }
    if (sj.contains("hold")) {
      if (!sj["hold"].is_number() || sj["hold"].get<float>() < 0)
        return fail(where + ".hold", "expected seconds, 0 or more");
      s.hold = sj["hold"].get<float>();
    }
    if (sj.contains("step")) {
      if (!sj["step"].is_number() || sj["step"].get<float>() <= 0.01f)
        return fail(where + ".step", "expected a step above 0.01");
      s.step = sj["step"].get<float>();
    }
    for (auto it = sj.begin(); it != sj.end(); ++it)
      if (it.key() != "chunk" && it.key() != "points" && it.key() != "hold" && it.key() != "step" &&
          it.key().rfind("//", 0) != 0)
        return fail(where, "unknown key \"" + it.key() + "\"");
    out.strokes.push_back(std::move(s));
  }
  return true;
}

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

void SolutionInput::BuildPath(const SolutionStroke& s) {
  _path.clear();
  _path.push_back(s.points[0]);
  for (std::size_t i = 1; i < s.points.size(); ++i) {
    Vec2 a = s.points[i - 1], b = s.points[i];
    float len = glm::length(b - a);
    int n = std::max(1, static_cast<int>(std::ceil(len / s.step)));
    for (int k = 1; k <= n; ++k) _path.push_back(a + (b - a) * (static_cast<float>(k) / n));
  }
  _next = 0;
}

void SolutionInput::Poll(std::int64_t, std::vector<PointerEvent>& out) {
  if (Done()) return;
  Camera* cam = Camera::Main();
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
      if (--_settle > 0) return;
      BuildPath(s);
      out.push_back({PointerEvent::Kind::Down, toScreen(_path[0])});
      _next = 1;
      _phase = Phase::Drawing;
      return;
    case Phase::Drawing:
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
      _holdUntil = Time::TimeSinceStart() + (s.hold >= 0 ? s.hold : 12.0f);
      _phase = Phase::Holding;
      return;
    case Phase::Holding: {
      GameManager* gm = GameManager::Instance();
      const SessionData* session = gm ? gm->GetSessionData() : nullptr;
      bool squeezing = session && (session->IsLassoPhaseState(LassoPhaseState::Draw) ||
                                   session->IsLassoPhaseState(LassoPhaseState::Squeeze));
      if (squeezing && Time::TimeSinceStart() < _holdUntil) return;
      out.push_back({PointerEvent::Kind::Up, toScreen(_path.back())});
      break;
    }
  }
  ++_stroke;
  _phase = Phase::Waiting;
}

bool LoadReplay(const std::string& file, Replay& out, std::string& error) {
  std::string text;
  if (!ReadFile(file, text, error)) return false;
  try {
    json j = json::parse(text);
    if (j.value("version", 0) != 1) {
      error = file + ": version: expected 1";
      return false;
    }
    out.level = j.at("level").get<int>();
    out.seed = j.value("seed", std::uint64_t{1});
    out.width = j.at("screen").at(0).get<int>();
    out.height = j.at("screen").at(1).get<int>();
    if (out.level < 0 || out.width < 1 || out.height < 1 || out.width > 8192 || out.height > 8192) {
      error = file + ": level or screen out of range";
      return false;
    }
    out.events.clear();
    std::int64_t lastFrame = 0;
    for (const json& e : j.at("events")) {
      Replay::Item item;
      item.frame = e.at(0).get<std::int64_t>();
      int kind = e.at(1).get<int>();
      if (kind < 0 || kind > 2 || item.frame < lastFrame) {
        error = file + ": events: bad kind or frames out of order";
        return false;
      }
      lastFrame = item.frame;
      item.event.kind = static_cast<PointerEvent::Kind>(kind);
      item.event.position = Vec2(e.at(2).get<float>(), e.at(3).get<float>());
      out.events.push_back(item);
    }
  } catch (const std::exception& e) {
    error = file + ": " + e.what();
    return false;
  }
  return true;
}

bool SaveReplay(const std::string& file, const Replay& r, std::string& error) {
  json j;
  j["version"] = 1;
  j["level"] = r.level;
  j["seed"] = r.seed;
  j["screen"] = {r.width, r.height};
  json events = json::array();
  for (const auto& e : r.events)
    events.push_back({e.frame, static_cast<int>(e.event.kind), e.event.position.x, e.event.position.y});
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

void ReplayInput::Poll(std::int64_t frame, std::vector<PointerEvent>& out) {
  while (_next < _events.size() && _events[_next].frame <= frame) {
    if (_events[_next].frame == frame) out.push_back(_events[_next].event);
    ++_next;
  }
}

void RecordingInput::Poll(std::int64_t frame, std::vector<PointerEvent>& out) {
  std::size_t before = out.size();
  _inner->Poll(frame, out);
  for (std::size_t i = before; i < out.size(); ++i) _into.events.push_back({frame, out[i]});
}

}  // namespace cf::app
