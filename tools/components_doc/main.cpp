// Writes the field reference of every component type that a level, template or scene file may
// name (docs/components.md), from the same field tables that the loader reads them with.
//
//   components_doc                  print the reference
//   components_doc --write FILE     write it to FILE
//   components_doc --check FILE     exit 1 when FILE differs from it (a ctest check runs this)
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/EngineTypes.h"
#include "engine/scene/Component.h"
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"

namespace {

using namespace cf;

struct Module {
  const char* title;
  void (*registerTypes)();
};

// The modules in the order the game registers them; each section lists what its module adds.
const Module kModules[] = {
    {"Engine: scene", RegisterSceneTypes},
    {"Engine: physics", RegisterPhysicsTypes},
    {"Engine: rendering", RegisterRenderTypes},
    {"Engine: audio", RegisterAudioTypes},
    {"Engine: UI", RegisterUiTypes},
    {"Engine: animation", RegisterAnimationTypes},
    {"Game: core", RegisterCoreTypes},
    {"Game: balls", RegisterBallsTypes},
    {"Game: drawing", RegisterDrawingTypes},
    {"Game: lasso", RegisterLassoTypes},
    {"Game: mechanics", RegisterMechanicsTypes},
    {"Game: feedback", RegisterFeedbackTypes},
    {"Game: services", RegisterServicesTypes},
    {"Game: UI", RegisterGameUiTypes},
};

// A table cell: no line breaks, and the column separator escaped.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::string Code(const std::string& text) {
  return text.empty() ? std::string() : "`" + Cell(text) + "`";
}

void WriteType(std::ostringstream& out, const ComponentType& type) {
  out << "### `" << type.name << "`\n\n";
  const std::vector<FieldEntry>& entries = type.fields->entries;
  if (entries.empty()) {
    out << "No fields.\n\n";
    return;
  }
  // Defaults are the values of a newly made component (abstract types have none to show).
  struct Deleter {
    void operator()(Component* c) const { delete c; }
  };
  std::unique_ptr<Component, Deleter> instance(type.create ? type.create() : nullptr);
  out << "| field | type | default | limits |\n|---|---|---|---|\n";
  for (const FieldEntry& e : entries) {
    std::string value;
    if (e.required)
      value = "required";
    else if (instance && e.write) {
      nlohmann::json j;
      e.write(instance.get(), j);
      value = Code(j.dump());
    }
    out << "| `" << Cell(e.name) << "` | " << Cell(e.type ? e.type() : std::string()) << " | " << value
        << " | " << Cell(e.limits) << " |\n";
  }
  out << "\n";
}

std::string Reference() {
  std::ostringstream out;
  out << "# Components\n\n"
         "Every component type that a level, template or scene file may name, with its fields, the\n"
         "kind of value each takes, its default (the value a component has when the file leaves the\n"
         "field out) and the values it accepts. A key that is not listed is an error, as is a value of\n"
         "the wrong kind or out of its limits. Levels themselves are described in `levels.md`.\n\n"
         "This page is generated from the field tables the loader reads with; do not edit it by hand.\n"
         "After changing a component's fields, run `./run docs` (a ctest check fails while it is out\n"
         "of date).\n\n";
  std::set<std::string> seen;
  for (const Module& m : kModules) {
    m.registerTypes();
    std::vector<const ComponentType*> added;
    for (const ComponentType* t : AllNamedTypes())
      if (seen.insert(t->name).second) added.push_back(t);
    if (added.empty()) continue;
    out << "## " << m.title << "\n\n";
    for (const ComponentType* t : added) WriteType(out, *t);
  }
  // Anything registered outside the modules above (the settings the engine loads on start).
  RegisterGameTypes();
  std::vector<const ComponentType*> rest;
  for (const ComponentType* t : AllNamedTypes())
    if (seen.insert(t->name).second) rest.push_back(t);
  if (!rest.empty()) {
    out << "## Other\n\n";
    for (const ComponentType* t : rest) WriteType(out, *t);
  }
  std::string text = out.str();
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
  return text;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!(argc == 1 || (argc == 3 && (mode == "--write" || mode == "--check")))) {
    std::fprintf(stderr, "usage: components_doc [--write FILE | --check FILE]\n");
    return 2;
  }
  const std::string text = Reference();
  if (argc == 1) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  const std::string path = argv[2];
  if (mode == "--write") {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
      std::fprintf(stderr, "components_doc: cannot write %s\n", path.c_str());
      return 1;
    }
    return 0;
  }
  std::string current;
  if (!ReadFile(path, current)) {
    std::fprintf(stderr, "components_doc: cannot read %s; write it with: ./run docs\n", path.c_str());
    return 1;
  }
  if (current != text) {
    std::fprintf(stderr,
                 "components_doc: %s is out of date with the component field tables; "
                 "regenerate it with: ./run docs\n",
                 path.c_str());
    return 1;
  }
  return 0;
}
