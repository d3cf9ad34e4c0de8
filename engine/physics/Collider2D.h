#pragma once
// 2D colliders: circle, box, polygon and edge shapes, solid or trigger.
//
// A collider belongs to the Body2D on its own object, or else to the nearest Body2D among its
// parents (a compound body), or else to a static body of its own at its transform. Its shape is
// taken in its object's space: offset and size are scaled by the transform's scale (a circle by
// the larger of |scale.x| and |scale.y|), placed by its position and its angle about z.
//
// Shape changes (radius, size, points, offset, the transform's scale) take effect at the next
// step, and before any query made after them. They keep the contacts the collider already has.
// Changing IsTrigger ends its contacts (exit events) and starts them again as the other kind.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/ConvexDecomposition.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/Component.h"
#include "engine/templates/Fields.h"

class b2Fixture;

namespace cf {

struct BodyRec;
class PhysicsWorld;

// A shape in body space, as handed to Box2D.
struct ShapeDesc {
  enum Kind : std::uint8_t { Circle, Polygon, Edge };
  Kind kind = Circle;
  int count = 0;                      // polygon: 3..8; edge: 2
  Vec2 v[ConvexPiece::kMaxVertices];  // circle: v[0] = centre
  float radius = 0.0f;                // circle radius; polygon and edge: extra rounding
};

// Where a collider sits on its body: its transform relative to the body, and its scale.
struct ColliderPlacement {
  Vec2 position{0.0f};  // in body space
  float angle = 0.0f;   // radians, relative to the body
  Vec2 scale{1.0f};     // the collider transform's scale, x and y

  Vec2 Apply(Vec2 local) const;  // collider-local point (unscaled) to body space
  bool operator==(const ColliderPlacement& o) const;
};

class Collider2D : public Component {
 public:
  // The largest shape a collider hands Box2D: sizes, radii, offsets and outline points are at most
  // this far out (world units before scale). A static circle of radius 1e30 made every step
  // test it against everything and never finished; data past it is refused when read, a setter
  // past it logs an error and keeps the old value.
  static constexpr float kMaxExtent = 1.0e4f;
  // The most points of one outline (polygon or edge) in data.
  static constexpr std::size_t kMaxOutlinePoints = 4096;

  static void Describe(Fields<Collider2D>& f);
  ~Collider2D() override;

  bool IsTrigger() const { return isTrigger; }
  void SetTrigger(bool trigger);
  Vec2 Offset() const { return offset; }
  void SetOffset(Vec2 offset);
  // Friction coefficient (>= 0; Box2D mixes two as the square root of their product) and
  // bounciness (0..1; the larger of two wins).
  float Friction() const { return friction; }
  void SetFriction(float friction);
  float Bounciness() const { return bounciness; }
  void SetBounciness(float bounciness);
  // Mass per square unit, used for the body's automatic mass and for how mass is spread.
  float Density() const { return density; }
  void SetDensity(float density);

  // The Body2D it belongs to, or null when it has a static body of its own.
  Body2D* AttachedBody() const;
  // The object whose body carries this collider (its own object when it has no Body2D).
  SceneObject* BodyObject() const;
  bool IsAttached() const { return _rec != nullptr; }

  // World bounds of its shapes (zero box when it has none).
  void GetBounds(Vec2& min, Vec2& max) const;
  bool OverlapPoint(Vec2 worldPoint) const;
  // Solid contacts of this collider; triggers have none.
  int GetContacts(std::span<ContactPoint2D> results) const;
  // Colliders touching this one (solid contacts and trigger overlaps).
  int GetContacts(std::span<Collider2D*> results) const;
  bool IsTouching(const Collider2D& other) const;
  bool IsTouchingLayers(std::uint32_t layerMask = Physics2D::kAllLayers) const;

  // Number of Box2D shapes it is made of (polygons may need several), pending changes included.
  int ShapeCount() const;

  void OnEnable() override;
  void OnDisable() override;

  // Writes the collider's shapes, placed on its body, into `out`.
  virtual void BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) = 0;

 protected:
  PhysicsWorld* World() const;
  // False (logged) for a non-finite value or one beyond +-limit.
  bool CheckFinite(float v, const char* what, float limit = kMaxExtent);
  bool CheckFinite(Vec2 v, const char* what, float limit = kMaxExtent);

  bool isTrigger = false;
  Vec2 offset{0.0f};
  float friction = 0.4f;
  float bounciness = 0.0f;
  float density = 1.0f;

  // Shape inputs changed: rebuilt before the next step or query.
  void MarkShapeDirty();
  // SetEdgeRadius and SetPoints of the shapes that have them, into the shape's own field; an
  // outline with one non-finite point is refused whole.
  void AssignEdgeRadius(float& edgeRadius, float r);
  void AssignPoints(std::vector<Vec2>& points, std::span<const Vec2> pts);

 private:
  friend struct WorldImpl;
  BodyRec* _rec = nullptr;
  std::vector<b2Fixture*> _fixtures;
  ColliderPlacement _built;
  bool _ownsRec = false;  // the collider has a static body of its own
  bool _shapeDirty = false;
  bool _inDirtyList = false;
  int _slot = -1;             // index in the world's collider table (Box2D user data)
  std::uint32_t _serial = 0;  // creation order in the world, for deterministic ties
  // Mass of the solid shapes in body space: area, area-weighted centre, inertia about the origin.
  double _area = 0.0, _cx = 0.0, _cy = 0.0, _iOrigin = 0.0;
  float _extent = 0.0f;  // farthest point of its shapes from the body's origin
};

class CircleCollider2D final : public Collider2D {
 public:
  static void Describe(Fields<CircleCollider2D>& f);
  float Radius() const { return radius; }
  void SetRadius(float radius);  // >= 0, in the object's local units
  void BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) override;

 private:
  float radius = 0.5f;
};

class BoxCollider2D final : public Collider2D {
 public:
  static void Describe(Fields<BoxCollider2D>& f);
  Vec2 Size() const { return size; }
  void SetSize(Vec2 size);  // full width and height, local units
  float EdgeRadius() const { return edgeRadius; }
  void SetEdgeRadius(float radius);  // rounds the corners, world units
  void BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) override;

 private:
  Vec2 size{1.0f, 1.0f};
  float edgeRadius = 0.0f;
};

// A closed outline of any simple polygon, split into convex pieces for Box2D.
class PolygonCollider2D final : public Collider2D {
 public:
  static void Describe(Fields<PolygonCollider2D>& f);
  const std::vector<Vec2>& Points() const { return points; }
  void SetPoints(std::span<const Vec2> points);  // local units, either winding
  // Pieces refused at the last build (slivers and degenerate corners).
  int DroppedPieces() const {
    ShapeCount();
    return _dropped;
  }
  void BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) override;

 private:
  std::vector<Vec2> points;
  std::vector<Vec2> _scratch;
  std::vector<ConvexPiece> _pieces;
  int _dropped = 0;
  int _reportedDropped = 0;
};

// An open polyline, solid on both sides.
class EdgeCollider2D final : public Collider2D {
 public:
  static void Describe(Fields<EdgeCollider2D>& f);
  const std::vector<Vec2>& Points() const { return points; }
  void SetPoints(std::span<const Vec2> points);  // local units, at least 2
  float EdgeRadius() const { return edgeRadius; }
  void SetEdgeRadius(float radius);  // thickness on each side, world units
  void BuildShapes(const ColliderPlacement& placement, std::vector<ShapeDesc>& out) override;

 private:
  std::vector<Vec2> points{Vec2(-0.5f, 0.0f), Vec2(0.5f, 0.0f)};
  float edgeRadius = 0.0f;
};

}  // namespace cf
