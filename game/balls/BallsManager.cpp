/*
 * Creates, registers, counts and destroys small balls, and spawns their effects. Each creation
 * path copies a template, checks that the expected component is there, sets the ball up and ends
 * in Add, which picks a list by the ball's state and updates the tally. A ball leaves the lists
 * through DestroyBall, CollectBall or Forget, and whichever unlists it first does the counting.
 * Group spawning first counts the balls in the templates, then adds copies until the requested
 * number is reached. Styles come from a source shared by all managers, with the default styles as
 * fallback.
 */
#include "game/balls/BallsManager.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/balls/BallUtils.h"
#include "game/balls/BallsGroup.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/ObjectsSizeSettings.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/BorderChunk.h"
#include "game/core/Chunk.h"
#include "game/core/ChunkedLevel.h"

namespace cf {
namespace {

BallsManager::SelectedStylesSource& StylesSource() {
  // Being local to the function, the source is constructed on first use, so setting it does not
  // depend on the order in which static objects are initialised.
  static BallsManager::SelectedStylesSource source;
  return source;
}

// Effects emit along their local +y axis; that axis is turned to point along `direction`.
Quat FacingAlong(Vec2 direction) {
  const Vec3 d(direction.x, direction.y, 0.0f);
  // A direction of almost no length has no usable angle, so the effect keeps the template's
  // upright orientation.
  if (glm::length(d) <= kEpsilon) return Quat(1, 0, 0, 0);
  return math::AngleAxis(math::SignedAngle(Vec2(0, 1), Vec2(d.x, d.y)), Vec3(0, 0, 1));
}

// Small balls of one template node and everything under it.
int CountBalls(const TemplateNode& node) {
  // The total adds up three places: the template nested in this node, the node's own components
  // and its child nodes. Nested templates and children are walked by the same recursion, so any
  // depth is covered.
  int n = 0;
  if (node.nested)
    for (const TemplateNode& r : node.nested->Roots()) n += CountBalls(r);
  for (const TemplateComponent& c : node.components)
    if (c.type == &TypeOf<SmallBall>()) ++n;
  for (const TemplateNode& child : node.children) n += CountBalls(child);
  return n;
}

}  // namespace

void BallsManager::Describe(Fields<BallsManager>& f) {
  f.Field("ballTemplate", &BallsManager::ballTemplate)
      .Field("ballSplashTemplate0", &BallsManager::ballSplashTemplate0)
      .Field("ballSplashTemplate1", &BallsManager::ballSplashTemplate1)
      .Field("ballActivationSplashTemplate0", &BallsManager::ballActivationSplashTemplate0)
      .Field("ballsForBigBallExplosion", &BallsManager::ballsForBigBallExplosion)
      .Field("ballsForBorderPart", &BallsManager::ballsForBorderPart);
}

// ---- lists ----

void BallsManager::Add(SmallBall* ball) {
  if (!ball) return;
  // Asked before the ball is listed, because afterwards it would always be found. Adding a ball
  // that is already registered therefore does not raise the created count again.
  if (!_activeBalls.Contains(ball) && !_inactiveBalls.Contains(ball)) ++_tally.created;
  ResolveTargetList(*ball).Add(ball);
  ball->SetManager(this);
}

IndexedBallsList& BallsManager::ResolveTargetList(const SmallBall& ball) {
  // Every state except Inactive belongs to the active list, so a ball that is still waking counts
  // as active.
  return ball.GetState() == SmallBall::BallState::Inactive ? _inactiveBalls : _activeBalls;
}

void BallsManager::BallStateChanged(SmallBall* ball, SmallBall::BallState oldState,
                                    SmallBall::BallState newState) {
  // Only leaving Inactive needs a move; a change between two other states stays within the active
  // list.
  if (oldState != SmallBall::BallState::Inactive || newState == SmallBall::BallState::Inactive) return;
  // Only a registered ball moves; a stray one (never added) is not adopted here.
  if (!_inactiveBalls.Contains(ball)) return;
  _inactiveBalls.Remove(ball);
  _activeBalls.Add(ball);
  // Raised after both lists are up to date, so a listener that queries the manager already finds
  // the ball among the active ones.
  OnBallBecameActive.Raise(ball);
}

SmallBall* BallsManager::FindBall(const SceneObject* ballObj) const {
  SmallBall* ball = nullptr;
  if (_activeBalls.TryGetBall(ballObj, ball)) return ball;
  if (_inactiveBalls.TryGetBall(ballObj, ball)) return ball;
  return nullptr;
}

void BallsManager::Forget(SmallBall* ball) {
  // A ball that DestroyBall or CollectBall has already unlisted is not counted a second time here.
  if (Unlist(ball)) ++_tally.destroyed;
}

bool BallsManager::Unlist(SmallBall* ball) {
  // Membership has to be read before the removals, which would erase the answer.
  const bool listed = _activeBalls.Contains(ball) || _inactiveBalls.Contains(ball);
  _activeBalls.Remove(ball);
  _inactiveBalls.Remove(ball);
  return listed;
}

// ---- creation ----

SmallBall* BallsManager::CreateBall(Transform* parent) {
  const cf::Template* t = ballTemplate.Get();
  if (!t) {
    Log::Error("BallsManager: no ball template; no ball is created");
    return nullptr;
  }
  SceneObject* obj = Instantiate(*GetScene(), *t, parent);
  SmallBall* ball = obj ? obj->GetComponent<SmallBall>() : nullptr;
  if (!ball) {
    Log::Error(fmt::format("BallsManager: the ball template \"{}\" has no SmallBall", t->Path()));
    // A copy without a SmallBall could never be registered or found again, so it is removed
    // instead of being left in the scene.
    if (obj) Destroy(obj);
    return nullptr;
  }
  Add(ball);
  return ball;
}

SmallBall* BallsManager::CreateBall(const cf::Template& templateOverride, Transform* parent, Vec3 position) {
  SceneObject* obj = Instantiate(*GetScene(), templateOverride, position, Quat(1, 0, 0, 0), parent);
  SmallBall* ball = obj ? obj->GetComponent<SmallBall>() : nullptr;
  if (!ball) {
    Log::Error(
        fmt::format("BallsManager: the ball template \"{}\" has no SmallBall", templateOverride.Path()));
    if (obj) Destroy(obj);
    return nullptr;
  }
  Add(ball);
  return ball;
}

SmallBall* BallsManager::CreateBall(const SmallBall& original, Transform* parent, Vec3 position) {
  const cf::Template* t = ballTemplate.Get();
  if (!t) {
    Log::Error("BallsManager: no ball template; the ball is not copied");
    return nullptr;
  }
  SceneObject* obj = Instantiate(*GetScene(), *t, position, Quat(1, 0, 0, 0), parent);
  SmallBall* ball = obj ? obj->GetComponent<SmallBall>() : nullptr;
  if (!ball) {
    if (obj) Destroy(obj);
    return nullptr;
  }
  // The layer is the original's default layer, not necessarily the one its object is on at this
  // moment.
  const int layer = original.GetDefaultLayer();
  obj->SetLayer(layer);
  Transform& tr = obj->GetTransform();
  tr.SetLocalPosition(Vec3(tr.LocalPosition().x, tr.LocalPosition().y, original.GetTransform().Position().z));
  // Style and scale are applied before Add, so the ball is fully dressed by the time it is
  // registered. The x scale alone is passed on, which treats balls as uniformly scaled.
  ball->Init(original.GetStyle());
  ball->SetBallScale(original.GetTransform().LocalScale().x);
  Add(ball);
  return ball;
}

// Works on the template data alone, without placing anything in the scene. Callers rely on the
// number to work out how many balls of a copy are surplus, so it has to match what
// InstantiateBallsGroup hands out.
int BallsManager::CountBallsInTemplate(const cf::Template& groupTemplate) {
  int n = 0;
  for (const TemplateNode& root : groupTemplate.Roots()) {
    // A group that lists its balls hands out exactly those.
    bool listed = false;
    for (const TemplateComponent& c : root.components) {
      if (c.type != &TypeOf<BallsGroup>()) continue;
      // A temporary group that only receives the field values. If its list is empty, the root is
      // counted node by node below, in line with BallsGroup::OnLoaded, which collects the child
      // balls in that case.
      BallsGroup group;
      if (ReadComponentFields(c, group) && !group.balls.empty()) {
        n += static_cast<int>(group.balls.size());
        listed = true;
      }
    }
    if (!listed) n += CountBalls(root);
  }
  return n;
}

std::vector<SmallBall*> BallsManager::CreateBallsOnBigBallExplosion(
    Transform* root, Vec3 pos, int ballsAmount, const std::vector<const SmallBallStyle*>& ballStyles) {
  std::vector<SmallBall*> result;
  if (ballsAmount <= 0) return result;
  result.reserve(static_cast<std::size_t>(ballsAmount));
  std::vector<const cf::Template*> templates;
  // Templates without balls are left out: picking one would add nothing to the count, and the loop
  // below could run without end.
  for (const TemplateRef& ref : ballsForBigBallExplosion)
    if (const cf::Template* t = ref.Get(); t && CountBallsInTemplate(*t) > 0) templates.push_back(t);
  if (templates.empty()) {
    Log::Error("BallsManager: no usable group template for a big ball's burst; no balls are released");
    return result;
  }
  int count = 0;
  while (count < ballsAmount) {
    const cf::Template* t =
        templates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(templates.size())))];
    const int l = CountBallsInTemplate(*t);
    // Only the last group can overshoot. With 10 balls wanted, 8 made and a group of 5, the
    // surplus is 3; the group gives 2 and the count ends at exactly 10.
    const int surplus = std::max(0, count + l - ballsAmount);
    InstantiateBallsGroup(*t, root, pos, surplus, ballStyles, false, &result);
    // Advances by the template's own number rather than by the size of the result, so the loop
    // ends even if a copy could not be made.
    count += l - surplus;
  }
  return result;
}

SceneObject* BallsManager::InstantiateBallsGroup(const cf::Template& targetTemplate, Transform* root,
                                                 Vec3 pos, int ballsToRemoveAmount,
                                                 const std::vector<const SmallBallStyle*>& ballStyles,
                                                 bool setRandomLayer,
                                                 std::vector<SmallBall*>* resultStorage) {
  // The group is placed first and its balls are handled afterwards, so the surplus ones exist for
  // a moment before they are removed.
  SceneObject* groupObj = Instantiate(*GetScene(), targetTemplate, pos, Quat(1, 0, 0, 0), root);
  BallsGroup* group = groupObj ? groupObj->GetComponent<BallsGroup>() : nullptr;
  if (!group) {
    Log::Error(
        fmt::format("BallsManager: the group template \"{}\" has no BallsGroup", targetTemplate.Path()));
    if (groupObj) Destroy(groupObj);
    return nullptr;
  }
  int index = 0;
  for (const Ref<SmallBall>& ref : group->balls) {
    SmallBall* ball = ref.Get();
    if (!ball) continue;
    // Only references that resolve to a ball advance the index, so empty entries do not use up the
    // removal quota.
    if (index++ < ballsToRemoveAmount) {
      // Surplus balls go before they reach Add, so they appear neither in the lists nor in the
      // tally.
      DestroyImmediate(ball->GetObject());
      continue;
    }
    // Drawn anew for each ball, so one group can mix styles. With no styles to draw from this is
    // null and Init receives null.
    const SmallBallStyle* style = RandomStyle(ballStyles);
    if (setRandomLayer)
      ball->Init(style, BallLayersUtil::ObtainRandomBallLayer());
    else
      ball->Init(style);
    Add(ball);
    if (resultStorage) resultStorage->push_back(ball);
  }
  return groupObj;
}

std::vector<SmallBall*> BallsManager::InstantiateBallsForBorderPart(int ballsAmount, Transform* root,
                                                                    BorderChunk* borderChunk,
                                                                    BorderChunkOutput prevOutput,
                                                                    bool startFromMidPart) {
  std::vector<SmallBall*> result;
  if (ballsAmount <= 0) return result;
  float x = 0.0f;
  switch (prevOutput) {
    case BorderChunkOutput::Left:
      x = LeftConnectorBallsX;
      break;
    case BorderChunkOutput::Right:
      x = RightConnectorBallsX;
      break;
    case BorderChunkOutput::Center:
      x = 0.0f;
      break;
    // An unexpected output is logged but the run still gets its balls, dropped on the centre line.
    default:
      Log::Error("Unexpected custom output in a middle chunk");
      x = 0.0f;
      break;
  }
  // Without a chunk the height is measured from world zero.
  const float chunkY = borderChunk ? borderChunk->GetTransform().Position().y : 0.0f;
  const float y = chunkY + ChunkedLevel::BallsOffsetFromBorderChunk + (startFromMidPart ? 7.0f : 0.0f);
  const Vec3 spawn(x, y, 0.0f);

  // Each template is kept with its ball count, so the template data is walked once and not on
  // every pass of the loop below.
  std::vector<std::pair<const cf::Template*, int>> templates;
  for (const TemplateRef& ref : ballsForBorderPart)
    if (const cf::Template* t = ref.Get())
      if (const int n = CountBallsInTemplate(*t); n > 0) templates.emplace_back(t, n);
  if (templates.empty()) {
    Log::Error("BallsManager: no usable group template for the top of a border chunk; no balls are created");
    return result;
  }
  result.reserve(static_cast<std::size_t>(ballsAmount));
  const std::vector<const SmallBallStyle*> styles = ObtainSelectedBallStyles();
  int made = 0;
  while (made < ballsAmount) {
    const int missing = ballsAmount - made;
    // Takes the first template in designer order that covers what is missing, or the last one when
    // none does. With groups of 5, 10 and 20 and 27 balls wanted, the first pass uses 20; 7 are
    // then missing, so the group of 10 is chosen and 3 of its balls are surplus. The designer
    // order therefore matters: a large group placed early hides the smaller ones after it.
    const auto* chosen = &templates.back();
    for (const auto& t : templates)
      if (t.second >= missing) {
        chosen = &t;
        break;
      }
    const int surplus = std::max(0, chosen->second + made - ballsAmount);
    InstantiateBallsGroup(*chosen->first, root, spawn, surplus, styles, true, &result);
    made += chosen->second - surplus;
  }
  // Done once all groups are in place, giving each ball its own random scale in place of the one
  // it had from its template.
  for (SmallBall* ball : result) ball->SetBallScale(ObjectsSizeSettings::RandomRestingScale());
  return result;
}

// ---- destruction ----

void BallsManager::DestroyBall(SceneObject* ballObj) {
  if (!ballObj) return;
  SmallBall* ball = nullptr;
  // The list is found by looking the object up, not from the ball's state, so the removal hits the
  // list that really holds it.
  if (_activeBalls.TryGetBall(ballObj, ball))
    DestroyBall(ball, _activeBalls);
  else if (_inactiveBalls.TryGetBall(ballObj, ball))
    DestroyBall(ball, _inactiveBalls);
}

void BallsManager::DestroyBall(SmallBall* ball) {
  if (!ball) return;
  DestroyBall(ball, ResolveTargetList(*ball));
}

void BallsManager::DestroyBall(SmallBall* ball, IndexedBallsList& targetList) {
  if (!ball) return;
  // A ball that is not in the list is still destroyed, but leaves the tally alone. Unlisting comes
  // before Destroy, so a later Forget for the same ball finds nothing to count.
  const bool listed = targetList.Contains(ball);
  targetList.Remove(ball);
  if (listed) ++_tally.destroyed;
  Destroy(ball->GetObject());
}

void BallsManager::CollectBall(SceneObject* ballObj) {
  if (!ballObj) return;
  SmallBall* ball = FindBall(ballObj);
  if (!ball) return;
  // DestroyBall is not used here because it would count the ball as destroyed; each ball may enter
  // only one of the two totals.
  Unlist(ball);
  ++_tally.collected;
  Destroy(ball->GetObject());
}

// ---- effects ----

SceneObject* BallsManager::CreateEffect(const TemplateRef& effect, Vec3 position, Vec2 direction,
                                        const Color& color) {
  // An effect that is not set is skipped without a message, so any of the effect fields may stay
  // empty.
  if (!effect.IsSet()) return nullptr;
  const cf::Template* t = effect.Get();
  if (!t) return nullptr;
  SceneObject* obj = Instantiate(*GetScene(), *t, position, FacingAlong(direction), nullptr);
  if (!obj) return nullptr;
  float life = 0.0f;
  std::vector<ParticleSystem*> systems;
  obj->GetComponentsInChildren<ParticleSystem>(systems, true);
  for (ParticleSystem* s : systems) {
    BallUtils::ColorizeParticleSystem(*s, color);
    // The longest-lived system decides. A delay of 0.5, a duration of 1 and a lifetime of up to 2
    // give 3.5 seconds.
    life = std::max(life, s->startDelay.max + s->duration + s->startLifetime.max);
  }
  // Effects that do not loop clear themselves away once their last particle is gone.
  bool loops = false;
  for (ParticleSystem* s : systems) loops = loops || s->loop;
  // The fallback of 1 second covers an effect with no particle systems, or with zero times. One
  // looping system is enough to keep the whole object from being scheduled for removal.
  if (!loops) Destroy(obj, life > 0.0f ? life : 1.0f);
  return obj;
}

void BallsManager::CreateBallPopEffect(Vec3 position, Vec2 direction, const Color& matColor) {
  CreateEffect(ballSplashTemplate0, position, direction, matColor);
  CreateEffect(ballSplashTemplate1, position, direction, matColor);
}

void BallsManager::CreateBallActivationEffect(Vec3 position, Vec2 direction, const Material& material) {
  CreateBallActivationEffect(position, direction, material.GetColor(BallsMaterialManager::LightColor()));
}

void BallsManager::CreateBallActivationEffect(Vec3 position, Vec2 direction, const Color& color) {
  // Only x and y of the given position are used; the depth is fixed.
  CreateEffect(ballActivationSplashTemplate0, Vec3(position.x, position.y, ActivationEffectZ), direction,
               color);
}

// ---- styles ----

void BallsManager::SetSelectedBallStylesSource(SelectedStylesSource source) {
  StylesSource() = std::move(source);
}

std::vector<const SmallBallStyle*> BallsManager::ObtainSelectedBallStyles() {
  std::vector<const SmallBallStyle*> styles;
  // An unset source is not called, since calling an empty std::function throws. The result can
  // still be empty when there is no material manager or no default style, which RandomStyle
  // handles.
  if (StylesSource()) styles = StylesSource()();
  if (!styles.empty()) return styles;
  if (BallsMaterialManager* m = BallsMaterialManager::Inst())
    for (const SmallBallStyle* s : m->GetSmallBallStyles())
      if (s->unlockType == SmallBallStyle::UnlockType::UnlockedByDefault) styles.push_back(s);
  return styles;
}

const SmallBallStyle* BallsManager::RandomStyle(const std::vector<const SmallBallStyle*>& styles) {
  if (styles.empty()) {
    // This runs once per ball, so without the flag an empty selection would fill the log with the
    // same message.
    static bool reported = false;
    if (!reported) Log::Error("BallsManager: no ball style is selected; balls keep their template look");
    reported = true;
    return nullptr;
  }
  return styles[static_cast<std::size_t>(Random::Range(0, static_cast<int>(styles.size())))];
}

void BallsManager::RefreshBallStyles() {
  // Fetched once, so both lists draw from the same selection.
  const std::vector<const SmallBallStyle*> styles = ObtainSelectedBallStyles();
  RefreshBallStyles(_activeBalls.GetBalls(), styles);
  RefreshBallStyles(_inactiveBalls.GetBalls(), styles);
}

void BallsManager::RefreshBallStyles(const std::vector<SmallBall*>& balls,
                                     const std::vector<const SmallBallStyle*>& styles) {
  // Balls on their way out can still be listed, for instance when their object is being destroyed
  // with its parent; they are not restyled.
  for (SmallBall* ball : balls)
    if (ball && !ball->IsDestroying() && !ball->GetObject()->IsDestroying())
      ball->RefreshStyle(RandomStyle(styles));
}

}  // namespace cf
