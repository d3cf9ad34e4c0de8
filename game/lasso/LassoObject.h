#pragma once
// The lasso body: a closed chain of short links joined by hinges, pinned at both ends to an anchor
// at the loop's first point. Each drawn segment gives two links (its halves), so a loop of n points
// makes 2n - 2 links.
//
// Life of a lasso: three frames of start-up (the joints first take the drawn shape as their rest
// pose, then keep it), then squeezing while a finger is down: a few links around the loop shorten
// at `_squeezeSpeed` units per second, vanish when used up, and their neighbours close the gap, so
// the loop tightens towards the anchor. Squeezing stops for good on success or failure; a broken
// lasso falls and, half a second later, stops touching balls.
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;
class Body2D;
class HingeJoint2D;
class LassoElement;
class LassoStartPoint;
class Transform;
class VolumeLineRenderer;
class ILassoGameController;

class LassoObject : public Component {
 public:
  // At this many links or fewer the chain is as short as it gets.
  static constexpr int minSegmentsToFail = 10;
  // Where a link's hinges sit, in link space: just past its ends, so neighbours overlap a little.
  static constexpr float JointAnchorX = 0.55f;
  // A link shorter than this is used up.
  static constexpr float MinLinkLength = 0.01f;
  static constexpr float SqueezeSpeedRate = 1.2f;
  static constexpr float HappinessPerSqueezeSecond = 0.75f;
  static constexpr float BrokenLayerDelay = 0.5f;
  // A lasso that did its job leaves the screen: it fades out this long after its break, over
  // RetireFadeSeconds, and is then switched off (its falling links would otherwise land in the
  // cup and stand there over the counter).
  static constexpr float RetireDelay = 0.3f;
  static constexpr float RetireFadeSeconds = 0.5f;

  static void Describe(Fields<LassoObject>& f);

  // Designer fields.
  Ref<Body2D> anchorPin;              // both ends of the chain hang on it
  TemplateRef elTemplate;             // one link (a LassoElement)
  Ref<SceneObject> elementsRoot;      // parent of the links; keep it at the origin of the lasso
  bool autoSqueeze = false;           // squeeze without a finger on the screen
  Ref<VolumeLineRenderer> renderer0;  // the chain
  Ref<VolumeLineRenderer> renderer1;  // the part cut off by a break

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  // Builds the chain along a closed path of world points (the last point at or near the first).
  // Marks the critical obstacles and the big balls inside the loop. False (logged) when the chain
  // cannot be made.
  bool CreateRope(const std::vector<Vec2>& path);

  // The chain flashes red.
  void ShowFailureState();
  // Squeezing ends for good; on failure the chain flashes and the face turns sad.
  void StopSqueeze(bool didLassoFail);
  // Cuts the chain: at the link nearest to `criticalPoint`, at its middle link, or at `element`.
  void Break(Vec2 criticalPoint);
  void Break();
  void Break(LassoElement* element);
  // After a successful break: fade out, then switch the whole lasso object off.
  void Retire();

  void TryUpdateStartPoint(float happinessRate);
  void TrySetStartPointFailState();
  // The lasso chunk's start point when the start point is switched on, else null.
  LassoStartPoint* ObtainLassoStartPoint();

  // Squeeze parts for a chain of `links` links (the squeeze acts at parts - 1 points).
  static int SqueezePartsFor(int links);
  // One squeeze pass at every squeeze point.
  void SqueezeMid();
  // Shortens link `index` by one physics step's worth at `speedRate`.
  void SqueezeIndex(int index, float speedRate);

  // State, for the lasso logic, the obstacles and tests.
  int ElementCount() const { return static_cast<int>(_elements0.size()); }
  int BrokenOffCount() const { return static_cast<int>(_elements1.size()); }
  LassoElement* GetElement(int index) const;
  LassoElement* GetBrokenOffElement(int index) const;
  int StartUpState() const { return state; }
  bool IsSqueezeAllowed() const { return _allowSqueeze; }
  bool IsSqueezeStopped() const { return _stopSqueeze; }
  bool IsBroken() const { return _broken; }
  float SqueezeTimeElapsed() const { return _squeezeTimeElapsed; }
  float SqueezeSpeed() const { return _squeezeSpeed; }
  // Length of the chain: the sum of the links' lengths.
  float ChainLength() const;

 private:
  ILassoGameController* Controller() const;
  void MarkCriticalObstacles(std::span<const Vec2> polygon);
  void CatchBigBalls(std::span<const Vec2> polygon);
  void UpdateRenderers();
  void PullNeighbours(int index);
  Routine BrokenLayerRoutine();
  Routine RetireRoutine();

  std::vector<Ref<LassoElement>> _elements0;
  std::vector<Ref<LassoElement>> _elements1;
  std::vector<Ref<HingeJoint2D>> _joints;
  std::vector<const Transform*> _tmpTransforms;
  float _squeezeSpeed = 7.0f;  // link length lost per second at speed rate 1
  int state = 0;               // start-up counter, 0 to 3
  bool _stopSqueeze = false;
  bool _allowSqueeze = false;
  bool _broken = false;
  float _squeezeTimeElapsed = 0.0f;
  Ref<LassoStartPoint> _lassoStartPoint;
  bool _startPointResolved = false;
};

}  // namespace cf
