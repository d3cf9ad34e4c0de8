// The hints of the shipped levels, as the levels build them: a tracing hand traces the very stroke
// the level's stored solution draws in that chunk, a tap hint presses where the solution taps and
// is bound to the mechanic it points at, a chained hand names a hint to wait for, words are real
// words; and each of the first levels, which teach, shows a hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "apps/cupfall/GameHost.h"
#include "apps/cupfall/Playback.h"
#include "cli/ShippedLevel.h"
#include "engine/platform/Resources.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/core/BorderChunk.h"
#include "game/core/ChunkInfo.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/core/LassoChunk.h"
#include "game/drawing/Hint.h"
#include "game/tutorial/Tutor.h"
#include "game/tutorial/TutorDanger.h"
#include "game/tutorial/TutorRotator.h"
#include "game/tutorial/TutorialState.h"
#include "game/ui/LocalizedText.h"

namespace cf::app {
namespace {

// How far a hint's point may lie from the solution's stroke (world units): the hand's fingertip
// is drawn about this far from its point, so a path further off points somewhere else.
constexpr float kOnStroke = 0.9f;
// The first levels teach: each shows a hint.
constexpr int kTeachingLevels = 10;

float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + t * ab));
}

float DistanceToStroke(Vec2 p, const std::vector<Vec2>& stroke) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < stroke.size(); ++i)
    best = std::min(best, DistanceToSegment(p, stroke[i], stroke[i + 1]));
  return best;
}

// The path runs along one of the strokes: from its start to its end, every point on it.
bool TracesAStroke(const std::vector<Vec3>& path, const std::vector<const SolutionStroke*>& strokes) {
  if (path.size() < 2) return false;
  for (const SolutionStroke* s : strokes) {
    if (s->tap || s->points.size() < 2) continue;
    const Vec2 first(path.front()), last(path.back());
    if (glm::length(first - s->points.front()) > kOnStroke ||
        glm::length(last - s->points.back()) > kOnStroke)
      continue;
    if (std::all_of(path.begin(), path.end(),
                    [&](const Vec3& p) { return DistanceToStroke(Vec2(p), s->points) <= kOnStroke; }))
      return true;
  }
  return false;
}

std::string Describe(const std::vector<Vec3>& path) {
  std::string s;
  char buf[40];
  for (const Vec3& p : path) {
    std::snprintf(buf, sizeof buf, " (%.2f, %.2f)", p.x, p.y);
    s += buf;
  }
  return s;
}

struct ChunkHints {
  SceneObject* chunk = nullptr;
  std::vector<const SolutionStroke*> strokes;
};

bool HasSolution(int level) {
  return std::ifstream(Resources::FilePath(SolutionPath(level), ".json")).good();
}

TEST(LevelHintsSet, EveryShippedHintTracesItsSolutionAndTheTeachingLevelsShowOne) {
  int levels = 0;
  for (int level = 0; HasSolution(level); ++level) {
    SCOPED_TRACE("level index " + std::to_string(level));
    ++levels;
    GameHost host;
    std::string error;
    ASSERT_TRUE(BootShippedLevel(host, level, error)) << error;
    // The game scene comes after the loader: tick until the level is built.
    auto built = [] {
      GameManager* gm = GameManager::Instance();
      return gm && gm->GetLevelInfo() && gm->GetLevelInfo()->GetChunksAmount() > 0 ? gm->GetLevelInfo()
                                                                                   : nullptr;
    };
    for (int frame = 0; frame < 2000 && !built(); ++frame) host.GetRuntime().Tick();
    Solution solution;
    ASSERT_TRUE(LoadSolution(Resources::FilePath(SolutionPath(level), ".json"), solution, error)) << error;

    ChunkedLevel* level_ = built();
    ASSERT_NE(level_, nullptr) << "the level is not built";
    std::vector<ChunkHints> chunks;
    for (const ChunkInfo& info : level_->GetChunksInfo()) {
      ChunkHints c;
      if (BorderChunk* b = info.GetBorderChunk()) c.chunk = b->GetObject();
      if (LassoChunk* l = info.GetLassoChunk()) c.chunk = l->GetObject();
      chunks.push_back(c);
    }
    for (const SolutionStroke& s : solution.strokes) {
      ASSERT_LT(s.chunk, static_cast<int>(chunks.size()));
      chunks[s.chunk].strokes.push_back(&s);
    }

    int hints = 0;
    for (const ChunkHints& c : chunks) {
      ASSERT_NE(c.chunk, nullptr);
      SCOPED_TRACE("chunk " + c.chunk->Name());
      std::vector<Tutor*> hands;
      std::vector<Hint*> delayed;
      std::vector<TutorRotator*> taps;
      std::vector<TutorDanger*> warnings;
      c.chunk->GetComponentsInChildren(hands, true);
      c.chunk->GetComponentsInChildren(delayed, true);
      c.chunk->GetComponentsInChildren(taps, true);
      c.chunk->GetComponentsInChildren(warnings, true);
      hints += static_cast<int>(hands.size() + delayed.size() + taps.size() + warnings.size());

      for (Tutor* t : hands) {
        const std::string name = t->GetObject()->Name();
        // A hand of the lasso stands in the lasso chunk, a border hand in a border chunk.
        EXPECT_EQ(t->forLassoPart, c.chunk->GetComponent<LassoChunk>() != nullptr) << name;
        EXPECT_TRUE(TracesAStroke(t->pathPoints, c.strokes)) << name << " traces" << Describe(t->pathPoints);
        EXPECT_FALSE(t->tutorialKey.empty()) << name;
        if (t->prevTutor) {
          EXPECT_NE(FindTutorObservable(t->prevTutor.Get()), nullptr) << name;
        }
      }
      for (Hint* d : delayed)
        EXPECT_TRUE(TracesAStroke(d->pathPoints, c.strokes))
            << "delayed hint traces" << Describe(d->pathPoints);
      for (TutorRotator* t : taps) {
        const std::string name = t->GetObject()->Name();
        SceneObject* mechanic = t->tapObservable.Get();
        ASSERT_NE(mechanic, nullptr) << name;
        EXPECT_NE(FindTapObservable(mechanic), nullptr) << name << " is bound to " << mechanic->Name();
        EXPECT_TRUE(mechanic->GetTransform().IsChildOf(&c.chunk->GetTransform())) << name;
        const Vec2 at(t->GetTransform().Position());
        const bool onATap = std::any_of(c.strokes.begin(), c.strokes.end(), [&](const SolutionStroke* s) {
          return s->tap && glm::length(at - s->points.front()) <= kOnStroke;
        });
        EXPECT_TRUE(onATap) << name << " presses at (" << at.x << ", " << at.y << ")";
        EXPECT_FALSE(t->tutorialKey.empty()) << name;
      }

      // Words are found in the strings (a missing key would show the key itself).
      std::vector<LocalizedText*> words;
      c.chunk->GetComponentsInChildren(words, true);
      for (LocalizedText* w : words) {
        if (w->key.rfind("tutor_", 0) != 0) continue;
        EXPECT_NE(w->GetComponent<TextMesh>(), nullptr) << w->key;
        EXPECT_NE(w->Resolve(), w->key);
      }
    }
    if (level < kTeachingLevels) {
      EXPECT_GT(hints, 0) << "a level that teaches shows no hint";
    }
  }
  EXPECT_GE(levels, kTeachingLevels);
}

}  // namespace
}  // namespace cf::app
