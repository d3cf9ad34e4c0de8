/*
 * Chooses which key a level shows and runs that key from touch to landing. The post-processor
 * leaves at most one key active. A ball's touch leads to ProcessCollect, which counts the key at
 * once and starts the flight; Update then waits, steers and ends in Collect, which fills the
 * counter and destroys the key. Since the count changes before the flight, a flight cut short
 * costs the player nothing.
 */
#include "game/meta/LevelChestKey.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "game/balls/SmallBall.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"
#include "game/core/SubtractiveRandom.h"
#include "game/feedback/SoundsManager.h"
#include "game/meta/ChestKeyLevelPostProcessor.h"
#include "game/meta/ChestRoom.h"

namespace cf {

namespace {
// A plain pointer that owns nothing: whoever registers a counter must clear it before the counter
// is destroyed.
IChestKeysHud* gHud = nullptr;
}  // namespace

IChestKeysHud* IChestKeysHud::Current() {
  return gHud;
}

void IChestKeysHud::SetCurrent(IChestKeysHud* hud) {
  gHud = hud;
}

void ChestKeyLevelPostProcessor::Process(ChunkedLevel* level, int levelIndex) {
  if (!level) return;
  std::vector<LevelChestKey*> keys;
  level->GetObject()->GetComponentsInChildren<LevelChestKey>(keys, true);
  if (keys.empty()) return;
  // All keys are switched off first, so a level that gets no key shows none, whatever the level
  // had active.
  for (LevelChestKey* key : keys) key->GetObject()->SetActive(false);
  if (!ChestRoomUtil::ShouldAddKeyToLevel(levelIndex)) return;
  // The same generator and seed as the looped levels' choice: the key's place repeats on every run.
  SubtractiveRandom random(static_cast<std::int32_t>(static_cast<long long>(levelIndex) * 5 % 2147483647));
  // The seed is the level index times 5, so level 7 always draws with 35; the same key is picked
  // only while the number and order of keys in the level stay the same.
  keys[static_cast<std::size_t>(random.Range(0, static_cast<int>(keys.size())))]->GetObject()->SetActive(
      true);
}

void LevelChestKey::Describe(Fields<LevelChestKey>& f) {
  f.Field("collectEffect", &LevelChestKey::collectEffect).Field("animator", &LevelChestKey::animator);
}

void LevelChestKey::Start() {
  _camera = Camera::Main();
}

void LevelChestKey::OnTriggerEnter2D(Collider2D* other) {
  // The key stays in the scene while it flies, so this keeps a second ball from collecting it
  // again.
  if (_collected || !other) return;
  const SmallBall* ball = other->GetObject()->GetComponentInParent<SmallBall>();
  if (!ball || ball->IsDestroying() || ball->GetState() == SmallBall::BallState::Inactive) return;
  ProcessCollect();
}

void LevelChestKey::ProcessCollect() {
  GameManager* gm = GameManager::Instance();
  const SessionData* session = gm ? gm->GetSessionData() : nullptr;
  const int levelIndex = session ? session->GetLevelIndex() : 0;
  // Set before the key is counted, so both outcomes below refuse further touches.
  _collected = true;
  if (!ChestRoomUtil::CollectKey(levelIndex)) {
    // Three keys held already (a key placed before the count was known): it just goes.
    Destroy(GetObject());
    return;
  }
  IChestKeysHud* hud = IChestKeysHud::Current();
  if (hud) hud->Show();
  if (auto* collider = GetObject()->GetComponent<CircleCollider2D>()) collider->SetEnabled(false);
  if (Animator* a = animator.Get()) a->SetTrigger(TriggerCollect);
  if (gm)
    if (SoundsManager* sounds = gm->GetSoundManager()) sounds->PlayChestKeyCollect();
  // Read after CollectKey, so the count includes this key and names its slot; slots start at 1,
  // hence the lower bound.
  _keyOrdinal = std::max(1, ChestRoomUtil::GetKeysHeld());
  Transform& t = GetTransform();
  if (const Template* effect = collectEffect.IsSet() ? collectEffect.Get() : nullptr)
    Instantiate(*GetScene(), *effect, t.Position() + Vec3(0.0f, 0.0f, -0.16f), Quat(1, 0, 0, 0));
  // The lift drives z only, while Update moves x and y and keeps z, so the two do not fight. It
  // takes 0.25 s and fits into the 0.4 s wait.
  Tweens::LocalMoveZ(t, LiftZ, LiftDuration).SetEase(Ease::OutCirc);
  _flying = true;
}

void LevelChestKey::Update() {
  if (!_flying) return;
  const float dt = Time::DeltaTime();
  if (_collectTransitionDelay > 0.0f) {
    _collectTransitionDelay -= dt;
    return;
  }
  IChestKeysHud* hud = IChestKeysHud::Current();
  Camera* camera = _camera.Get();
  // Without a counter or a camera there is no target, so the key lands now instead of hanging in
  // the level.
  if (!hud || !camera) {
    Collect();
    return;
  }
  // The point of the plane z = 0 under the counter's slot, as the camera sees it.
  const Ray ray = camera->ScreenPointToRay(hud->GetKeyTargetScreenPoint(_keyOrdinal));
  // A ray almost parallel to the plane never meets it, and the division below would blow up.
  if (std::abs(ray.direction.z) < 1e-6f) {
    Collect();
    return;
  }
  // From an origin at z = -10 with direction z = 1 the distance is 10; zero or less means the
  // plane is not in front of the camera.
  const float distance = -ray.origin.z / ray.direction.z;
  if (distance <= 0.0f) {
    Collect();
    return;
  }
  const Vec3 target = ray.GetPoint(distance);
  Transform& t = GetTransform();
  const Vec3 at = t.Position();
  const Vec2 toTarget(target.x - at.x, target.y - at.y);
  const float left = glm::length(toTarget);
  // Fixed once from the first distance, while the target is worked out anew each frame: 4 units
  // give 4 / 0.8 = 5 units a second.
  if (_speed < 0.0f) _speed = left / CollectTransitionDuration;
  const float step = std::min(left, _speed * dt);
  // The test avoids dividing by zero when the key is already on the target.
  const Vec2 moved = left > 0.0f ? Vec2(at.x, at.y) + toTarget * (step / left) : Vec2(at.x, at.y);
  t.SetPosition(Vec3(moved.x, moved.y, at.z));
  if (left - step < CollectDistance) Collect();
}

void LevelChestKey::Collect() {
  _flying = false;
  if (IChestKeysHud* hud = IChestKeysHud::Current()) {
    hud->SetFilledCount(ChestRoomUtil::GetKeysHeld(), false);
    hud->Hide(CounterHideDelay);
  }
  Destroy(GetObject());
}

}  // namespace cf
