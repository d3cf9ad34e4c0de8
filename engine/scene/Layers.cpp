/*
 * Maps layer numbers to names and back through one shared table, filled with defaults on first
 * use. Lookups and masks read the current table, so results change after SetName or ResetNames.
 */
#include "engine/scene/Layers.h"

#include <array>
#include <initializer_list>

namespace cf {
namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(const std::string& name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  auto& n = Names();
  for (int i = 0; i < kCount; ++i)
    if (n[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string empty;
  if (layer < 0 || layer >= kCount) return empty;
  return Names()[static_cast<std::size_t>(layer)];
}

void Layers::SetName(int layer, const std::string& name) {
  if (layer < 0 || layer >= kCount) return;
  Names()[static_cast<std::size_t>(layer)] = name;
}

void Layers::ResetNames() {
  auto& n = Names();
  for (auto& s : n) s.clear();
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
}

unsigned Layers::GetMask(std::initializer_list<const char*> names) {
  unsigned m = 0;
  // An unknown name gives -1, which Mask turns into 0. With the defaults, Water and UI give 16 |
  // 32 = 48.
  for (const char* s : names) m |= Mask(NameToLayer(s));
  return m;
}

}  // namespace cf
