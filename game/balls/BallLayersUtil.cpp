/*
 * Answers which physics layers belong to small balls, from lists and bit masks built once out of
 * layer names. Every query goes through Get, which fills the shared tables on first use, so a test
 * by layer costs one mask operation afterwards. ResetCache empties the tables and the next query
 * builds them again.
 */
#include "game/balls/BallLayersUtil.h"

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"

namespace cf {
namespace {

// `ball` is `onlyBall` followed by `bubble`. The two masks starting with "has" also contain the
// not-colliding layer; `ballMask` and `bubbleMask` do not.
struct Tables {
  bool built = false;
  std::vector<BallLayersUtil::BallLayerInfo> onlyBall, ball, bubble;
  std::vector<std::string> ballNames;
  std::uint32_t ballMask = 0;
  std::uint32_t hasBallMask = 0;      // ball layers and the not-colliding layer
  std::uint32_t hasOnlyBallMask = 0;  // small-ball layers and the not-colliding layer
  std::uint32_t bubbleMask = 0;
  int notColliding = -1;
};

int Resolve(const char* name) {
  const int layer = Layers::NameToLayer(name);
  if (layer < 0)
    Log::Error(std::string("Balls: the physics layer \"") + name + "\" is missing from the layer table");
  return layer;
}

Tables& Get() {
  static Tables t;
  if (t.built) return t;
  t.built = true;
  // The layer names come with the physics settings; make sure they are loaded.
  PhysicsSettings::Current();
  auto add = [](std::vector<BallLayersUtil::BallLayerInfo>& list, const char* name, float z) {
    const int layer = Resolve(name);
    list.push_back({layer < 0 ? 0 : layer, z});
  };
  add(t.onlyBall, LayerNames::SmallBall0, 0.0f);
  add(t.onlyBall, LayerNames::SmallBall1, 1.0f);
  // Copied only once both small-ball layers are in, so they keep the first two places; `ballNames`
  // follows the same order.
  t.ball = t.onlyBall;
  add(t.ball, LayerNames::IgnoringBalls, 0.0f);
  add(t.ball, LayerNames::IgnoringBalls2, 1.0f);
  add(t.bubble, LayerNames::IgnoringBalls, 0.0f);
  add(t.bubble, LayerNames::IgnoringBalls2, 1.0f);
  t.ballNames = {LayerNames::SmallBall0, LayerNames::SmallBall1, LayerNames::IgnoringBalls,
                 LayerNames::IgnoringBalls2};
  t.notColliding = Resolve(LayerNames::BallNotCollidingWithBalls);
  for (const auto& i : t.ball) t.ballMask |= Layers::Mask(i.Layer);
  for (const auto& i : t.onlyBall) t.hasOnlyBallMask |= Layers::Mask(i.Layer);
  for (const auto& i : t.bubble) t.bubbleMask |= Layers::Mask(i.Layer);
  // A ball a pusher has just hit is thus still recognised as a ball by HasBallLayer, while its
  // layer is not part of the mask given out for ray casts.
  t.hasBallMask = t.ballMask | Layers::Mask(t.notColliding);
  t.hasOnlyBallMask |= Layers::Mask(t.notColliding);
  return t;
}

}  // namespace

const std::vector<BallLayersUtil::BallLayerInfo>& BallLayersUtil::ObtainOnlyBallLayers() {
  return Get().onlyBall;
}
const std::vector<BallLayersUtil::BallLayerInfo>& BallLayersUtil::ObtainBallLayers() {
  return Get().ball;
}
const std::vector<BallLayersUtil::BallLayerInfo>& BallLayersUtil::ObtainBubbleBallLayers() {
  return Get().bubble;
}

const BallLayersUtil::BallLayerInfo& BallLayersUtil::ObtainRandomBallLayer() {
  const auto& layers = Get().onlyBall;
  // The upper bound has to be exclusive: with two layers the index is 0 or 1.
  return layers[static_cast<std::size_t>(Random::Range(0, static_cast<int>(layers.size())))];
}

bool BallLayersUtil::HasOnlyBallLayer(int layer) {
  return (Get().hasOnlyBallMask & Layers::Mask(layer)) != 0;
}
bool BallLayersUtil::HasBallLayer(int layer) {
  return (Get().hasBallMask & Layers::Mask(layer)) != 0;
}
// With "IgnoringBalls" at 30, layer 30 passes here and in HasBallLayer but not in
// HasOnlyBallLayer.
bool BallLayersUtil::HasBubbleBallLayer(int layer) {
  return (Get().bubbleMask & Layers::Mask(layer)) != 0;
}
bool BallLayersUtil::HasOnlyBallLayer(const SceneObject& o) {
  return HasOnlyBallLayer(o.Layer());
}
bool BallLayersUtil::HasBallLayer(const SceneObject& o) {
  return HasBallLayer(o.Layer());
}
bool BallLayersUtil::HasBubbleBallLayer(const SceneObject& o) {
  return HasBubbleBallLayer(o.Layer());
}

int BallLayersUtil::GetBallNotCollidingWithBallsLayer() {
  return Get().notColliding;
}
std::uint32_t BallLayersUtil::ObtainBallLayersMask() {
  return Get().ballMask;
}
const std::vector<std::string>& BallLayersUtil::ObtainBallLayerNames() {
  return Get().ballNames;
}

// Elements of the old lists are destroyed, so a BallLayerInfo reference obtained earlier must not
// be used afterwards. References to the lists themselves stay valid, but the lists are empty until
// the next query.
void BallLayersUtil::ResetCache() {
  Get() = Tables{};
}

}  // namespace cf
