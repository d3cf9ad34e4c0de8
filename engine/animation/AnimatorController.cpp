/*
 * Turns a JSON description into a read-only AnimatorController. ParseData fills the plain file
 * structs through their Describe tables, which check single values; Parse then builds clips,
 * parameters, states and transitions in that order, because later steps replace names with indices
 * into the lists built before them. A fault found there is thrown as Bad and leaves Parse as an
 * error text and a null result, so a half-built controller never gets out. Load adds the file
 * access, the logging and a cache by path.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/templates/DataFile.h"

namespace cf {

// The spellings a file may use, each with its enumerator's number; the two must change together.
// Being a specialization, it has to stand before the first code that instantiates it.
template <>
struct EnumNames<AnimatorParameter::Type> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"trigger", 0}, {"bool", 1}, {"int", 2}, {"float", 3}};
    return names;
  }
};
template <>
struct EnumNames<AnimationCurve::Interpolation> {
  static const std::vector<std::pair<std::string, int>>& List() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"Linear", 0}, {"Constant", 1}, {"Smooth", 2}};
    return names;
  }
};

using nlohmann::json;

// FNV-1a over the bytes of the name. unsigned char keeps bytes above 127 from being sign-extended,
// and the unsigned multiplication wraps by definition. The cast can give a negative int, so a hash
// must not be judged by its sign.
int AnimatorHash(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

namespace {

// Built on first use, so its setup does not depend on the order of static objects. A null entry
// marks a path that failed to load.
std::map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
  return cache;
}

// The file as written; names are turned into indices once it has been read whole.
struct CurveFile {
  std::string path;
  // Taken from the runtime struct so the two defaults cannot drift apart; loop, speed and toSelf
  // below do the same.
  std::string component = ClipCurve{}.component;
  std::string property;
  std::vector<Vec2> keys;  // [time, value]
  AnimationCurve::Interpolation interpolation = AnimationCurve::Interpolation::Linear;

  static void Describe(Fields<CurveFile>& f) {
    f.Field("path", &CurveFile::path)
        .Field("component", &CurveFile::component)
        .Field("property", &CurveFile::property)
        .Required()
        .Field("keys", &CurveFile::keys)
        .Required()
        .Check<std::vector<Vec2>>(
            [](const std::vector<Vec2>& keys) {
              // An empty string means the keys pass. Their order is not checked, because
              // AnimationCurve sorts them.
              if (keys.empty()) return std::string("expected at least one [time, value]");
              for (std::size_t k = 0; k < keys.size(); ++k)
                if (keys[k].x < 0.0f) return "key " + std::to_string(k) + ": a key time cannot be negative";
              return std::string();
            },
            "at least one key, times from 0")
        .Field("interpolation", &CurveFile::interpolation);
  }
};

// Adds no fields of its own, so BuildClip can copy it into a list of AnimationEvent without losing
// anything.
struct EventFile : AnimationEvent {
  static void Describe(Fields<EventFile>& f) {
    f.Field("time", &AnimationEvent::time)
        .Required()
        .AtLeast(0.0f)
        .Field("function", &AnimationEvent::function)
        .Required()
        .Field("int", &AnimationEvent::intParameter)
        .Field("float", &AnimationEvent::floatParameter)
        .Field("string", &AnimationEvent::stringParameter);
  }
};

struct ClipFile {
  std::optional<float> length;  // at least the last key or event; that by default
  bool loop = AnimationClip{}.loop;
  std::vector<CurveFile> curves;
  std::vector<EventFile> events;

  static void Describe(Fields<ClipFile>& f) {
    f.Field("length", &ClipFile::length)
        .Field("loop", &ClipFile::loop)
        .Field("curves", &ClipFile::curves)
        .Field("events", &ClipFile::events);
  }
};

struct StateFile {
  std::string name;
  std::optional<std::string> clipName;  // "clip": the name of a clip of "clips"...
  std::optional<ClipFile> clip;         // ...or the clip itself
  float speed = AnimatorState{}.speed;

  static void Describe(Fields<StateFile>& f) {
    f.Field("name", &StateFile::name)
        .Required()
        .Custom("clip",
                [](StateFile& s, const json& j, FieldContext& ctx) {
                  // Fills either clipName or clip, never both; Parse tests them in turn. With the
                  // key absent both stay empty and Parse assigns no clip.
                  if (j.is_string()) {
                    s.clipName = j.get<std::string>();
                    return true;
                  }
                  ClipFile clip;
                  if (!FieldCodec<ClipFile>::Read(j, clip, ctx)) return false;
                  s.clip = std::move(clip);
                  return true;
                })
        .Field("speed", &StateFile::speed);
  }
};

// Optionals separate an absent comparison from one against false or 0, which are valid values.
struct ConditionFile {
  std::string parameter;
  std::optional<bool> is;
  std::optional<float> greater, less, equals, notEquals;

  static void Describe(Fields<ConditionFile>& f) {
    f.Field("parameter", &ConditionFile::parameter)
        .Required()
        .Field("is", &ConditionFile::is)
        .Field("greater", &ConditionFile::greater)
        .Field("less", &ConditionFile::less)
        .Field("equals", &ConditionFile::equals)
        .Field("notEquals", &ConditionFile::notEquals);
  }
};

struct TransitionFile {
  std::string from, to;
  std::vector<ConditionFile> conditions;
  std::optional<float> exitTime;
  bool toSelf = AnimatorTransition{}.toSelf;

  static void Describe(Fields<TransitionFile>& f) {
    f.Field("from", &TransitionFile::from)
        .Required()
        .Field("to", &TransitionFile::to)
        .Required()
        .Field("conditions", &TransitionFile::conditions)
        .Field("exitTime", &TransitionFile::exitTime)
        .Check<std::optional<float>>(
            [](const std::optional<float>& t) {
              // There is no upper limit: on a looping clip an exit time of 2.5 means halfway
              // through the third loop.
              return t && *t < 0.0f ? std::string("cannot be negative") : std::string();
            },
            "at least 0")
        .Field("toSelf", &TransitionFile::toSelf);
  }
};

struct ControllerFile {
  // A sorted map, so parameter indices follow name order rather than file order.
  std::map<std::string, AnimatorParameter::Type> parameters;
  std::optional<std::string> defaultState;  // the first state by default
  std::vector<StateFile> states;
  std::vector<TransitionFile> transitions;
  std::map<std::string, ClipFile> clips;

  static void Describe(Fields<ControllerFile>& f) {
    f.Field("parameters", &ControllerFile::parameters)
        .Field("defaultState", &ControllerFile::defaultState)
        .Field("states", &ControllerFile::states)
        .Required()
        .NotEmpty<std::vector<StateFile>>()
        .Field("transitions", &ControllerFile::transitions)
        .Field("clips", &ControllerFile::clips);
  }
};

// A fault found once the file has been read: its place and what is wrong.
struct Bad {
  std::string place;
  std::string what;
};

// Builds a runtime clip and throws Bad on a wrong length, so it must run inside Parse's try block.
// place is the prefix for the error, such as "clips.open".
AnimationClip BuildClip(const std::string& name, const ClipFile& file, const std::string& place) {
  AnimationClip clip;
  clip.name = name;
  clip.loop = file.loop;
  float end = 0.0f;
  for (const CurveFile& c : file.curves) {
    std::vector<Keyframe> keys;
    keys.reserve(c.keys.size());
    for (const Vec2& k : c.keys) keys.push_back({k.x, k.y});
    ClipCurve cc;
    cc.path = c.path;
    cc.component = c.component;
    cc.property = c.property;
    cc.curve = AnimationCurve(std::move(keys), c.interpolation);
    end = std::max(end, cc.curve.EndTime());
    clip.curves.push_back(std::move(cc));
  }
  for (const EventFile& e : file.events) {
    end = std::max(end, e.time);
    clip.events.push_back(e);
  }
  // Events at the same time keep the file's order, and FireEvents calls them in list order.
  std::stable_sort(clip.events.begin(), clip.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  // Keys up to 1.5 and an event at 2 give a length of 2 by default. A written 3 is accepted and
  // leaves a second without keys; a written 1.8 is refused, since playback would end before the
  // event.
  clip.length = file.length.value_or(end);
  if (clip.length < end) throw Bad{place + ".length", "shorter than its last key or event"};
  // Wrapping needs a period above 0; FireEvents and ApplyCurves treat a looping clip without one
  // as not looping.
  if (clip.loop && clip.length <= 0.0f) throw Bad{place, "a looping clip needs a length above 0"};
  return clip;
}

}  // namespace

int AnimatorController::FindParameter(int hash) const {
  for (std::size_t i = 0; i < _parameters.size(); ++i)
    if (_parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

// A linear search that also works on a partly filled list: Parse uses it to find duplicates while
// adding states.
int AnimatorController::FindState(int hash) const {
  for (std::size_t i = 0; i < _states.size(); ++i)
    if (_states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& text,
                                                                    const std::string& file,
                                                                    std::string* error) {
  ControllerFile f;
  std::string readError;
  if (!ParseData(text, f, file, readError)) {
    if (error) *error = readError;
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->_file = file;
  try {
    // Holds only the clips of the "clips" section; a clip written inside a state is added to
    // _clips without an entry here and cannot be named by another state.
    std::map<std::string, int> clipIndex;
    for (const auto& [name, clip] : f.clips) {
      clipIndex[name] = static_cast<int>(c->_clips.size());
      c->_clips.push_back(BuildClip(name, clip, "clips." + name));
    }
    for (const auto& [name, type] : f.parameters) {
      AnimatorParameter p;
      p.name = name;
      p.hash = AnimatorHash(name);
      p.type = type;
      c->_parameters.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < f.states.size(); ++i) {
      const StateFile& s = f.states[i];
      const std::string w = "states[" + std::to_string(i) + "]";
      if (s.name == "Any") throw Bad{w, "\"Any\" names every state and cannot be a state"};
      AnimatorState st;
      st.name = s.name;
      st.hash = AnimatorHash(st.name);
      // Compared by hash because that is how states are looked up later; the second of two equal
      // ones could never be found.
      if (c->FindState(st.hash) >= 0) throw Bad{w, "a second state named \"" + st.name + "\""};
      if (s.clipName) {
        auto found = clipIndex.find(*s.clipName);
        if (found == clipIndex.end()) throw Bad{w + ".clip", "no clip named \"" + *s.clipName + "\""};
        st.clip = found->second;
      } else if (s.clip) {
        st.clip = static_cast<int>(c->_clips.size());
        c->_clips.push_back(BuildClip(st.name, *s.clip, w + ".clip"));
      }
      st.speed = s.speed;
      c->_states.push_back(std::move(st));
    }
    if (f.defaultState) {
      c->_defaultState = c->FindState(AnimatorHash(*f.defaultState));
      if (c->_defaultState < 0) throw Bad{"defaultState", "no state named \"" + *f.defaultState + "\""};
    }
    for (std::size_t i = 0; i < f.transitions.size(); ++i) {
      const TransitionFile& t = f.transitions[i];
      const std::string w = "transitions[" + std::to_string(i) + "]";
      AnimatorTransition tr;
      // -1 stands for any state but is also FindState's answer for an unknown name, hence the
      // second test on "Any".
      tr.from = t.from == "Any" ? -1 : c->FindState(AnimatorHash(t.from));
      if (t.from != "Any" && tr.from < 0) throw Bad{w + ".from", "no state named \"" + t.from + "\""};
      tr.to = c->FindState(AnimatorHash(t.to));
      if (tr.to < 0) throw Bad{w + ".to", "no state named \"" + t.to + "\""};
      tr.hasExitTime = t.exitTime.has_value();
      if (t.exitTime) tr.exitTime = *t.exitTime;
      tr.toSelf = t.toSelf;
      for (std::size_t k = 0; k < t.conditions.size(); ++k) {
        const ConditionFile& cf = t.conditions[k];
        const std::string wc = w + ".conditions[" + std::to_string(k) + "]";
        AnimatorCondition cond;
        cond.parameter = c->FindParameter(AnimatorHash(cf.parameter));
        if (cond.parameter < 0) throw Bad{wc, "no parameter named \"" + cf.parameter + "\""};
        const auto type = c->_parameters[static_cast<std::size_t>(cond.parameter)].type;
        const bool numeric = type == AnimatorParameter::Type::Int || type == AnimatorParameter::Type::Float;
        // Counts the comparisons given: at most one is allowed, and a number needs exactly one. A
        // bool or trigger with none keeps the default mode of AnimatorCondition.
        int comparisons = 0;
        if (cf.is) {
          if (type != AnimatorParameter::Type::Bool)
            throw Bad{wc + ".is", "\"" + cf.parameter + "\" is not a bool"};
          cond.mode = *cf.is ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
          ++comparisons;
        }
        const std::tuple<const char*, const std::optional<float>&, AnimatorCondition::Mode> modes[] = {
            {"greater", cf.greater, AnimatorCondition::Mode::Greater},
            {"less", cf.less, AnimatorCondition::Mode::Less},
            {"equals", cf.equals, AnimatorCondition::Mode::Equals},
            {"notEquals", cf.notEquals, AnimatorCondition::Mode::NotEquals}};
        for (const auto& [key, value, mode] : modes)
          if (value) {
            if (!numeric) throw Bad{wc + "." + key, "\"" + cf.parameter + "\" is not an int or float"};
            cond.mode = mode;
            cond.threshold = *value;
            ++comparisons;
          }
        // "greater": 1 with "less": 5 counts 2 and is refused. Such a range is written as two
        // conditions on the same parameter, since Holds requires all of them.
        if (comparisons > 1) throw Bad{wc, "one comparison per condition"};
        if (comparisons == 0 && numeric) throw Bad{wc, "\"" + cf.parameter + "\" needs a comparison"};
        tr.conditions.push_back(cond);
      }
      // With neither, Holds would pass on the empty list and the transition would fire at once.
      if (!tr.hasExitTime && tr.conditions.empty())
        throw Bad{w, "a transition needs conditions, an exit time or both"};
      c->_transitions.push_back(std::move(tr));
    }
  } catch (const Bad& bad) {
    if (error) *error = DataError(file, bad.place, bad.what);
    return nullptr;
  }
  return c;
}

// Asks the cache first, so animators with the same path share one controller. A cached null is
// returned without another read or log entry.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& path) {
  auto& cache = Cache();
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  std::string text, error;
  std::shared_ptr<const AnimatorController> c;
  if (!Resources::ReadText(path, ".json", text, error)) {
    Log::Error("Animator controller \"" + path + "\" cannot be read: " + error);
  } else {
    c = Parse(text, Resources::FilePath(path, ".json"), &error);
    if (!c) Log::Error("Animator controller \"" + path + "\" is not valid: " + error);
  }
  cache[path] = c;  // a bad file is reported once
  return c;
}

// Animators already running keep their controller through their own shared_ptr; the next Load
// reads the file again, also for paths that failed before.
void AnimatorController::ClearCache() {
  Cache().clear();
}

}  // namespace cf
