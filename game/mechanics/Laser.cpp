/*
 * Measures a beam by ray cast, draws it as lines, mirrors it in an edge collider and burns balls
 * that enter that collider. Two flags run it: _isCanCheck lets each physics step measure the beam
 * again, and _isCanDestroyBall lets trigger contacts burn. SwitchOn sets the first during the
 * border phase of this laser's chunk, and the activation event sets the second. DeactivateLaser
 * clears both and sets _deactivated, which keeps either from being set again.
 */
#include "game/mechanics/Laser.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Lines.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/core/SessionData.h"
#include "game/mechanics/DelayPhysicsActivator.h"

namespace cf {

void Laser::Describe(Fields<Laser>& f) {
  f.Field("beamLine", &Laser::beamLine)
      .Field("housingCollider", &Laser::housingCollider)
      .Field("lineRenderer", &Laser::lineRenderer)
      .Field("glowRenderer", &Laser::glowRenderer)
      .Field("endPointParticles", &Laser::endPointParticles);
}

void Laser::Awake() {
  if (!beamLine) beamLine = GetComponent<EdgeCollider2D>();
  _audioSource = GetComponentInChildren<AudioSource>(true);
  if (AudioSource* s = _audioSource.Get()) _audioClip = s->Clip();
  _mask = BallLayersUtil::ObtainBallLayersMask();
  _linePoints.reserve(static_cast<std::size_t>(BeamLength / LineStep) + 2);
  // The pulse scales this saved width; scaling the renderer's current width would compound from
  // step to step.
  if (LineRenderer* glow = glowRenderer.Get()) _glowWidth = glow->widthMultiplier;
  ShowBeam(false);
}

void Laser::Start() {
  _delayPhysicsActivator = GetComponent<DelayPhysicsActivatorCallbacks>();
  if (!_delayPhysicsActivator)
    _delayPhysicsActivator = GetObject()->AddComponent<DelayPhysicsActivatorCallbacks>();
  if (DelayPhysicsActivatorCallbacks* phase = _delayPhysicsActivator.Get()) {
    _activateSubscription = phase->ActivatePhysicsEvent.Subscribe([this] {
      if (!_deactivated) _isCanDestroyBall = true;
    });
    _deactivateSubscription = phase->DeactivatePhysicsEvent.Subscribe([this] { DeactivateLaser(); });
  }
  // SwitchOn runs as the watch's callback and, when Start returns true, at once as well; its
  // guards make a repeated call harmless, so the pulse does not restart.
  if (_sessionData.Start([this] { SwitchOn(); })) SwitchOn();
}

void Laser::OnDestroy() {
  _sessionData.Stop();
  _activateSubscription.Reset();
  _deactivateSubscription.Reset();
}

void Laser::SwitchOn() {
  const SessionData* session = _sessionData.Session();
  if (_deactivated || _isCanCheck || !session) return;
  if (session->GetGameState() != GameState::BorderPhase || !InCurrentChunk(*session, *GetObject())) return;
  _isCanCheck = true;
  _pulseStep = 0;
  ShowBeam(true);
  UpdateBeam();
}

void Laser::ShowBeam(bool shown) {
  if (LineRenderer* line = lineRenderer.Get()) line->SetEnabled(shown);
  if (LineRenderer* glow = glowRenderer.Get()) glow->SetEnabled(shown);
  if (ParticleSystem* sparks = endPointParticles.Get()) {
    sparks->GetObject()->SetActive(shown);
    if (shown) sparks->Play();
  }
}

void Laser::FixedUpdate() {
  if (!_isCanCheck) return;
  UpdateBeam();
  // The pulse: 0 to 1 in PulseSteps steps and back, endlessly.
  _pulseStep = (_pulseStep + 1) % (2 * PulseSteps);
  // Steps 0 to 25 rise and 26 to 49 fall: step 40 gives (50 - 40) / 25 = 0.4, so the glow is 0.7 +
  // 0.6 * 0.4 = 0.94 times its saved width.
  const float k = static_cast<float>(_pulseStep <= PulseSteps ? _pulseStep : 2 * PulseSteps - _pulseStep) /
                  static_cast<float>(PulseSteps);
  if (LineRenderer* glow = glowRenderer.Get()) glow->widthMultiplier = _glowWidth * (0.7f + 0.6f * k);
}

void Laser::UpdateBeam() {
  const Transform& t = GetTransform();
  const Vec3 pos3 = t.Position();
  const Vec3 right3 = t.Right();
  const Vec2 pos(pos3.x, pos3.y);
  Vec2 right(right3.x, right3.y);
  const float len = std::sqrt(right.x * right.x + right.y * right.y);
  // A right axis that points along z has no direction in the plane; returning here avoids a
  // division by zero and keeps the last beam.
  if (len <= 1e-6f) return;
  right /= len;
  // The ray starts at the muzzle and skips the ball layers. The loop takes the first solid hit as
  // the stop, so it relies on hits ordered from near to far.
  const int n = Physics2D::RaycastAll(pos + right * BeamStart, right, BeamLength, _rayHits, ~_mask, true);
  const RaycastHit2D* stop = nullptr;
  for (int i = 0; i < n && !stop; ++i) {
    const RaycastHit2D& h = _rayHits[static_cast<std::size_t>(i)];
    if (!h.collider || h.collider->IsTrigger()) continue;
    if (h.collider == beamLine.Get() || h.collider == housingCollider.Get()) continue;
    stop = &h;
  }
  if (stop) {
    // The length counts from the laser's position, not the muzzle: a wall 6.3 units past the
    // muzzle gives 10, and the drawn line is 6.3 long.
    const Vec2 d = stop->point - pos;
    _beamLength = std::sqrt(d.x * d.x + d.y * d.y);
  } else {
    _beamLength = BeamLength;
  }
  const Vec2 end = pos + right * _beamLength;
  if (EdgeCollider2D* beam = beamLine.Get()) {
    // The collider keeps its points in its own space, so the world end point is converted; point 0
    // stays and only point 1 follows the beam.
    const Vec3 local = beam->GetTransform().InverseTransformPoint(Vec3(end, pos3.z));
    const std::vector<Vec2>& pts = beam->Points();
    const Vec2 from = pts.empty() ? Vec2(0.0f) : pts.front();
    // Never shorter than a stub: an edge of no length is no shape.
    const Vec2 to(std::max(local.x, from.x + 0.01f), local.y);
    // Shapes are rebuilt on a change only: a beam that holds still costs nothing.
    if (pts.size() != 2 || pts[1] != to) {
      const Vec2 both[2] = {from, to};
      beam->SetPoints(both);
    }
  }
  if (ParticleSystem* sparks = endPointParticles.Get()) {
    Transform& st = sparks->GetTransform();
    st.SetPosition(Vec3(end, st.Position().z));
    // The sparks fly off the surface the beam hits, back towards the laser.
    const Vec2 normal = stop ? stop->normal : -right;
    // Turns the up axis onto the normal: a normal of (-1, 0) gives atan2(1, 0), a turn of 90
    // degrees.
    st.SetRotation(math::AngleAxis(std::atan2(-normal.x, normal.y) * kRad2Deg, Vec3(0, 0, 1)));
  }
  LayOutLine(std::max(0.0f, _beamLength - BeamStart));
}

// Points go every 2 units with the exact end last: a length of 5 gives 0, 2, 4, 5, and a length of
// 4 gives 0, 2, 4 without a doubled end. A length of 0 leaves the single end point.
void Laser::LayOutLine(float lineLength) {
  _linePoints.clear();
  for (int k = 0; static_cast<float>(k) < lineLength / LineStep; ++k)
    _linePoints.emplace_back(LineStep * static_cast<float>(k), 0.0f, 0.0f);
  _linePoints.emplace_back(lineLength, 0.0f, 0.0f);
  for (LineRenderer* line : {lineRenderer.Get(), glowRenderer.Get()}) {
    if (!line) continue;
    line->positions.assign(_linePoints.begin(), _linePoints.end());
  }
}

void Laser::OnTriggerEnter2D(Collider2D* other) {
  if (!_isCanDestroyBall || !other) return;
  SceneObject* obj = other->GetObject();
  if (obj->IsDestroying() || !BallLayersUtil::HasBallLayer(*obj)) return;
  if (SmallBall* ball = hazards::FindOnCollider<SmallBall>(other)) OnBallDestroy(*ball);
}

void Laser::OnBallDestroy(SmallBall& ball) {
  // A ball already being removed is skipped, so a second contact neither burns it again nor plays
  // the sound again.
  if (ball.IsDestroying() || ball.GetObject()->IsDestroying()) return;
  hazards::BurnBall(ball);
  hazards::PlayLimited(_audioSource.Get(), _audioClip, _canPlay, BurnSound);
}

void Laser::DeactivateLaser() {
  if (_deactivated) return;
  _deactivated = true;
  _sessionData.Stop();
  _activateSubscription.Reset();
  _deactivateSubscription.Reset();
  _isCanDestroyBall = false;
  _isCanCheck = false;
  // The beam shrinks to nothing: its line goes (an edge needs a length).
  if (EdgeCollider2D* beam = beamLine.Get()) beam->SetEnabled(false);
  _linePoints.clear();
  for (LineRenderer* line : {lineRenderer.Get(), glowRenderer.Get()})
    if (line) line->positions.clear();
  ShowBeam(false);
}

}  // namespace cf
