/*
 * Keeps an anchor's state, its look, its collider size and its hinge in step as lines attach and
 * let go. Awake prepares the parts with the hinge off; after that, outside callers move the anchor
 * between free, in use by the current stroke and used through the Set methods and SetupJoint. Each
 * part is optional: a missing collider, hinge or renderer is skipped while the state still
 * changes. The state matters to drawing, since a stroke snaps only to an anchor that is Free.
 */
#include "game/drawing/Anchor.h"

#include <cmath>
#include <vector>

#include "engine/physics/Body2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Fields.h"

namespace cf {
namespace {

// A flat pin facing the camera: sub-mesh 0 is the outer ring, sub-mesh 1 the centre disc, so the
// two material slots can show free and used apart.
MeshPtr BuildPinMesh() {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetName("AnchorPin");
  mesh->SetSubMeshCount(2);
  constexpr int kSegments = 32;
  constexpr float kOuter = 0.5f, kInner = 0.3f, kCentre = 0.22f;
  std::vector<Vec3>& v = mesh->EditVertices();
  std::vector<std::uint32_t>& ring = mesh->EditTriangles(0);
  // Vertices go in pairs, outer at 2i and inner at 2i + 1, which the triangle indexes below rely
  // on. The 32 segments give vertices 0 to 63.
  for (int i = 0; i < kSegments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kSegments;
    v.push_back(Vec3(std::cos(a) * kOuter, std::sin(a) * kOuter, 0.0f));
    v.push_back(Vec3(std::cos(a) * kInner, std::sin(a) * kInner, 0.0f));
  }
  for (int i = 0; i < kSegments; ++i) {
    const std::uint32_t o0 = static_cast<std::uint32_t>(2 * i), i0 = o0 + 1;
    // The modulo closes the ring: the last segment, i = 31, joins back to vertices 0 and 1.
    const std::uint32_t o1 = static_cast<std::uint32_t>(2 * ((i + 1) % kSegments)), i1 = o1 + 1;
    // Angles grow counter-clockwise, so (outer, inner, next outer) runs clockwise on screen.
    ring.insert(ring.end(), {o0, i0, o1, i0, i1, o1});
  }
  const std::uint32_t centre = static_cast<std::uint32_t>(v.size());
  // The disc sits slightly nearer the viewer than the ring, on the side the normals face. Its
  // centre is vertex 64 and its rim 65 to 96.
  v.push_back(Vec3(0.0f, 0.0f, -0.01f));
  for (int i = 0; i < kSegments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kSegments;
    v.push_back(Vec3(std::cos(a) * kCentre, std::sin(a) * kCentre, -0.01f));
  }
  std::vector<std::uint32_t>& disc = mesh->EditTriangles(1);
  for (int i = 0; i < kSegments; ++i) {
    const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
    const std::uint32_t b = centre + 1 + static_cast<std::uint32_t>((i + 1) % kSegments);
    // The rim also runs counter-clockwise, so b comes before a to give the same clockwise winding
    // as the ring.
    disc.insert(disc.end(), {centre, b, a});
  }
  mesh->EditNormals().assign(v.size(), Vec3(0, 0, -1));
  mesh->EditUV().assign(v.size(), Vec2(0.5f));
  mesh->RecalculateBounds();
  mesh->MarkChanged();
  return mesh;
}

}  // namespace

void Anchor::Describe(Fields<Anchor>& f) {
  f.Field("rb", &Anchor::rb)
      .Field("joint", &Anchor::joint)
      .Field("circleCollider", &Anchor::circleCollider)
      .Field("meshRenderer", &Anchor::meshRenderer)
      .Field("freeMaterial", &Anchor::freeMaterial)
      .Field("usedMaterial", &Anchor::usedMaterial);
}

void Anchor::ResolveComponents() {
  // A reference set by the designer wins; the lookup fills only empty ones.
  if (!rb) rb = GetComponent<Body2D>();
  if (!joint) joint = GetComponent<HingeJoint2D>();
  if (!circleCollider) circleCollider = GetComponent<CircleCollider2D>();
  if (!meshRenderer) meshRenderer = GetComponent<MeshRenderer>();
}

void Anchor::Awake() {
  ResolveComponents();
  Transform& t = GetTransform();
  const Vec3 p = t.LocalPosition();
  t.SetLocalPosition(Vec3(p.x, p.y, kLocalZ));
  if (HingeJoint2D* j = joint.Get()) j->SetEnabled(false);
  if (meshRenderer) {
    MeshFilter* filter = GetComponent<MeshFilter>();
    // A mesh already assigned is kept; the built pin is for anchors that have none.
    if (filter && !filter->SharedMesh()) filter->SetSharedMesh(BuildPinMesh());
    ChangeMaterials(freeMaterial, usedMaterial);
  }
}

void Anchor::SetUsedInDraw() {
  _state = State::UsedInDraw;
  // The first slot, the ring, holds freeMaterial in every state. The centre tells them apart:
  // usedMaterial while free, freeMaterial once a stroke has taken the anchor. The later Used
  // states leave the materials as they are.
  ChangeMaterials(freeMaterial, freeMaterial);
}

void Anchor::SetFree() {
  _state = State::Free;
  ChangeMaterials(freeMaterial, usedMaterial);
  SetColliderRadius(kFreeColliderRadius);
}

void Anchor::SetUsedWithoutJoint() {
  _state = State::Used;
  ReduceCollider();
}

void Anchor::SetupJoint(Body2D* body) {
  _state = State::Used;
  if (HingeJoint2D* j = joint.Get()) {
    // The body is set before the hinge is enabled, so a hinge that Awake switched off comes on
    // already joined to it.
    j->SetConnectedBody(body);
    j->SetEnabled(true);
  }
  ReduceCollider();
}

void Anchor::ReduceCollider() {
  SetColliderRadius(kUsedColliderRadius);
}

void Anchor::SetColliderRadius(float r) {
  if (CircleCollider2D* c = circleCollider.Get()) c->SetRadius(r);
}

void Anchor::ChangeMaterials(const MaterialPtr& first, const MaterialPtr& second) {
  MeshRenderer* r = meshRenderer.Get();
  // Both slots are replaced together, so with either material missing the renderer keeps what it
  // has.
  if (!r || !first || !second) return;
  r->SetSharedMaterials({first, second});
}

Vec2 Anchor::Position2D() const {
  const Vec3 p = GetTransform().Position();
  return {p.x, p.y};
}

}  // namespace cf
