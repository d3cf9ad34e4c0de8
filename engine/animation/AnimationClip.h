#pragma once
// Animation clips: float curves that drive named properties of objects below the animator, and
// events that call named operations at set times.
#include <string>
#include <vector>

namespace cf {

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
};

class AnimationCurve {
 public:
  enum class Interpolation {
    Linear = 0,
    Constant = 1,  // holds each key's value until the next key
    Smooth = 2,    // cubic through the keys, flat at the first and last key
  };

  AnimationCurve() = default;
  // Keys are sorted by time here.
  AnimationCurve(std::vector<Keyframe> keys, Interpolation interpolation = Interpolation::Linear);

  // Before the first key: its value; after the last: the last value. No allocation.
  float Evaluate(float time) const;
  const std::vector<Keyframe>& Keys() const { return _keys; }
  float EndTime() const { return _keys.empty() ? 0.0f : _keys.back().time; }

 private:
  float Slope(std::size_t i) const;
  std::vector<Keyframe> _keys;
  Interpolation _interpolation = Interpolation::Linear;
};

// A curve bound to "<path>" (an object below the animator's, "" for its own), a component type
// name ("Transform" and "GameObject" for the object itself) and a property name of that type.
struct ClipCurve {
  std::string path;
  std::string component = "Transform";
  std::string property;
  AnimationCurve curve;
};

// Calls the operation `function` on the components of the animator's object that offer it.
struct AnimationEvent {
  float time = 0.0f;
  std::string function;
  int intParameter = 0;
  float floatParameter = 0.0f;
  std::string stringParameter;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // seconds; at least the last key or event time
  bool loop = false;
  std::vector<ClipCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time
};

}  // namespace cf
