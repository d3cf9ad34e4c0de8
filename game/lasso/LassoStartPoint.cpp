/*
 * Animates a face: its eyes follow a direction, it blinks and bounces when idle, smiles by a given
 * rate and lets the smile fade on failure. These all end as blend-shape weights from 0 to 100, set
 * by index on the skinned mesh, with separate shapes so that they can play together. Awake
 * supplies a generated mesh if none is assigned, and Start begins the idle loops. The success
 * pulse works on the transform's scale instead.
 */
#include "game/lasso/LassoStartPoint.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "game/balls/BallsMaterialManager.h"

namespace cf {
namespace {

constexpr float kDirectionEpsilon = 1e-5f;
constexpr float kBlinkDuration = 0.2f;
constexpr float kBlinkPauseMin = 2.0f, kBlinkPauseMax = 4.0f;
constexpr float kBouncePauseMin = 0.5f, kBouncePauseMax = 1.0f;
constexpr float kBounceStep = 0.25f;
constexpr float kSuccessScale = 1.35f;
constexpr float kSuccessGrow = 0.25f, kSuccessShrink = 0.5f;

Vec2 UnitOrZero(Vec2 v) {
  const float l = glm::length(v);
  return l > kDirectionEpsilon ? v / l : Vec2(0.0f);
}

// The built-in face, generated once: eyes and mouth lie on the front of a ball of radius 0.5.
struct FaceBuilder {
  static constexpr float kRadius = 0.5f;
  static constexpr float kEyeX = 0.16f, kEyeY = 0.07f;
  static constexpr float kWhiteRx = 0.11f, kWhiteRy = 0.14f;
  static constexpr float kPupilRx = 0.056f, kPupilRy = 0.066f;
  static constexpr float kPupilTravelY = 0.08f;  // shape 3 at 100 raises the pupils this far
  static constexpr float kPupilTravelX = 0.045f;
  static constexpr int kRing = 24;

  std::vector<Vec3> v;
  std::vector<Vec3> shapes[6];
  std::vector<std::uint32_t> whites, dark;

  // The front faces negative z: at the centre a lift of 0.008 gives z = -0.508. Pupils get a
  // larger lift than whites and so lie in front of them. The max avoids the root of a negative
  // number outside the radius.
  static float SurfaceZ(float x, float y, float lift) {
    return -std::sqrt(std::max(kRadius * kRadius - x * x - y * y, 0.0f)) - lift;
  }
  std::uint32_t Add(Vec2 p, float lift) {
    v.emplace_back(p.x, p.y, SurfaceZ(p.x, p.y, lift));
    // Each new vertex gets a zero offset in all six shapes, which keeps them as long as v and
    // makes Set's index valid.
    for (auto& s : shapes) s.emplace_back(0.0f);
    return static_cast<std::uint32_t>(v.size() - 1);
  }
  // A flat ellipse as a fan; `deltas` fills the blend-shape offsets of each of its vertices.
  template <class F>
  void Disc(Vec2 c, float rx, float ry, float lift, std::vector<std::uint32_t>& tris, F deltas) {
    // The last argument of deltas is the height on the ring, from -1 at the bottom to 1 at the
    // top, with 0 for the centre. In the fan below, the modulo joins the last ring vertex to the
    // first.
    const std::uint32_t centre = Add(c, lift);
    deltas(centre, c, 0.0f);
    for (int i = 0; i < kRing; ++i) {
      const float a = 2.0f * kPi * static_cast<float>(i) / kRing;
      const Vec2 p = c + Vec2(std::cos(a) * rx, std::sin(a) * ry);
      deltas(Add(p, lift), p, std::sin(a));
    }
    for (std::uint32_t i = 0; i < kRing; ++i)
      tris.insert(tris.end(), {centre, centre + 1 + (i + 1) % kRing, centre + 1 + i});
  }
  void Set(int shape, std::uint32_t vertex, Vec2 d) { shapes[shape][vertex] = Vec3(d, 0.0f); }
};

}  // namespace

MeshPtr LassoStartPoint::CreateFaceMesh() {
  static MeshPtr shared;
  if (shared) return shared;
  FaceBuilder b;
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 eye(side * FaceBuilder::kEyeX, FaceBuilder::kEyeY);
    b.Disc(eye, FaceBuilder::kWhiteRx, FaceBuilder::kWhiteRy, 0.008f, b.whites,
           [&](std::uint32_t i, Vec2 p, float s) {
             // A smile pushes the lower lids up; a blink closes the eye onto its middle line.
             if (s < 0.0f) b.Set(HappyIndex, i, Vec2(0.0f, -s * 0.45f * FaceBuilder::kWhiteRy));
             // The white's top, 0.14 above the middle line, ends 0.0112 above it. The pupils below
             // aim at the same line, so both close together.
             b.Set(BlinkingIndex, i, Vec2(0.0f, (eye.y - p.y) * 0.92f));
             b.Set(EyeBounceIndex, i, (p - eye) * 0.14f);
           });
    // The pupils rest low, so that the vertical shape at half weight centres them.
    const Vec2 pupil = eye - Vec2(0.0f, FaceBuilder::kPupilTravelY * 0.5f);
    b.Disc(pupil, FaceBuilder::kPupilRx, FaceBuilder::kPupilRy, 0.016f, b.dark,
           [&](std::uint32_t i, Vec2 p, float) {
             b.Set(BlinkingIndex, i, Vec2(0.0f, (eye.y - p.y) * 0.92f));
             b.Set(EyeBounceIndex, i, (p - eye) * 0.14f);
             b.Set(EyeVerticalIndex, i, Vec2(0.0f, FaceBuilder::kPupilTravelY));
             // EyeToLeft moves the pupils towards +x and EyeToRight towards -x; ShowLookDirection
             // depends on these signs.
             b.Set(EyeToLeftIndex, i, Vec2(FaceBuilder::kPupilTravelX, 0.0f));
             b.Set(EyeToRightIndex, i, Vec2(-FaceBuilder::kPupilTravelX, 0.0f));
           });
  }
  // The mouth: a short strip that a smile curls up at its ends and widens.
  const int segments = 14;
  const float halfWidth = 0.1f, y = -0.16f, thickness = 0.016f;
  const std::uint32_t first = static_cast<std::uint32_t>(b.v.size());
  for (int i = 0; i <= segments; ++i) {
    const float u = -1.0f + 2.0f * static_cast<float>(i) / segments;
    const float x = u * halfWidth;
    // At full smile the middle of the mouth sinks by 0.035 and its ends, where u is -1 or 1, rise
    // by 0.05.
    const float curl = 0.085f * u * u - 0.035f;
    const std::uint32_t top = b.Add(Vec2(x, y + thickness), 0.012f);
    const std::uint32_t bottom = b.Add(Vec2(x, y - thickness), 0.012f);
    // The smile's middle is thicker, like an open grin.
    b.Set(HappyIndex, top, Vec2(x * 0.35f, curl));
    b.Set(HappyIndex, bottom, Vec2(x * 0.35f, curl - 0.035f * (1.0f - u * u)));
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    const std::uint32_t a = first + 2 * i;
    b.dark.insert(b.dark.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }

  auto mesh = std::make_shared<Mesh>();
  mesh->SetName("LassoStartPointFace");
  mesh->SetVertices(b.v);
  // Whites are submesh 0 and the dark parts submesh 1, so the renderer's materials must follow
  // that order.
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles(b.whites, 0);
  mesh->SetTriangles(b.dark, 1);
  // The order must match the index constants used to fill the shapes above.
  const char* names[6] = {"Happy", "Blink", "EyeBounce", "EyeVertical", "EyeToLeft", "EyeToRight"};
  for (int s = 0; s < 6; ++s) mesh->AddBlendShape(BlendShape{names[s], b.shapes[s], {}});
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  mesh->SetShared(true);
  shared = mesh;
  return shared;
}

void LassoStartPoint::Describe(Fields<LassoStartPoint>& f) {
  f.Field("skinnedMeshRenderer", &LassoStartPoint::skinnedMeshRenderer)
      .Field("meshRenderer", &LassoStartPoint::meshRenderer);
}

void LassoStartPoint::Awake() {
  if (!skinnedMeshRenderer) skinnedMeshRenderer = GetComponentInChildren<SkinnedMeshRenderer>(true);
  if (!meshRenderer) meshRenderer = GetComponentInChildren<MeshRenderer>(true);
  // An assigned mesh is kept, and then needs the same shapes in the same order, since weights are
  // set by index.
  if (SkinnedMeshRenderer* face = skinnedMeshRenderer.Get(); face && !face->sharedMesh)
    face->sharedMesh = CreateFaceMesh();
  // The built-in pupils rest low; a zero direction sets the vertical shape to 50, which centres
  // them.
  ShowLookDirection(Vec2(0.0f));
}

void LassoStartPoint::Start() {
  if (BallsMaterialManager* looks = BallsMaterialManager::Inst())
    if (MeshRenderer* body = meshRenderer.Get()) {
      const BigBallMaterial m = looks->ObtainBigBallMaterial();
      if (m.Material) body->SetSharedMaterial(m.Material);
    }

  // The callbacks hold this reference and test it on each call, so one that runs after the face is
  // gone does nothing.
  Ref<LassoStartPoint> self(this);
  auto weightTo = [self](int index, float end, float duration) {
    return Tweens::To([self, index] { return self ? self->GetWeight(index) : 0.0f; },
                      [self, index](float w) {
                        if (self) self->SetWeight(index, w);
                      },
                      end, duration);
  };
  // The eyes snap shut at weight 100 and open over 0.2 seconds. The pause is drawn once, here, so
  // a face keeps its own steady blinking rhythm.
  _idleAnimation0 = Tweens::NewSequence();
  _idleAnimation0
      .Append(Tweens::Value(100.0f, 0.0f, kBlinkDuration,
                            [self](float w) {
                              if (self) self->SetWeight(BlinkingIndex, w);
                            }))
      .AppendInterval(Random::Range(kBlinkPauseMin, kBlinkPauseMax));
  _idleAnimation0.SetLoops(-1, LoopType::Restart).SetLink(this);

  _idleAnimation1 = Tweens::NewSequence();
  _idleAnimation1.AppendInterval(Random::Range(kBouncePauseMin, kBouncePauseMax))
      .Append(weightTo(EyeBounceIndex, 100.0f, kBounceStep))
      .Append(weightTo(EyeBounceIndex, 0.0f, kBounceStep))
      .Append(weightTo(EyeBounceIndex, 100.0f, kBounceStep));
  // The sequence ends at weight 100, so every other loop runs backwards; a restart from 0 would
  // make the eyes jump.
  _idleAnimation1.SetLoops(-1, LoopType::Yoyo).SetLink(this);
}

void LassoStartPoint::OnDestroy() {
  _idleAnimation0.Kill();
  _idleAnimation1.Kill();
  _successAnimation.Kill();
}

void LassoStartPoint::Update() {
  // One smooth LookOn call is enough: it leaves the flag set, and this repeats the step each frame
  // until an immediate look clears it.
  if (_reachTargetLookDir) LookOn(_targetLookDir, false);
}

Vec3 LassoStartPoint::GetPosition() const {
  return GetTransform().Position();
}

void LassoStartPoint::SetWeight(int index, float weight) {
  if (SkinnedMeshRenderer* face = skinnedMeshRenderer.Get()) face->SetBlendShapeWeight(index, weight);
}

float LassoStartPoint::GetWeight(int index) const {
  const SkinnedMeshRenderer* face = skinnedMeshRenderer.Get();
  return face ? face->GetBlendShapeWeight(index) : 0.0f;
}

// The pupils move the way v points, whatever the shape names suggest: v = (0.5, 0) gives EyeToLeft
// 50, a shift of +0.0225 in x. The opposite shape is zeroed, or the two would cancel out. A v.y of
// -1, 0 or 1 gives a vertical weight of 0, 50 or 100.
void LassoStartPoint::ShowLookDirection(Vec2 v) {
  const float h = -v.x;
  if (h > 0.0f) {
    SetWeight(EyeToRightIndex, 100.0f * std::min(h, 1.0f));
    SetWeight(EyeToLeftIndex, 0.0f);
  } else {
    SetWeight(EyeToLeftIndex, 100.0f * std::min(std::fabs(h), 1.0f));
    SetWeight(EyeToRightIndex, 0.0f);
  }
  SetWeight(EyeVerticalIndex, 100.0f * math::Clamp01((v.y + 1.0f) * 0.5f));
}

void LassoStartPoint::LookOn(Vec2 direction, bool immediately) {
  if (!math::IsFinite(direction)) return;
  if (immediately) {
    _reachTargetLookDir = false;
    _prevLookDir = direction;
    ShowLookDirection(UnitOrZero(direction));
    return;
  }
  _targetLookDir = direction;
  // An immediate look stores its direction unscaled. After (3, 4) the smooth move must start from
  // (0.6, 0.8), which is what the eyes show.
  if (!_reachTargetLookDir) _prevLookDir = UnitOrZero(_prevLookDir);
  // The look moves one unit per second, so going from (-1, 0) to (1, 0) takes 2 seconds.
  _prevLookDir = math::MoveTowards(_prevLookDir, _targetLookDir, Time::DeltaTime());
  ShowLookDirection(_prevLookDir);
  _reachTargetLookDir = true;
}

void LassoStartPoint::UpdateHappiness(float rate) {
  SetWeight(HappyIndex, std::min(rate * 100.0f, 100.0f));
  // Kept uncapped: a rate of 1.5 shows as 100, and a later failure holds the full smile until the
  // rate falls below 1.
  _lastHappinessRate = rate;
}

void LassoStartPoint::SetFailState() {
  if (!(_lastHappinessRate > 0.0f)) return;
  // Two fades running at once would both subtract and double the speed.
  StopRoutine(_failRoutine);
  _failRoutine = StartRoutine(FailRoutine());
}

Routine LassoStartPoint::FailRoutine() {
  while (_lastHappinessRate > 0.0f) {
    co_await NextFrame();
    _lastHappinessRate -= FailFadeRate * Time::DeltaTime();
    SetWeight(HappyIndex, std::max(std::min(_lastHappinessRate * 100.0f, 100.0f), 0.0f));
  }
  // The last step can overshoot below 0; this leaves the stored rate at exactly 0.
  UpdateHappiness(0.0f);
}

// A new call replaces a pulse in progress. After the delay, where a negative one counts as 0, the
// face takes 0.25 seconds to grow to 1.35 and 0.5 to return to 1, so 1 must be its resting scale.
void LassoStartPoint::SetSuccessState(float delay) {
  _successAnimation.Kill();
  Transform& t = GetTransform();
  _successAnimation = Tweens::NewSequence();
  _successAnimation.AppendInterval(std::max(delay, 0.0f))
      .Append(Tweens::Scale(t, kSuccessScale, kSuccessGrow).SetEase(Ease::OutCirc))
      .Append(Tweens::Scale(t, 1.0f, kSuccessShrink).SetEase(Ease::OutCirc));
}

}  // namespace cf
