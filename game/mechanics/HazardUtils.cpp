/*
 * Carries out what hazards have in common: blasts, burning a ball, one-shot sounds, camera shake,
 * timed effects and haptics. A blast entry point picks the contract to notify and the layers that
 * cannot shield; one shared template then gathers targets in the circle, drops the shielded ones
 * and notifies the rest. Gathering goes through a shared collider buffer and a static target list,
 * while the caller supplies the ray buffer. The shake also keeps static state, so one runs at a
 * time.
 */
#include "game/mechanics/HazardUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"
#include "game/balls/BallTrailComponent.h"
#include "game/balls/SmallBall.h"
#include "game/core/GameManager.h"
#include "game/feedback/GameCameraController.h"
#include "game/feedback/HapticService.h"
#include "game/feedback/SoundsManager.h"
#include "game/mechanics/MechanicContracts.h"
#include "game/mechanics/PhysicsUtils.h"
#include "game/mechanics/SceneUtilities.h"

namespace cf::hazards {
namespace {

// The name the charred copy of a burnt ball goes by (tests and the debug view find it so).
constexpr const char* kBurntBallName = "BurntBall";

// A blast's targets of one step, gathered before any is hit: a hit may destroy things or run
// queries of its own (which reuse the shared collider buffer).
struct BlastTarget {
  // Stored from a Contract pointer and cast back to the same Contract type within one Blast call,
  // which keeps the void round trip valid.
  void* key;  // the contract's object, once per target
  Collider2D* collider;
};
// Clearing a vector keeps its capacity, so the list is allocated once and reused by later blasts
// of either kind.
std::vector<BlastTarget>& Targets() {
  static std::vector<BlastTarget> list = [] {
    std::vector<BlastTarget> v;
    v.reserve(PhysicsUtils::TmpCollidersSize);
    return v;
  }();
  return list;
}

Vec2 PlanarPosition(const Collider2D& c) {
  const Vec3 p = c.GetTransform().Position();
  return Vec2(p.x, p.y);
}

// The target's centre: its body's when it has one (a ball's collider sits on the ball itself).
Vec2 TargetPoint(const Collider2D& c) {
  if (SceneObject* body = c.BodyObject()) {
    const Vec3 p = body->GetTransform().Position();
    return Vec2(p.x, p.y);
  }
  return PlanarPosition(c);
}

// Returns how many targets were notified; shielded ones are not counted. The ignore mask affects
// only the shielding test, since the overlap query asks for all layers.
template <class Contract, class Hit>
int Blast(Vec2 center, float range, std::uint32_t ignoreMask, RayHits& hits, Hit hit) {
  auto& found = PhysicsUtils::TmpColliders;
  const int n = Physics2D::OverlapCircle(center, range, found, Physics2D::kAllLayers, true);
  std::vector<BlastTarget>& targets = Targets();
  targets.clear();
  for (int i = 0; i < n; ++i) {
    Collider2D* c = found[static_cast<std::size_t>(i)];
    Contract* target = FindOnCollider<Contract>(c);
    if (!target) continue;
    // An object on its way out (popped by another blast of this step) is hit by nobody again.
    auto* comp = dynamic_cast<Component*>(target);
    // The cross cast gives null for a contract that is not a component; such a target has no
    // destroying state to check and is kept.
    if (comp && (comp->IsDestroying() || comp->GetObject()->IsDestroying())) continue;
    // An object with two colliders in range turns up twice but gets one entry, holding the
    // collider found first. That collider then stands for it in the shielding test.
    const bool seen = std::any_of(targets.begin(), targets.end(),
                                  [target](const BlastTarget& t) { return t.key == target; });
    if (!seen) targets.push_back({target, c});
  }
  int hitCount = 0;
  for (const BlastTarget& t : targets) {
    if (IsShielded(center, TargetPoint(*t.collider), t.collider, ignoreMask, hits)) continue;
    hit(*static_cast<Contract*>(t.key));
    ++hitCount;
  }
  targets.clear();
  return hitCount;
}

}  // namespace

bool PlayLimited(AudioSource* source, const AudioClip* clip, PlayGate& gate, const SoundLimit& limit) {
  if (!source || !clip || !SoundsManager::IsSound()) return false;
  // A closed gate holds back the sound only while the source is still playing; a silent source
  // plays at once, whatever the gate says.
  if (source->IsPlaying() && !gate.IsOpen()) return false;
  Rng& rng = SoundsManager::SoundRandom();
  source->SetPitch(rng.Range(limit.pitchMin, limit.pitchMax));
  source->SetVolume(limit.volume);
  source->PlayOneShot(clip);
  gate.Close(rng.Range(limit.rearmMin, limit.rearmMax));
  return true;
}

// Has no gate, so repeated calls are not limited. The volume and pitch stay set on the source
// afterwards.
void PlayOnce(AudioSource* source, const AudioClip* clip, float volume, float pitch) {
  if (!source || !clip || !SoundsManager::IsSound()) return;
  source->SetVolume(volume);
  source->SetPitch(pitch);
  source->PlayOneShot(clip);
}

// Returns the charred copy, or null when the ball has no renderer or mesh to copy; the ball is
// removed in both cases.
SceneObject* BurnBall(SmallBall& ball) {
  SceneObject* copy = nullptr;
  MeshRenderer* look = ball.GetMeshRenderer();
  MeshFilter* shape = ball.GetMeshFilter();
  if (look && shape && shape->SharedMesh()) {
    Transform& from = ball.GetTransform();
    // Sharing the ball's parent lets the local scale be copied as it stands and still give the
    // same size.
    copy = ball.GetScene()->CreateObject(kBurntBallName, from.Parent());
    Transform& t = copy->GetTransform();
    t.SetPosition(from.Position());
    t.SetRotation(from.Rotation());
    t.SetLocalScale(from.LocalScale());
    copy->AddComponent<MeshFilter>()->SetSharedMesh(shape->SharedMesh());
    auto* r = copy->AddComponent<MeshRenderer>();
    r->SetSharedMaterials(look->SharedMaterials());
    // Charred: every shading colour black.
    static const int light = Shader::PropertyToID("_LightColor");
    static const int shadow = Shader::PropertyToID("_ShadowColor");
    static const int specular = Shader::PropertyToID("_SpecularColor");
    // The block overrides colours on this renderer alone, so balls sharing the same materials keep
    // theirs.
    PropertyBlock block;
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    block.SetColor(light, black);
    block.SetColor(shadow, black);
    block.SetColor(specular, black);
    r->SetPropertyBlock(block);
    const float life = Random::Range(0.1f, 1.0f);
    // The weak handle covers a copy destroyed before the tween ends. With a life of 0.4 s the copy
    // goes at 0.4 s, and the fallback below is due at 0.9 s.
    Tweens::Scale(t, 0.0f, life).OnComplete([ref = Ref<SceneObject>(copy)] {
      if (SceneObject* o = ref.Get()) Destroy(o);
    });
    // A safety net for a scene whose tweens stop (the copy must never outlive its look).
    Destroy(copy, life + 0.5f);
  }
  if (BallTrailComponent* trail = ball.GetTrail()) trail->ForcePause();
  // Stays last, because the copy and the trail are both reached through the ball.
  ball.RemoveBall();
  return copy;
}

bool IsShielded(Vec2 from, Vec2 target, const Collider2D* targetCollider, std::uint32_t ignoreMask,
                RayHits& hits) {
  const Vec2 d = target - from;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y);
  // A target at the blast's centre counts as unshielded; this also keeps the division below away
  // from zero.
  if (distance <= 1e-5f) return false;
  // The mask is inverted because the query takes the layers to test. From (0, 0) to (3, 4) the ray
  // runs 5 units along (0.6, 0.8), so nothing beyond the target can shield it.
  const int n = Physics2D::RaycastAll(from, d / distance, distance, hits, ~ignoreMask, true);
  for (int i = 0; i < n; ++i) {
    const RaycastHit2D& h = hits[static_cast<std::size_t>(i)];
    if (!h.collider || h.collider == targetCollider || h.collider->IsTrigger()) continue;
    // Objects that react to bombs never shield what is behind them, in rocket blasts too.
    if (FindOnCollider<BombInteractable>(h.collider)) continue;
    return true;
  }
  return false;
}

int BombBlast(Vec2 center, float range, RayHits& hits) {
  // Balls and bombs do not shield others, yet can still be targets themselves.
  const std::uint32_t ignore = BallLayersUtil::ObtainBallLayersMask() | Layers::GetMask({LayerNames::Bomb});
  return Blast<BombInteractable>(center, range, ignore, hits,
                                 [center](BombInteractable& t) { t.OnBombExplosion(center); });
}

int RocketBlast(Vec2 center, float range, RayHits& hits) {
  const std::uint32_t ignore = BallLayersUtil::ObtainBallLayersMask() |
                               Layers::GetMask({LayerNames::Rocket, LayerNames::NotDrawingMask});
  return Blast<RocketInteractable>(center, range, ignore, hits,
                                   [center](RocketInteractable& t) { t.OnRocketExplosion(center); });
}

// A call during a running shake is dropped, neither queued nor added to it.
void ShakeCamera(float strength, float duration) {
  static Tween running;
  if (running.IsActive() || strength <= 0.0f || duration <= 0.0f) return;
  GameManager* gm = GameManager::Instance();
  GameCameraController* cam = gm ? gm->camController.Get() : nullptr;
  if (!cam) return;
  Transform& t = cam->CameraTransform();
  // The offset already applied: each advance moves the camera by the change only, so it stays
  // free for whatever else moves it.
  auto applied = std::make_shared<float>(0.0f);
  Ref<SceneObject> target(t.GetObject());
  constexpr float kSwingsPerSecond = 14.0f;
  running = Tweens::Value(0.0f, 1.0f, duration, [applied, target, strength, duration](float k) {
              SceneObject* o = target.Get();
              if (!o) return;
              const float phase = k * duration * kSwingsPerSecond * 2.0f * 3.14159265f;
              // The swing fades linearly and ends at exactly zero, so the steps sum to nothing. If
              // 0.3 is applied and the new offset is 0.1, the camera moves by -0.2.
              const float offset = k >= 1.0f ? 0.0f : strength * (1.0f - k) * std::sin(phase);
              Transform& tr = o->GetTransform();
              Vec3 p = tr.LocalPosition();
              p.x += offset - *applied;
              tr.SetLocalPosition(p);
              *applied = offset;
            }).SetLink(t.GetObject());
}

SceneObject* SpawnEffect(Scene& scene, const TemplateRef& effect, Vec3 position, const Quat& rotation) {
  if (!effect.IsSet()) return nullptr;
  const Template* t = effect.Get();
  SceneObject* obj = t ? Instantiate(scene, *t, position, rotation, nullptr) : nullptr;
  // An effect with its own AutoDestroyIn keeps that timing.
  if (!obj || obj->GetComponent<AutoDestroyIn>()) return obj;
  float life = 0.0f;
  bool loops = false;
  std::vector<ParticleSystem*> systems;
  obj->GetComponentsInChildren<ParticleSystem>(systems, true);
  for (const ParticleSystem* ps : systems) {
    // The slowest system decides: delay 0.2, duration 1 and lifetime 0.5 give 1.7 s.
    life = std::max(life, ps->startDelay.max + ps->duration + ps->startLifetime.max);
    loops = loops || ps->loop;
  }
  // A looping effect, or one with no measurable length, gets 3 seconds.
  Destroy(obj, loops || life <= 0.0f ? 3.0f : life);
  return obj;
}

// Does nothing without a game manager or haptic service.
void HapticLight() {
  if (GameManager* gm = GameManager::Instance())
    if (cf::HapticService* h = gm->HapticService()) h->MakeLight();
}

void HapticMedium() {
  if (GameManager* gm = GameManager::Instance())
    if (cf::HapticService* h = gm->HapticService()) h->MakeMedium();
}

}  // namespace cf::hazards
