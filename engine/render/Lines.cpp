/*
 * Turns line points and trail histories into camera-facing ribbons of quads. Both renderers follow
 * the same path in Collect: fill the shared scratch arrays with world-space points, widths and
 * colours, ask the builder for a dynamic batch, and let BuildRibbon append vertices and indices to
 * it. A line derives its points afresh from its position list, while a trail reads them from a
 * ring buffer that LateUpdate fills and expires. The scratch holds one ribbon at a time, so it has
 * to be cleared before the next is gathered.
 */
#include "engine/render/Lines.h"

#include <algorithm>

#include "engine/render/FramePlan.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace cf {
namespace {
// Per-frame scratch shared by every line and trail (the main thread draws them one at a time).
struct Scratch {
  std::vector<Vec3> points;
  std::vector<float> widths;
  std::vector<Color> colors;
  void Clear() {
    points.clear();
    widths.clear();
    colors.clear();
  }
};
Scratch& Shared() {
  static Scratch s;
  return s;
}
}  // namespace

// Each sample becomes two vertices, half a width to either side of the point, and neighbouring
// samples are joined by a quad. Four open points give 8 vertices and 18 indices; looped, the first
// point is sampled again at the end, giving 10 and 24.
void BuildRibbon(DynamicBatch& b, const CameraView& view, const Vec3* p, const float* w, const Color* c,
                 std::size_t n, bool loop) {
  if (n < 2) return;
  const std::size_t total = loop ? n + 1 : n;
  // The batch may already hold other ribbons, so the indices and the u pass below count from here.
  const std::uint32_t base = b.Base();
  float length = 0;
  for (std::size_t k = 0; k < total; ++k) {
    const std::size_t i = k % n;
    // Tangent from the neighbours; at the ends of an open line, from the one neighbour.
    Vec3 prev = (k == 0) ? (loop ? p[n - 1] : p[0]) : p[(k - 1) % n];
    Vec3 next = (k + 1 >= total) ? (loop ? p[1 % n] : p[i]) : p[(k + 1) % n];
    Vec3 tangent = next - prev;
    // Coinciding neighbours give no direction; the camera's right stands in for it.
    if (glm::dot(tangent, tangent) < 1e-12f) tangent = view.right;
    // An orthographic camera looks the same way everywhere, while in perspective the direction to
    // the eye differs from point to point.
    const Vec3 toEye = view.orthographic ? -view.forward : view.position - p[i];
    Vec3 side = glm::cross(toEye, tangent);
    const float sl = glm::length(side);
    // A line running straight at the eye has no sideways direction, and dividing by its near-zero
    // length would spoil the vertices.
    side = sl > 1e-12f ? side / sl : view.up;
    // Until the total is known, u holds the distance run so far.
    if (k > 0) length += glm::length(p[i] - p[(k - 1) % n]);
    const float half = w[i] * 0.5f;
    const std::uint32_t col = PackColor(c[i]);
    const Vec3 normal = math::SafeNormalize(toEye);
    b.Add(p[i] - side * half, Vec2(length, 0.0f), col, normal);
    b.Add(p[i] + side * half, Vec2(length, 1.0f), col, normal);
  }
  // u runs over the whole line from 0 to 1.
  if (length > 0.0f)
    for (std::size_t k = 0; k < total * 2; ++k) b.vertices[base + k].uv.x /= length;
  for (std::size_t k = 0; k + 1 < total; ++k) {
    const std::uint32_t a = base + static_cast<std::uint32_t>(k * 2);
    // Both windings are fine: ribbons are drawn without culling.
    b.indices.insert(b.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
}

void LineRenderer::Describe(Fields<LineRenderer>& f) {
  f.Inherit<Renderer>()
      .Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor);
}

void LineRenderer::SetPosition(int i, const Vec3& p) {
  if (i >= 0 && static_cast<std::size_t>(i) < positions.size()) positions[static_cast<std::size_t>(i)] = p;
}

Vec3 LineRenderer::GetPosition(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < positions.size() ? positions[static_cast<std::size_t>(i)]
                                                                  : Vec3(0.0f);
}

void LineRenderer::Collect(FrameBuilder& builder) {
  const std::size_t n = positions.size();
  // This guard also keeps n - 1 from being zero in the division below.
  if (n < 2) return;
  Scratch& s = Shared();
  s.Clear();
  const Mat4& m = GetTransform().LocalToWorld();
  for (std::size_t i = 0; i < n; ++i) {
    // The blend goes by index, not by distance: with three points and widths 0.1 to 0.3 the middle
    // one gets 0.2 wherever it lies.
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    s.points.push_back(useWorldSpace ? positions[i] : Vec3(m * Vec4(positions[i], 1.0f)));
    s.widths.push_back(math::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier);
    s.colors.push_back(Color::Lerp(startColor, endColor, t));
  }
  // The middle point stands for the whole line when transparent batches are ordered by depth.
  DynamicBatch& b = builder.Dynamic(MaterialFor(0), nullptr, sortingOrder, s.points[n / 2]);
  BuildRibbon(b, builder.View(), s.points.data(), s.widths.data(), s.colors.data(), n, loop);
}

void TrailRenderer::Describe(Fields<TrailRenderer>& f) {
  f.Inherit<Renderer>()
      .Field("time", &TrailRenderer::time)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("emitting", &TrailRenderer::emitting);
}

Vec3 TrailRenderer::GetPosition(int i) const {
  // An empty ring has _count 0, so this check also prevents a modulo by zero.
  if (i < 0 || static_cast<std::size_t>(i) >= _count) return Vec3(0.0f);
  return _ring[(_head + static_cast<std::size_t>(i)) % _ring.size()].position;
}

bool TrailRenderer::StartsStretch(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= _count) return false;
  return _ring[(_head + static_cast<std::size_t>(i)) % _ring.size()].startsStretch;
}

void TrailRenderer::Push(const Vec3& p, float t, bool startsStretch) {
  // An empty ring counts as full, so there is a free slot before the write below and no live point
  // is overwritten.
  if (_count == _ring.size()) {
    // Grow, unrolling the ring so the oldest point is first again.
    std::vector<Point> bigger;
    bigger.reserve(_ring.empty() ? 16 : _ring.size() * 2);
    for (std::size_t i = 0; i < _count; ++i) bigger.push_back(_ring[(_head + i) % _ring.size()]);
    // The ring's size is its modulus, so the spare capacity is filled with blank points to make it
    // usable.
    bigger.resize(bigger.capacity());
    _ring = std::move(bigger);
    _head = 0;
  }
  _ring[(_head + _count) % _ring.size()] = Point{p, t, startsStretch};
  ++_count;
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // Room for a trail laid one point a frame at 60 frames a second, made with the object rather
  // than grown while it moves.
  const std::size_t expected = static_cast<std::size_t>(std::clamp(time, 0.0f, 16.0f) * 60.0f) + 2;
  // A time of 5 asks for 302 points, and the clamp stops at 962. A ring that is already large
  // enough is kept.
  if (_ring.size() < expected) _ring.assign(std::max<std::size_t>(expected, 16), Point{});
  _head = 0;
  _count = 0;
  _hasLast = false;
  _paused = false;
}

void TrailRenderer::LateUpdate() {
  const float now = Time::TimeSinceStart();
  // Points are laid in time order, so the loop can stop at the first one still young enough. This
  // runs before the emitting check so that a paused trail keeps fading.
  while (_count > 0 && now - _ring[_head].time > time) {
    _head = (_head + 1) % _ring.size();
    --_count;
  }
  if (!emitting) {
    _hasLast = false;
    // A gap matters only while older points remain; once they have all expired, the next point
    // needs no break before it.
    _paused = _count > 0;
    return;
  }
  const Vec3 pos = GetTransform().Position();
  // An object standing still lays nothing, even after its old points have gone.
  if (!_hasLast || glm::distance(_last, pos) >= minVertexDistance) {
    Push(pos, now, _paused);
    _paused = false;
    _last = pos;
    _hasLast = true;
  }
}

void TrailRenderer::Collect(FrameBuilder& builder) {
  // A zero time would divide by zero in the age below.
  if (_count == 0 || time <= 0.0f) return;
  Scratch& s = Shared();
  s.Clear();
  const float now = Time::TimeSinceStart();
  // Width and colour go by age, not by index: with time 5, a point laid 2 seconds ago has t 0.4,
  // so a width from 1 to 0 gives 0.6 there.
  auto add = [&](const Vec3& p, float laid) {
    const float t = math::Clamp01((now - laid) / time);  // 0 at the head
    s.points.push_back(p);
    s.widths.push_back(math::LerpUnclamped(startWidth, endWidth, t) * widthMultiplier);
    s.colors.push_back(Color::Lerp(startColor, endColor, t));
  };
  // Head first: the object itself while emitting, then the laid points from newest to oldest; a
  // point that starts a stretch closes the ribbon it ends.
  DynamicBatch* b = nullptr;
  // A stretch of one point has no length and is dropped. The batch is requested at the first
  // drawable stretch and shared by the later ones, so its depth comes from that stretch's newest
  // point.
  auto flush = [&] {
    if (s.points.size() >= 2) {
      if (!b) b = &builder.Dynamic(MaterialFor(0), nullptr, sortingOrder, s.points[0]);
      BuildRibbon(*b, builder.View(), s.points.data(), s.widths.data(), s.colors.data(), s.points.size(),
                  false);
    }
    s.Clear();
  };
  // While _paused is still set, no point has been laid since emitting resumed, and joining the
  // object to the old points would draw across the gap.
  if (emitting && !_paused) add(GetTransform().Position(), now);
  for (std::size_t i = _count; i-- > 0;) {
    const Point& pt = _ring[(_head + i) % _ring.size()];
    if (!s.points.empty() && i == _count - 1 && glm::distance(pt.position, s.points[0]) < 1e-5f) continue;
    add(pt.position, pt.time);
    if (pt.startsStretch) flush();
  }
  flush();
}

}  // namespace cf
