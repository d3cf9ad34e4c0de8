#pragma once
// Points along a path at a distance: a polyline through its points, or a Catmull-Rom curve
// through them, open or closed. Curves are sampled (10 samples per segment unless set) and
// distances are measured along the samples, so a point at a distance moves at constant speed.
//
// Catmull-Rom curves are the uniform kind (tension 0.5). An open curve's ends get a mirrored
// neighbour (2 p0 - p1 before the start, likewise after the end), so it leaves and reaches its end
// points heading toward their neighbours.
#include <vector>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/templates/Fields.h"

namespace cf {

enum class PathType { Polyline = 0, CatmullRom = 1 };

// What a distance outside [0, length] means.
enum class EndOfPath {
  Loop = 0,     // wraps around (the path of a closed curve continues from its start)
  Reverse = 1,  // back and forth: past the end the point runs back
  Stop = 2,     // clamps to the ends
};

class Path {
 public:
  Path() = default;
  Path(std::vector<Vec3> points, PathType type, bool closed = false, int samplesPerSegment = 10);

  // Rebuilds the samples. Fewer than 2 points make an empty path (length 0, every point at the
  // single point, or at the origin when there is none).
  void Set(std::vector<Vec3> points, PathType type, bool closed = false, int samplesPerSegment = 10);

  const std::vector<Vec3>& Points() const { return _points; }
  PathType Type() const { return _type; }
  bool Closed() const { return _closed; }
  float Length() const { return _length; }

  // The sampled vertices (for a polyline, its points; a closed path repeats its first at the end).
  int VertexCount() const { return static_cast<int>(_samples.size()); }
  const Vec3& Vertex(int i) const { return _samples[static_cast<std::size_t>(i)]; }
  // Distance along the path of vertex i.
  float VertexDistance(int i) const { return _distances[static_cast<std::size_t>(i)]; }

  Vec3 PointAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const;
  // Unit direction of travel at that distance (zero for an empty path).
  Vec3 DirectionAtDistance(float distance, EndOfPath end = EndOfPath::Loop) const;
  // t in [0, 1] over the whole length.
  Vec3 PointAtFraction(float t, EndOfPath end = EndOfPath::Stop) const {
    return PointAtDistance(t * _length, end);
  }

  // Maps a distance to [0, length] by the end rule.
  float WrapDistance(float distance, EndOfPath end) const;

 private:
  std::size_t SegmentAt(float d) const;

  std::vector<Vec3> _points;
  PathType _type = PathType::Polyline;
  bool _closed = false;
  std::vector<Vec3> _samples;
  std::vector<float> _distances;
  float _length = 0.0f;
};

// Catmull-Rom point between p1 and p2 at t in [0, 1], with neighbours p0 and p3.
Vec3 CatmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);

// A path placed in a level: its points are local to the object, so moving or turning the object
// moves the path. Distances are in world units for objects scaled uniformly (the x scale is used). Designer
// fields: "points" (array of [x, y] or [x, y, z]), "type" ("Polyline" or "CatmullRom"), "closed",
// "samplesPerSegment".
class CurvePath : public Component {
 public:
  std::vector<Vec3> points;
  PathType type = PathType::Polyline;
  bool closed = false;
  int samplesPerSegment = 10;

  static void Describe(Fields<CurvePath>& f);
  void OnLoaded() override { Refresh(); }
  void Awake() override {
    if (_path.VertexCount() == 0 && !points.empty()) Refresh();
  }

  // The path in the object's local space (rebuilt after Refresh()).
  const Path& LocalPath() const { return _path; }
  void Refresh() { _path.Set(points, type, closed, samplesPerSegment); }

  float Length() const;  // in world units (the object's scale applies)
  Vec3 PointAtDistance(float worldDistance, EndOfPath end = EndOfPath::Loop) const;
  Vec3 DirectionAtDistance(float worldDistance, EndOfPath end = EndOfPath::Loop) const;
  int VertexCount() const { return _path.VertexCount(); }
  Vec3 WorldVertex(int i) const;

 private:
  float ScaleFactor() const;
  Path _path;
};

template <>
struct EnumNames<PathType> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names = {{"Polyline", 0}, {"CatmullRom", 1}};
    return names;
  }
};
template <>
struct EnumNames<EndOfPath> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names = {{"Loop", 0}, {"Reverse", 1}, {"Stop", 2}};
    return names;
  }
};

}  // namespace cf
