#include "engine/animation/AnimatorController.h"

#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace cf {

using nlohmann::json;

int AnimatorHash(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

namespace {

std::map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
  return cache;
}

// Parse failures carry the place inside the file.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

float Number(const json& j, const std::string& where) {
  if (!j.is_number()) throw Bad(where + ": expected a number, found " + j.dump());
  return j.get<float>();
}

std::string Text(const json& j, const std::string& where) {
  if (!j.is_string()) throw Bad(where + ": expected a string, found " + j.dump());
  return j.get<std::string>();
}

void CheckKeys(const json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
  if (!obj.is_object()) throw Bad(where + ": expected an object");
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (it.key().rfind("//", 0) == 0) continue;
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) throw Bad(where + ": unknown key \"" + it.key() + "\"");
  }
}

AnimationClip ParseClip(const std::string& name, const json& j, const std::string& where) {
  CheckKeys(j, {"length", "loop", "curves", "events"}, where);
  AnimationClip clip;
  clip.name = name;
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) throw Bad(where + ".loop: expected true or false");
    clip.loop = j["loop"].get<bool>();
  }
  float end = 0.0f;
  if (j.contains("curves")) {
    const json& curves = j["curves"];
    if (!curves.is_array()) throw Bad(where + ".curves: expected an array");
    for (std::size_t i = 0; i < curves.size(); ++i) {
      const std::string w = where + ".curves[" + std::to_string(i) + "]";
      const json& c = curves[i];
      CheckKeys(c, {"path", "component", "property", "keys", "interpolation"}, w);
      ClipCurve cc;
      if (c.contains("path")) cc.path = Text(c["path"], w + ".path");
      if (c.contains("component")) cc.component = Text(c["component"], w + ".component");
      if (!c.contains("property")) throw Bad(w + ": missing \"property\"");
      cc.property = Text(c["property"], w + ".property");
      auto interp = AnimationCurve::Interpolation::Linear;
      if (c.contains("interpolation")) {
        const std::string s = Text(c["interpolation"], w + ".interpolation");
        if (s == "Linear")
          interp = AnimationCurve::Interpolation::Linear;
        else if (s == "Constant")
          interp = AnimationCurve::Interpolation::Constant;
        else if (s == "Smooth")
          interp = AnimationCurve::Interpolation::Smooth;
        else
          throw Bad(w + ".interpolation: \"" + s + "\" is not Linear, Constant or Smooth");
      }
      if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
        throw Bad(w + ".keys: expected a non-empty array of [time, value]");
      std::vector<Keyframe> keys;
      for (std::size_t k = 0; k < c["keys"].size(); ++k) {
        const json& key = c["keys"][k];
        const std::string wk = w + ".keys[" + std::to_string(k) + "]";
        if (!key.is_array() || key.size() != 2) throw Bad(wk + ": expected [time, value]");
        keys.push_back({Number(key[0], wk), Number(key[1], wk)});
        if (keys.back().time < 0.0f) throw Bad(wk + ": a key time cannot be negative");
      }
      cc.curve = AnimationCurve(std::move(keys), interp);
      end = std::max(end, cc.curve.EndTime());
      clip.curves.push_back(std::move(cc));
    }
  }
  if (j.contains("events")) {
    const json& events = j["events"];
    if (!events.is_array()) throw Bad(where + ".events: expected an array");
    for (std::size_t i = 0; i < events.size(); ++i) {
      const std::string w = where + ".events[" + std::to_string(i) + "]";
      const json& e = events[i];
      CheckKeys(e, {"time", "function", "int", "float", "string"}, w);
      AnimationEvent ev;
      if (!e.contains("time") || !e.contains("function")) throw Bad(w + ": needs \"time\" and \"function\"");
      ev.time = Number(e["time"], w + ".time");
      if (ev.time < 0.0f) throw Bad(w + ".time: cannot be negative");
      ev.function = Text(e["function"], w + ".function");
      if (e.contains("int")) {
        if (!e["int"].is_number_integer()) throw Bad(w + ".int: expected an integer");
        ev.intParameter = e["int"].get<int>();
      }
      if (e.contains("float")) ev.floatParameter = Number(e["float"], w + ".float");
      if (e.contains("string")) ev.stringParameter = Text(e["string"], w + ".string");
      end = std::max(end, ev.time);
      clip.events.push_back(std::move(ev));
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  clip.length = end;
  if (j.contains("length")) {
    clip.length = Number(j["length"], where + ".length");
    if (clip.length < end) throw Bad(where + ".length: shorter than its last key or event");
  }
  if (clip.loop && clip.length <= 0.0f) throw Bad(where + ": a looping clip needs a length above 0");
  return clip;
}

}  // namespace

int AnimatorController::FindParameter(int hash) const {
  for (std::size_t i = 0; i < _parameters.size(); ++i)
    if (_parameters[i].hash == hash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int hash) const {
  for (std::size_t i = 0; i < _states.size(); ++i)
    if (_states[i].hash == hash) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& text,
                                                                    const std::string& file,
                                                                    std::string* error) {
  auto c = std::make_shared<AnimatorController>();
  c->_file = file;
  try {
    json root = json::parse(text);
    CheckKeys(root, {"parameters", "defaultState", "states", "transitions", "clips"}, "root");

    std::map<std::string, int> clipIndex;
    if (root.contains("clips")) {
      if (!root["clips"].is_object()) throw Bad("clips: expected an object of named clips");
      for (auto it = root["clips"].begin(); it != root["clips"].end(); ++it) {
        clipIndex[it.key()] = static_cast<int>(c->_clips.size());
        c->_clips.push_back(ParseClip(it.key(), it.value(), "clips." + it.key()));
      }
    }

    if (root.contains("parameters")) {
      if (!root["parameters"].is_object()) throw Bad("parameters: expected an object of name: type");
      for (auto it = root["parameters"].begin(); it != root["parameters"].end(); ++it) {
        AnimatorParameter p;
        p.name = it.key();
        p.hash = AnimatorHash(p.name);
        const std::string t = Text(it.value(), "parameters." + p.name);
        if (t == "trigger")
          p.type = AnimatorParameter::Type::Trigger;
        else if (t == "bool")
          p.type = AnimatorParameter::Type::Bool;
        else if (t == "int")
          p.type = AnimatorParameter::Type::Int;
        else if (t == "float")
          p.type = AnimatorParameter::Type::Float;
        else
          throw Bad("parameters." + p.name + ": \"" + t + "\" is not trigger, bool, int or float");
        c->_parameters.push_back(std::move(p));
      }
    }

    if (!root.contains("states") || !root["states"].is_array() || root["states"].empty())
      throw Bad("states: expected a non-empty array");
    for (std::size_t i = 0; i < root["states"].size(); ++i) {
      const json& s = root["states"][i];
      const std::string w = "states[" + std::to_string(i) + "]";
      CheckKeys(s, {"name", "clip", "speed"}, w);
      AnimatorState st;
      if (!s.contains("name")) throw Bad(w + ": missing \"name\"");
      st.name = Text(s["name"], w + ".name");
      if (st.name == "Any") throw Bad(w + ": \"Any\" names every state and cannot be a state");
      st.hash = AnimatorHash(st.name);
      if (c->FindState(st.hash) >= 0) throw Bad(w + ": a second state named \"" + st.name + "\"");
      if (s.contains("clip")) {
        const json& clip = s["clip"];
        if (clip.is_string()) {
          auto found = clipIndex.find(clip.get<std::string>());
          if (found == clipIndex.end())
            throw Bad(w + ".clip: no clip named \"" + clip.get<std::string>() + "\"");
          st.clip = found->second;
        } else {
          st.clip = static_cast<int>(c->_clips.size());
          c->_clips.push_back(ParseClip(st.name, clip, w + ".clip"));
        }
      }
      if (s.contains("speed")) st.speed = Number(s["speed"], w + ".speed");
      c->_states.push_back(std::move(st));
    }
    if (root.contains("defaultState")) {
      const std::string d = Text(root["defaultState"], "defaultState");
      c->_defaultState = c->FindState(AnimatorHash(d));
      if (c->_defaultState < 0) throw Bad("defaultState: no state named \"" + d + "\"");
    }

    if (root.contains("transitions")) {
      if (!root["transitions"].is_array()) throw Bad("transitions: expected an array");
      for (std::size_t i = 0; i < root["transitions"].size(); ++i) {
        const json& t = root["transitions"][i];
        const std::string w = "transitions[" + std::to_string(i) + "]";
        CheckKeys(t, {"from", "to", "conditions", "exitTime", "toSelf"}, w);
        AnimatorTransition tr;
        if (!t.contains("from") || !t.contains("to")) throw Bad(w + ": needs \"from\" and \"to\"");
        const std::string from = Text(t["from"], w + ".from");
        const std::string to = Text(t["to"], w + ".to");
        tr.from = from == "Any" ? -1 : c->FindState(AnimatorHash(from));
        if (from != "Any" && tr.from < 0) throw Bad(w + ".from: no state named \"" + from + "\"");
        tr.to = c->FindState(AnimatorHash(to));
        if (tr.to < 0) throw Bad(w + ".to: no state named \"" + to + "\"");
        if (t.contains("exitTime")) {
          tr.hasExitTime = true;
          tr.exitTime = Number(t["exitTime"], w + ".exitTime");
          if (tr.exitTime < 0.0f) throw Bad(w + ".exitTime: cannot be negative");
        }
        if (t.contains("toSelf")) tr.toSelf = t["toSelf"].is_boolean() && t["toSelf"].get<bool>();
        if (t.contains("conditions")) {
          if (!t["conditions"].is_array()) throw Bad(w + ".conditions: expected an array");
          for (std::size_t k = 0; k < t["conditions"].size(); ++k) {
            const json& cj = t["conditions"][k];
            const std::string wc = w + ".conditions[" + std::to_string(k) + "]";
            CheckKeys(cj, {"parameter", "is", "greater", "less", "equals", "notEquals"}, wc);
            if (!cj.contains("parameter")) throw Bad(wc + ": missing \"parameter\"");
            const std::string pname = Text(cj["parameter"], wc + ".parameter");
            AnimatorCondition cond;
            cond.parameter = c->FindParameter(AnimatorHash(pname));
            if (cond.parameter < 0) throw Bad(wc + ": no parameter named \"" + pname + "\"");
            const auto type = c->_parameters[static_cast<std::size_t>(cond.parameter)].type;
            const bool numeric =
                type == AnimatorParameter::Type::Int || type == AnimatorParameter::Type::Float;
            int comparisons = 0;
            if (cj.contains("is")) {
              if (type != AnimatorParameter::Type::Bool)
                throw Bad(wc + ".is: \"" + pname + "\" is not a bool");
              if (!cj["is"].is_boolean()) throw Bad(wc + ".is: expected true or false");
              cond.mode = cj["is"].get<bool>() ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
              ++comparisons;
            }
            const std::pair<const char*, AnimatorCondition::Mode> modes[] = {
                {"greater", AnimatorCondition::Mode::Greater},
                {"less", AnimatorCondition::Mode::Less},
                {"equals", AnimatorCondition::Mode::Equals},
                {"notEquals", AnimatorCondition::Mode::NotEquals}};
            for (const auto& m : modes)
              if (cj.contains(m.first)) {
                if (!numeric) throw Bad(wc + "." + m.first + ": \"" + pname + "\" is not an int or float");
                cond.mode = m.second;
                cond.threshold = Number(cj[m.first], wc + "." + m.first);
                ++comparisons;
              }
            if (comparisons > 1) throw Bad(wc + ": one comparison per condition");
            if (comparisons == 0 && numeric) throw Bad(wc + ": \"" + pname + "\" needs a comparison");
            tr.conditions.push_back(cond);
          }
        }
        if (!tr.hasExitTime && tr.conditions.empty())
          throw Bad(w + ": a transition needs conditions, an exit time or both");
        c->_transitions.push_back(std::move(tr));
      }
    }
  } catch (const json::exception& e) {
    if (error) *error = file + ": " + e.what();
    return nullptr;
  } catch (const Bad& e) {
    if (error) *error = file + ": " + e.what();
    return nullptr;
  }
  return c;
}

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

void AnimatorController::ClearCache() {
  Cache().clear();
}

}  // namespace cf
