/*
 * Turns control points into a list of samples with running distances, then answers queries by
 * distance. Path::Set builds both lists; a query maps the distance into the path's length, finds
 * the surrounding samples by binary search and interpolates linearly between them. CurvePath wraps
 * a Path in the object's local space, dividing world distances by the scale on the way in and
 * transforming results on the way out. Its designer fields take effect only when Refresh rebuilds
 * the path.
 */
#include "engine/paths/CurvePath.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {

// Passes exactly through its inner points: t = 0 gives p1 and t = 1 gives p2, so neighbouring
// segments join without a gap.
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

Path::Path(std::vector<Vec3> points, PathType type, bool closed, int samplesPerSegment) {
  Set(std::move(points), type, closed, samplesPerSegment);
}

// Clears the old samples first, so an empty list leaves an empty path. Otherwise `_samples` and
// `_distances` end up the same size, which the queries rely on.
void Path::Set(std::vector<Vec3> points, PathType type, bool closed, int samplesPerSegment) {
  _points = std::move(points);
  _type = type;
  _closed = closed;
  _samples.clear();
  _distances.clear();
  _length = 0.0f;
  const std::size_t n = _points.size();
  if (n == 0) return;
  if (n == 1) {
    _samples.push_back(_points[0]);
    _distances.push_back(0.0f);
    return;
  }
  // A closed path has one more segment, from the last point back to the first: 4 points give 4
  // segments closed and 3 open.
  const std::size_t segments = closed ? n : n - 1;
  if (type == PathType::Polyline) {
    for (std::size_t i = 0; i < n; ++i) _samples.push_back(_points[i]);
    if (closed) _samples.push_back(_points[0]);
  } else {
    const int per = std::max(1, samplesPerSegment);
    auto at = [&](long i) -> Vec3 {
      const long count = static_cast<long>(n);
      // Adding `count` handles the negative remainder: index -1 of 4 points becomes 3.
      if (closed) return _points[static_cast<std::size_t>(((i % count) + count) % count)];
      if (i < 0) return 2.0f * _points[0] - _points[1];
      if (i >= count) return 2.0f * _points[n - 1] - _points[n - 2];
      return _points[static_cast<std::size_t>(i)];
    };
    _samples.reserve(segments * static_cast<std::size_t>(per) + 1);
    for (std::size_t s = 0; s < segments; ++s) {
      const long i = static_cast<long>(s);
      const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
      // Stops short of t = 1, which is the next segment's first sample; the final point is added
      // after the loop. An open curve of 4 points at 10 per segment has 31 samples.
      for (int k = 0; k < per; ++k)
        _samples.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / static_cast<float>(per)));
    }
    _samples.push_back(closed ? _points[0] : _points[n - 1]);
  }
  _distances.resize(_samples.size());
  _distances[0] = 0.0f;
  for (std::size_t i = 1; i < _samples.size(); ++i)
    _distances[i] = _distances[i - 1] + glm::length(_samples[i] - _samples[i - 1]);
  _length = _distances.back();
}

// With length 10, Loop maps 23 to 3, -3 to 7 and 10 to 0. An empty path or a non-finite distance
// gives 0.
float Path::WrapDistance(float d, EndOfPath end) const {
  if (_length <= 0.0f || !std::isfinite(d)) return 0.0f;
  switch (end) {
    case EndOfPath::Loop:
      d = std::fmod(d, _length);
      if (d < 0.0f) d += _length;
      return d;
    case EndOfPath::Reverse:
      return math::PingPong(d, _length);
    case EndOfPath::Stop:
      return math::Clamp(d, 0.0f, _length);
  }
  return d;
}

// Needs at least two samples. With distances 0, 5, 5, 10, a query at 5 picks index 2, past the
// repeated point; a query at 10 is held at 2 so that i + 1 stays valid.
std::size_t Path::SegmentAt(float d) const {
  // The last sample whose distance is <= d, kept below the final sample.
  auto it = std::upper_bound(_distances.begin(), _distances.end(), d);
  std::size_t i = it == _distances.begin() ? 0 : static_cast<std::size_t>(it - _distances.begin()) - 1;
  return std::min(i, _samples.size() - 2);
}

Vec3 Path::PointAtDistance(float distance, EndOfPath end) const {
  if (_samples.empty()) return Vec3(0.0f);
  if (_samples.size() == 1 || _length <= 0.0f) return _samples[0];
  const float d = WrapDistance(distance, end);
  const std::size_t i = SegmentAt(d);
  const float span = _distances[i + 1] - _distances[i];
  const float f = span > 0.0f ? (d - _distances[i]) / span : 0.0f;
  return _samples[i] + (_samples[i + 1] - _samples[i]) * math::Clamp01(f);
}

Vec3 Path::DirectionAtDistance(float distance, EndOfPath end) const {
  if (_samples.size() < 2 || _length <= 0.0f) return Vec3(0.0f);
  const float d = WrapDistance(distance, end);
  std::size_t i = SegmentAt(d);
  // Skip zero-length spans (repeated points) to find a heading.
  while (i + 2 < _samples.size() && _distances[i + 1] - _distances[i] <= 0.0f) ++i;
  Vec3 dir = math::SafeNormalize(_samples[i + 1] - _samples[i]);
  if (end == EndOfPath::Reverse) {
    // One round trip is twice the length. With length 10, distance 13 lies on the way back and
    // flips the heading, while 25 is 5 into the next trip and does not.
    const float cycle = std::fmod(std::fabs(distance), 2.0f * _length);
    if (cycle > _length) dir = -dir;
  }
  return dir;
}

void CurvePath::Describe(Fields<CurvePath>& f) {
  f.Field("points", &CurvePath::points)
      .Field("pathType", &CurvePath::type)
      .Field("closed", &CurvePath::closed)
      .Field("samplesPerSegment", &CurvePath::samplesPerSegment);
}

// The absolute value keeps distances positive on a mirrored object.
float CurvePath::ScaleFactor() const {
  return std::fabs(GetTransform().LossyScale().x);
}

float CurvePath::Length() const {
  return _path.Length() * ScaleFactor();
}

// At scale 2, a world distance of 4 is 2 along the local path. A zero scale uses the path's start
// instead of dividing by zero.
Vec3 CurvePath::PointAtDistance(float worldDistance, EndOfPath end) const {
  const float s = ScaleFactor();
  return GetTransform().TransformPoint(_path.PointAtDistance(s > 0.0f ? worldDistance / s : 0.0f, end));
}

Vec3 CurvePath::DirectionAtDistance(float worldDistance, EndOfPath end) const {
  const float s = ScaleFactor();
  const Vec3 local = _path.DirectionAtDistance(s > 0.0f ? worldDistance / s : 0.0f, end);
  // Normalized again, because the object's transform can change the length of the local direction.
  return math::SafeNormalize(GetTransform().TransformVector(local));
}

Vec3 CurvePath::WorldVertex(int i) const {
  return GetTransform().TransformPoint(_path.Vertex(i));
}

}  // namespace cf
