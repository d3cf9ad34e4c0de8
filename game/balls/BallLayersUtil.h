#pragma once
// The physics layers of small balls, and the test by layer whether an object is a ball.
//
// Small balls live on "SmallBall0" (drawn at local z 0) or "SmallBall1" (z 1); a ball in a bubble
// moves to "IgnoringBalls" / "IgnoringBalls2"; a ball that a pusher just hit spends 0.1 s on
// "BallNotCollidingWithBalls". The numbers are resolved by name once, on first use, and kept: no
// name lookup happens per ball after that.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace cf {

class SceneObject;

// Names of every physics layer the game uses.
namespace LayerNames {
inline constexpr const char* SmallBall0 = "SmallBall0";
inline constexpr const char* SmallBall1 = "SmallBall1";
inline constexpr const char* IgnoringBalls = "IgnoringBalls";
inline constexpr const char* IgnoringBalls2 = "IgnoringBalls2";
inline constexpr const char* BallNotCollidingWithBalls = "BallNotCollidingWithBalls";
inline constexpr const char* ObstacleNotActive = "ObstacleNotActive";
inline constexpr const char* ObstacleCriticalCollider = "ObstacleCriticalCollider";
inline constexpr const char* LassoElement = "LassoElement";
inline constexpr const char* LassoElementBroken = "LassoElementBroken";
inline constexpr const char* Border = "Border";
inline constexpr const char* Anchor = "Anchor";
inline constexpr const char* NotDrawingMask = "NotDrawingMask";
inline constexpr const char* AllowDrawingLayer = "AllowDrawingLayer";
inline constexpr const char* Bomb = "Bomb";
inline constexpr const char* Rocket = "Rocket";
}  // namespace LayerNames

// Layer numbers that mechanics use as numbers; the layer table in Configuration/Physics must
// give these names exactly these numbers.
namespace FixedLayers {
inline constexpr int SmallBall0 = 16;
inline constexpr int Border = 12;
inline constexpr int IgnoringBalls = 30;
inline constexpr int IgnoringBalls2 = 31;
}  // namespace FixedLayers

class BallLayersUtil {
 public:
  struct BallLayerInfo {
    int Layer = 0;         // physics layer number
    float ZOffset = 0.0f;  // local z of a ball on this layer
  };

  // ("SmallBall0", 0), ("SmallBall1", 1).
  static const std::vector<BallLayerInfo>& ObtainOnlyBallLayers();
  // The two above, then ("IgnoringBalls", 0), ("IgnoringBalls2", 1).
  static const std::vector<BallLayerInfo>& ObtainBallLayers();
  // ("IgnoringBalls", 0), ("IgnoringBalls2", 1).
  static const std::vector<BallLayerInfo>& ObtainBubbleBallLayers();
  // One of the two small-ball layers, each with probability one half.
  static const BallLayerInfo& ObtainRandomBallLayer();

  // "BallNotCollidingWithBalls" or a small-ball layer.
  static bool HasOnlyBallLayer(const SceneObject& object);
  static bool HasOnlyBallLayer(int layer);
  // "BallNotCollidingWithBalls" or one of the four ball layers: the test by which every mechanic
  // recognises a small ball before looking for its SmallBall.
  static bool HasBallLayer(const SceneObject& object);
  static bool HasBallLayer(int layer);
  static bool HasBubbleBallLayer(const SceneObject& object);
  static bool HasBubbleBallLayer(int layer);

  static int GetBallNotCollidingWithBallsLayer();
  // Bit mask of the four ball layers (ray casts of lasers, rockets and bombs).
  static std::uint32_t ObtainBallLayersMask();
  // The names of the four ball layers in table order.
  static const std::vector<std::string>& ObtainBallLayerNames();

  // Forgets the resolved numbers (tests that change the layer table).
  static void ResetCache();
};

}  // namespace cf
