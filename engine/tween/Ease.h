#pragma once
// The standard easing curves. Each maps a time fraction t in [0, 1] to a progress fraction that
// starts at 0 and ends at 1; back and elastic curves leave [0, 1] on the way.
//
// The default ease of every tween is Ease::OutQuad (kDefaultEase): it starts fast and settles, which
// suits most UI and object moves. Sequences default to Ease::Linear, so that their children play
// with their own curves at their own times unless a whole-sequence ease is asked for.
#include <string>

namespace cf {

enum class Ease {
  Linear = 0,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Back curves: how far they overshoot. Elastic curves: amplitude (>= 1) and period (fraction of
// the duration; 0 picks 0.3, or 0.45 for in-out).
inline constexpr float kDefaultBackOvershoot = 1.70158f;
inline constexpr float kDefaultElasticAmplitude = 1.0f;

// Progress at time fraction t (clamped to [0, 1]). `param` is the back overshoot or the elastic
// amplitude (a negative value picks the default); `period` is the elastic period.
float EaseValue(Ease ease, float t, float param = -1.0f, float period = 0.0f);

// "Linear", "InSine", ... "InOutBounce"; false for an unknown name.
bool EaseFromName(const std::string& name, Ease& out);
const char* EaseName(Ease ease);

}  // namespace cf
