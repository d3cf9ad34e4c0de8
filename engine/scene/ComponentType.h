#pragma once
// Run-time description of a component type: its name in data, how to create it, which per-frame
// and physics callbacks it overrides (only those are called), and its field table.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

namespace cf {

class Component;
class FieldTable;

enum ComponentCallback : std::uint32_t {
  kCallbackUpdate = 1u << 0,
  kCallbackFixedUpdate = 1u << 1,
  kCallbackLateUpdate = 1u << 2,
  kCallbackCollision = 1u << 3,
  kCallbackTrigger = 1u << 4,
  // Overrides of the stay callbacks alone: a stay is reported every step for every touching pair,
  // so it is only worth collecting for the types that want it.
  kCallbackCollisionStay = 1u << 5,
  kCallbackTriggerStay = 1u << 6,
};

struct ComponentType {
  std::string name;
  std::type_index type = typeid(void);
  Component* (*create)() = nullptr;  // null for abstract types
  std::uint32_t callbacks = 0;
  std::unique_ptr<FieldTable> fields;

  ComponentType();
  ~ComponentType();
};

namespace detail {
// Registers the type once; defined in ComponentRegistry.cpp.
ComponentType& RegisterType(std::type_index type, const char* fallbackName, Component* (*create)(),
                            std::uint32_t callbacks);
}  // namespace detail

// Looks a type up by its registered name; null when unknown.
const ComponentType* FindTypeByName(const std::string& name);

}  // namespace cf
