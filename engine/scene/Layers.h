#pragma once
// The 32 named layers of scene objects (numbers 0-31). Names come from data; physics decides
// which layers collide.
#include <initializer_list>
#include <string>

namespace cf {

class Layers {
 public:
  static constexpr int kCount = 32;
  // -1 when no layer has that name.
  static int NameToLayer(const std::string& name);
  static const std::string& LayerToName(int layer);
  static void SetName(int layer, const std::string& name);
  static void ResetNames();  // back to the built-in defaults
  static unsigned Mask(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
  // Mask of several names; unknown names are skipped.
  static unsigned GetMask(std::initializer_list<const char*> names);
};

}  // namespace cf
