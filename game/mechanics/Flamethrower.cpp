/*
 * Casts a row of rays up from the burner and builds the flame's trigger outline, its mesh and its
 * particle lifetime from where they end. Awake reads the full height and the particles' base
 * lifetimes, then calls Shape once; FixedUpdate repeats Shape so that the flame follows changes
 * above it. Shape fills the outline array, and UpdateLooks reads it afterwards, so that order
 * matters. Balls entering the resulting trigger are burned in OnTriggerEnter2D.
 */
#include "game/mechanics/Flamethrower.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/balls/BallLayersUtil.h"
#include "game/balls/SmallBall.h"
#include "game/mechanics/MechanicContracts.h"

namespace cf {
namespace {

const Color kFlameFoot(1.0f, 0.86f, 0.3f, 0.95f);
const Color kFlameTip(1.0f, 0.28f, 0.05f, 0.05f);

}  // namespace

void Flamethrower::Describe(Fields<Flamethrower>& f) {
  f.Field("flameArea", &Flamethrower::flameArea)
      .Field("designBox", &Flamethrower::designBox)
      .Field("flameMesh", &Flamethrower::flameMesh);
}

void Flamethrower::Awake() {
  if (!flameArea) flameArea = GetComponent<PolygonCollider2D>();
  if (BoxCollider2D* box = designBox.Get()) {
    box->SetEnabled(false);
    // The height has to be known before the loop below scales the lifetimes with it; without a box
    // it stays at 1.
    _maxHeight = box->Size().y;
  }
  for (Transform* c : GetTransform().Children())
    if (c->GetObject()->Name() == FlameParticlesName) {
      if (auto* ps = c->GetObject()->GetComponent<ParticleSystem>()) {
        ps->startLifetime.min *= ParticleLifetimeScale * _maxHeight;
        ps->startLifetime.max *= ParticleLifetimeScale * _maxHeight;
        // These scaled values are kept as the full-flame base. UpdateLooks multiplies from them
        // every step, so shortening the flame does not compound.
        _lifetimeMin = ps->startLifetime.min;
        _lifetimeMax = ps->startLifetime.max;
        _particles = ps;
      }
      break;
    }
  _audioSource = GetComponentInChildren<AudioSource>(true);
  if (AudioSource* s = _audioSource.Get()) _audioClip = s->Clip();
  Shape();
}

void Flamethrower::FixedUpdate() {
  Shape();
}

void Flamethrower::Shape() {
  Transform& t = GetTransform();
  const Vec3 up3 = t.Up();
  const Vec2 up = math::SafeNormalize(Vec2(up3.x, up3.y));
  // The local height becomes a world length through the x scale, so the object is expected to be
  // scaled uniformly.
  const float length = _maxHeight * t.LocalScale().x;
  const Collider2D* area = flameArea.Get();
  // Slots run right foot, left foot, six tops from left to right, then the right foot again, so
  // the outline goes round without crossing itself.
  _edgeColliderPoints[0] = Vec2(HalfWidth, FootY);
  _edgeColliderPoints[1] = Vec2(-HalfWidth, FootY);
  _edgeColliderPoints[8] = Vec2(HalfWidth, FootY);
  float reach = 1.0f;
  for (int i = 0; i < ChekRayCount; ++i) {
    // Spreads the six rays evenly over the mouth, 0.12 apart: -0.3, -0.18, -0.06, 0.06, 0.18 and
    // 0.3.
    const float x =
        -HalfWidth + 2.0f * HalfWidth * static_cast<float>(i) / static_cast<float>(ChekRayCount - 1);
    const Vec3 origin = t.TransformPoint(Vec3(x, RayStartY, 0.0f));
    Vec2 top(x, _maxHeight + FootY);
    if (length > 0.0f) {
      const int n =
          Physics2D::RaycastAll(Vec2(origin.x, origin.y), up, length, _rayHits, Physics2D::kAllLayers, true);
      for (int k = 0; k < n; ++k) {
        const RaycastHit2D& h = _rayHits[static_cast<std::size_t>(k)];
        // The first hit that passes these tests ends the ray, which relies on the hits being
        // listed from near to far.
        if (!h.collider || h.collider->IsTrigger() || h.collider == area) continue;
        if (hazards::FindOnCollider<FanTrigger>(h.collider)) continue;
        const Vec3 local = t.InverseTransformPoint(Vec3(h.point, origin.z));
        top = Vec2(local.x, local.y);
        // A hit at distance 1 on a ray of length 4 gives 0.25; the smallest share over all rays
        // wins, so one blocked ray shortens all the particles.
        reach = std::min(reach, h.distance / length);
        break;
      }
    }
    _edgeColliderPoints[static_cast<std::size_t>(i) + 2] = top;
  }
  _reach = reach;
  if (PolygonCollider2D* poly = flameArea.Get()) {
    // The outline closes by itself: the repeated foot point is left out.
    const std::span<const Vec2> outline(_edgeColliderPoints.data(), 8);
    const std::vector<Vec2>& now = poly->Points();
    // The comparison is exact, and an unchanged outline is not sent to the collider again.
    if (now.size() != 8 || !std::equal(now.begin(), now.end(), outline.begin())) poly->SetPoints(outline);
  }
  UpdateLooks();
}

void Flamethrower::UpdateLooks() {
  if (ParticleSystem* ps = _particles.Get()) {
    ps->startLifetime.min = _lifetimeMin * _reach;
    ps->startLifetime.max = _lifetimeMax * _reach;
  }
  MeshFilter* filter = flameMesh.Get();
  Mesh* mesh = filter ? filter->GetMesh() : nullptr;
  if (!mesh) return;
  // A band from the foot to each ray's top, bright at the foot and fading out at the tips.
  std::vector<Vec3>& v = mesh->EditVertices();
  std::vector<Color>& c = mesh->EditColors();
  std::vector<Vec3>& nrm = mesh->EditNormals();
  // The triangle list depends only on the vertex count, so it is built when that count is not yet
  // 12 and kept afterwards while the vertices move.
  const bool first = v.size() != 2 * ChekRayCount;
  v.resize(2 * ChekRayCount);
  c.resize(2 * ChekRayCount);
  nrm.assign(2 * ChekRayCount, Vec3(0, 0, -1));
  for (int i = 0; i < ChekRayCount; ++i) {
    const Vec2 top = _edgeColliderPoints[static_cast<std::size_t>(i) + 2];
    const std::size_t k = static_cast<std::size_t>(2 * i);
    v[k] = Vec3(top.x, FootY, 0.0f);
    v[k + 1] = Vec3(top.x, top.y, 0.0f);
    c[k] = kFlameFoot;
    c[k + 1] = kFlameTip;
  }
  if (first) {
    std::vector<std::uint32_t>& tri = mesh->EditTriangles();
    tri.clear();
    for (std::uint32_t i = 0; i + 1 < ChekRayCount; ++i) {
      // The first quad gives triangles (0,1,2) and (2,1,3), where even indices are foot points and
      // odd ones tips. Six rays make five quads, or 30 indices.
      const std::uint32_t a = 2 * i, b = a + 1, cc = a + 2, d = a + 3;
      tri.insert(tri.end(), {a, b, cc, cc, b, d});
    }
  }
  mesh->RecalculateBounds();
  mesh->MarkChanged();
}

void Flamethrower::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  SceneObject* obj = other->GetObject();
  if (obj->IsDestroying() || !BallLayersUtil::HasBallLayer(*obj)) return;
  SmallBall* ball = hazards::FindOnCollider<SmallBall>(other);
  if (!ball || ball->IsDestroying()) return;
  hazards::BurnBall(*ball);
  hazards::PlayLimited(_audioSource.Get(), _audioClip, _canPlay, BurnSound);
}

}  // namespace cf
