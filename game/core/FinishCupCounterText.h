#pragma once
// The floating "balls left" number shown by the cup and by connectors: a copy of a text template
// that pops out one unit above the template's place, rises, swells, fades and is destroyed.
#include "engine/templates/Template.h"

namespace cf {

class SceneObject;
class Transform;

class FinishCupCounterText {
 public:
  // Minimum time between two new counters of one owner, seconds.
  static constexpr float BlockSeconds = 0.1f;
  // Start delay of the animation, seconds; the whole animation lasts 0.9 s after it.
  static constexpr float StartDelay = 0.1f;

  // Instantiates `textTemplate` under `parent` (at the template's own local pose, raised by one
  // unit) showing `value`, and starts its animation; the copy destroys itself at the end. Null
  // (with a logged error) when the template cannot be loaded.
  static SceneObject* Spawn(const TemplateRef& textTemplate, Transform* parent, int value);
};

}  // namespace cf
