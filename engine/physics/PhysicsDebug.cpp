// The world's shapes for a debug view, read straight from Box2D.

#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace cf {

namespace {
// Flattens the physics world into a list of world-space shapes that a debug view can draw.
// CollectDebugShapes walks the bodies, then the fixtures of each, and copies every supported shape
// out by value; StateOf classifies a body once for all its fixtures. The Box2D world is only read.
DebugShape2D::State StateOf(const b2Body& b) {
  switch (b.GetType()) {
    case b2_staticBody:
      return DebugShape2D::State::Static;
    case b2_kinematicBody:
      return DebugShape2D::State::Kinematic;
    default:
      return b.IsAwake() ? DebugShape2D::State::Awake : DebugShape2D::State::Asleep;
  }
}
}  // namespace

void Physics2D::CollectDebugShapes(std::vector<DebugShape2D>& out) {
  // Cleared before the world check, so a missing world yields an empty list instead of stale
  // shapes.
  out.clear();
  PhysicsWorld* w = World();
  if (!w) return;
  const b2World& world = w->Impl().world;
  for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    // Disabled bodies stay in Box2D's list although they collide with nothing.
    if (!b->IsEnabled()) continue;
    const b2Transform& xf = b->GetTransform();
    const DebugShape2D::State state = StateOf(*b);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      DebugShape2D s;
      s.state = state;
      s.trigger = f->IsSensor();
      const b2Shape* shape = f->GetShape();
      switch (shape->GetType()) {
        case b2Shape::e_circle: {
          const auto* c = static_cast<const b2CircleShape*>(shape);
          s.kind = DebugShape2D::Kind::Circle;
          s.count = 1;
          // Rotates, then translates: local centre (1, 0) on a body at (5, 2) turned 90 degrees
          // gives (5, 3).
          s.v[0] = FromB2(b2Mul(xf, c->m_p));
          s.radius = c->m_radius;
          break;
        }
        case b2Shape::e_polygon: {
          const auto* p = static_cast<const b2PolygonShape*>(shape);
          s.kind = DebugShape2D::Kind::Polygon;
          s.count = p->m_count < DebugShape2D::kMaxVertices ? p->m_count : DebugShape2D::kMaxVertices;
          for (int i = 0; i < s.count; ++i) s.v[i] = FromB2(b2Mul(xf, p->m_vertices[i]));
          // The thin skin Box2D keeps around the hull, not a bounding radius.
          s.radius = p->m_radius;
          break;
        }
        case b2Shape::e_edge: {
          const auto* e = static_cast<const b2EdgeShape*>(shape);
          s.kind = DebugShape2D::Kind::Segment;
          s.count = 2;
          s.v[0] = FromB2(b2Mul(xf, e->m_vertex1));
          s.v[1] = FromB2(b2Mul(xf, e->m_vertex2));
          s.radius = e->m_radius;
          break;
        }
        default:
          // Continues the fixture loop, so the push_back below is skipped.
          continue;  // chains are not made by this engine
      }
      out.push_back(s);
    }
  }
}

}  // namespace cf
