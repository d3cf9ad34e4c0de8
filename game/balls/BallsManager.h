#pragma once
// The one owner of every small ball of the running level. It keeps two indexed lists (active
// balls, which includes waking ones, and inactive balls), creates balls from templates (single
// balls and ready-made groups), destroys them, moves them between the lists when they wake up,
// and creates the effects of popping and waking balls. There is no pooling: balls are created
// from templates and destroyed. Reached as GameManager::Instance()->GetBallsManager().
#include <functional>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/templates/Template.h"
#include "game/balls/IndexedBallsList.h"
#include "game/balls/SmallBall.h"

namespace cf {

class BorderChunk;
class Transform;
class Material;
class SmallBallStyle;
enum class BorderChunkOutput;

class BallsManager : public Component {
 public:
  // The centre lines of the side chutes, where a run's balls are dropped (the level data's side
  // inlets: tools/levels/make_levels.py SIDE_X).
  static constexpr float LeftConnectorBallsX = -8.6f;
  static constexpr float RightConnectorBallsX = 8.6f;
  // Activation effects sit in front of the balls.
  static constexpr float ActivationEffectZ = -0.9f;

  static void Describe(Fields<BallsManager>& f);

  // Designer fields.
  TemplateRef ballTemplate;  // the single small ball
  TemplateRef ballSplashTemplate0, ballSplashTemplate1;
  TemplateRef ballActivationSplashTemplate0;
  std::vector<TemplateRef> ballsForBigBallExplosion;  // picked at random
  std::vector<TemplateRef> ballsForBorderPart;        // searched in order

  const TemplateRef& Template() const { return ballTemplate; }
  void SetTemplate(TemplateRef t) { ballTemplate = std::move(t); }

  // Raised once per ball, when it leaves Inactive.
  Event<SmallBall*> OnBallBecameActive;

  // Registers the ball in the list chosen by its state.
  void Add(SmallBall* ball);
  IndexedBallsList& ResolveTargetList(const SmallBall& ball);
  void BallStateChanged(SmallBall* ball, SmallBall::BallState oldState, SmallBall::BallState newState);

  const std::vector<SmallBall*>& GetActiveBalls() const { return _activeBalls.GetBalls(); }
  const std::vector<SmallBall*>& GetInactiveBalls() const { return _inactiveBalls.GetBalls(); }
  int GetActiveBallsAmount() const { return _activeBalls.Count(); }
  int GetInactiveBallsAmount() const { return _inactiveBalls.Count(); }
  // The registered ball of a scene object (active or inactive), or null.
  SmallBall* FindBall(const SceneObject* ballObj) const;

  // A copy of ballTemplate under `parent`, registered.
  SmallBall* CreateBall(Transform* parent);
  // A copy of the given ball template at `position`, no rotation, under `parent`, registered.
  SmallBall* CreateBall(const cf::Template& templateOverride, Transform* parent, Vec3 position);
  // A copy of a ball in play (multiplier gates): ballTemplate at `position` with the original's
  // scale, layer, depth and style, registered.
  SmallBall* CreateBall(const SmallBall& original, Transform* parent, Vec3 position);

  // Exactly `ballsAmount` balls assembled from random group templates, each keeping the layer its
  // group gives it.
  std::vector<SmallBall*> CreateBallsOnBigBallExplosion(Transform* root, Vec3 pos, int ballsAmount,
                                                        const std::vector<const SmallBallStyle*>& ballStyles);
  // A copy of the group at `pos` under `root`; its first `ballsToRemoveAmount` balls are
  // destroyed at once, every other is styled, layered, registered and appended to
  // `resultStorage` (may be null). Returns the group object.
  SceneObject* InstantiateBallsGroup(const cf::Template& targetTemplate, Transform* root, Vec3 pos,
                                     int ballsToRemoveAmount,
                                     const std::vector<const SmallBallStyle*>& ballStyles,
                                     bool setRandomLayer, std::vector<SmallBall*>* resultStorage);
  // The balls that start a run in a border chunk, entering through `prevOutput`; spawned above
  // the chunk (7 units higher when the run starts mid-level).
  std::vector<SmallBall*> InstantiateBallsForBorderPart(int ballsAmount, Transform* root,
                                                        BorderChunk* borderChunk,
                                                        BorderChunkOutput prevOutput, bool startFromMidPart);

  // Destroys a registered ball (found by its object in the active list, then the inactive one);
  // does nothing for an object that is not a registered ball.
  void DestroyBall(SceneObject* ballObj);
  void DestroyBall(SmallBall* ball);
  void DestroyBall(SmallBall* ball, IndexedBallsList& targetList);

  // Effects are turned so that their emission axis (local +y) points along `direction`.
  void CreateBallPopEffect(Vec3 position, Vec2 direction, const Color& matColor);
  void CreateBallActivationEffect(Vec3 position, Vec2 direction, const Material& material);
  void CreateBallActivationEffect(Vec3 position, Vec2 direction, const Color& color);

  // Re-dresses every registered ball with a random selected style (the shop closed).
  void RefreshBallStyles();
  static void RefreshBallStyles(const std::vector<SmallBall*>& balls,
                                const std::vector<const SmallBallStyle*>& styles);

  // The player's selected skins, from the source the skins records set. When there is no source or
  // it gives none (no progress yet), every style that is unlocked by default (what a fresh install
  // selects).
  using SelectedStylesSource = std::function<std::vector<const SmallBallStyle*>()>;
  static void SetSelectedBallStylesSource(SelectedStylesSource source);
  static std::vector<const SmallBallStyle*> ObtainSelectedBallStyles();
  // A style drawn uniformly from `styles`, or null when it is empty.
  static const SmallBallStyle* RandomStyle(const std::vector<const SmallBallStyle*>& styles);

  // Number of balls a group template holds.
  static int CountBallsInTemplate(const cf::Template& groupTemplate);

  // Used by SmallBall when it is destroyed by other means than this manager (its parent went).
  void Forget(SmallBall* ball);

  // What became of the balls of the run, each counted once: registered (created), taken by the
  // cup (collected), gone otherwise (destroyed: popped, burnt, swallowed, or with its parent).
  // With the balls still registered (left), created == collected + destroyed + left at all times.
  struct Tally {
    int created = 0;
    int collected = 0;
    int destroyed = 0;
  };
  const Tally& GetTally() const { return _tally; }
  // The cup takes a registered ball: DestroyBall, counted as collected. Does nothing for an object
  // that is not a registered ball.
  void CollectBall(SceneObject* ballObj);

 private:
  SceneObject* CreateEffect(const TemplateRef& effect, Vec3 position, Vec2 direction, const Color& color);

  // Takes the ball out of the lists; true when it was in one.
  bool Unlist(SmallBall* ball);

  IndexedBallsList _activeBalls;
  IndexedBallsList _inactiveBalls;
  Tally _tally;
};

}  // namespace cf
