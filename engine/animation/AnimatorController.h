#pragma once
// The state machine of an animator, shared by every animator that uses it. Read from
// "Animations/<name>.json":
//   {
//     "parameters": {"open": "trigger", "attract": "bool", "count": "int", "speed": "float"},
//     "defaultState": "Idle",
//     "states": [ {"name": "Idle", "clip": "Idle", "speed": 1}, {"name": "Open", "clip": "Open"} ],
//     "transitions": [
//       {"from": "Idle", "to": "Open", "conditions": [{"parameter": "open"}]},
//       {"from": "Any", "to": "Hide", "conditions": [{"parameter": "hide"}]},
//       {"from": "Open", "to": "Idle", "exitTime": 1.0},
//       {"from": "Idle", "to": "Busy", "conditions": [{"parameter": "count", "greater": 2},
//                                                     {"parameter": "attract", "is": false}]}
//     ],
//     "clips": {
//       "Open": {"length": 0.5, "loop": false,
//                "curves": [{"path": "Lid", "component": "Transform", "property": "localScale.y",
//                            "keys": [[0, 1], [0.5, 2]], "interpolation": "Linear"}],
//                "events": [{"time": 0.4, "function": "OnEvent0", "int": 0}]}
//     }
//   }
// A condition without a comparison holds while a trigger is set or a bool is true; "is" compares
// a bool; "greater", "less", "equals", "notEquals" compare an int or float. A transition fires when
// all its conditions hold and, with "exitTime", once the state's clip has played that fraction of
// its length (1.0: the end of the first play). Transitions from "Any" are checked first, then the
// state's own, in file order; the triggers of the transition that fires are used up. "toSelf" lets
// an "Any" transition restart the state it leads to (off by default). Transitions are immediate.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace cf {

struct AnimatorParameter {
  enum class Type { Trigger = 0, Bool = 1, Int = 2, Float = 3 };
  std::string name;
  int hash = 0;
  Type type = Type::Trigger;
};

struct AnimatorCondition {
  enum class Mode { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEquals = 5 };
  int parameter = 0;  // index into the parameters
  Mode mode = Mode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int from = -1;  // state index, or -1 for any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  bool toSelf = false;
};

struct AnimatorState {
  std::string name;
  int hash = 0;
  int clip = -1;  // index into the clips, or -1 for a state without motion
  float speed = 1.0f;
};

class AnimatorController {
 public:
  // Loads (and keeps) "Animations/<name>" or any resource path; null with a logged error that
  // names the file when it cannot be read or is not a valid controller.
  static std::shared_ptr<const AnimatorController> Load(const std::string& path);
  // Parses JSON text; `file` names it in messages. Null with `error` set on failure.
  static std::shared_ptr<const AnimatorController> Parse(const std::string& text, const std::string& file,
                                                         std::string* error);
  static void ClearCache();

  const std::string& File() const { return _file; }
  const std::vector<AnimatorParameter>& Parameters() const { return _parameters; }
  const std::vector<AnimatorState>& States() const { return _states; }
  const std::vector<AnimatorTransition>& Transitions() const { return _transitions; }
  const std::vector<AnimationClip>& Clips() const { return _clips; }
  int DefaultState() const { return _defaultState; }

  int FindParameter(int hash) const;
  int FindState(int hash) const;

 private:
  std::string _file;
  std::vector<AnimatorParameter> _parameters;
  std::vector<AnimatorState> _states;
  std::vector<AnimatorTransition> _transitions;
  std::vector<AnimationClip> _clips;
  int _defaultState = 0;
};

// The hash that parameter and state names are looked up by (stable across runs and platforms).
int AnimatorHash(const std::string& name);

}  // namespace cf
