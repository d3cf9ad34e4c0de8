#pragma once
// Lines and trails: flat ribbons that face the camera, drawn through the dynamic batches (one
// draw call per material however many lines there are).
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

namespace cf {

struct CameraView;
struct DynamicBatch;

// A polyline with a width and a colour that run from its first point to its last.
class LineRenderer : public Renderer {
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;  // false: positions are local to the transform
  bool loop = false;          // joins the last point to the first
  float startWidth = 0.1f, endWidth = 0.1f;
  float widthMultiplier = 1.0f;
  Color startColor = Color::White(), endColor = Color::White();

  static void Describe(Fields<LineRenderer>& f);

  int PositionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int n) { positions.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }
  void SetPosition(int i, const Vec3& p);  // ignores an index out of range
  Vec3 GetPosition(int i) const;
  void SetPositions(const std::vector<Vec3>& p) { positions = p; }

  void Collect(FrameBuilder& builder) override;

 protected:
  const char* DefaultShader() const override { return "Sprite"; }
};

// A ribbon left behind a moving object. Points are dropped `time` seconds (scaled game time)
// after they were laid; while `emitting`, a new point is laid whenever the object has moved
// `minVertexDistance` since the last one. Width and colour run from the head (start) to the
// oldest point (end). A pause in emitting leaves a gap: the points laid after it start a new
// stretch of ribbon (a dotted trail flips `emitting` on a timer; a teleported object leaves no
// streak behind).
class TrailRenderer : public Renderer {
 public:
  float time = 5.0f;
  float startWidth = 1.0f, endWidth = 0.0f;
  float widthMultiplier = 1.0f;
  Color startColor = Color::White(), endColor = Color::White();
  float minVertexDistance = 0.1f;
  bool emitting = true;

  static void Describe(Fields<TrailRenderer>& f);

  // Removes every point laid so far.
  void Clear() {
    _count = 0;
    _hasLast = false;
    _paused = false;
  }
  int PositionCount() const { return static_cast<int>(_count); }
  Vec3 GetPosition(int i) const;  // 0 is the oldest
  // True when point i is the first laid after a pause in emitting (the gap lies before it).
  bool StartsStretch(int i) const;

  void LateUpdate() override;
  void OnEnable() override;
  void Collect(FrameBuilder& builder) override;

 protected:
  const char* DefaultShader() const override { return "Sprite"; }

 private:
  struct Point {
    Vec3 position;
    float time;
    bool startsStretch;
  };
  void Push(const Vec3& p, float t, bool startsStretch);
  std::vector<Point> _ring;
  std::size_t _head = 0, _count = 0;  // oldest point at _head
  Vec3 _last{0.0f};
  bool _hasLast = false;
  bool _paused = false;  // emitting was off since the last point laid
};

// Writes a camera-facing ribbon through `points` into `batch`. Widths and colours per point.
void BuildRibbon(DynamicBatch& batch, const CameraView& view, const Vec3* points, const float* widths,
                 const Color* colors, std::size_t count, bool loop);

}  // namespace cf
