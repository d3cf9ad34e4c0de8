/*
 * Holds one ComponentType record per C++ type for the life of the program, reachable by type and
 * by data name. RegisterType creates the record or returns the existing one; NameType then enters
 * it under a name, which FindTypeByName and AllNamedTypes depend on.
 */
#include <map>
#include <stdexcept>

#include "engine/scene/Component.h"
#include "engine/templates/Fields.h"

namespace cf {

// Defined here because deleting the FieldTable held by unique_ptr needs its complete type.
ComponentType::ComponentType() = default;
ComponentType::~ComponentType() = default;

namespace {
struct TypeRegistry {
  std::map<std::type_index, std::unique_ptr<ComponentType>> byType;
  // Borrows the records that byType owns.
  std::map<std::string, ComponentType*> byName;
};
TypeRegistry& Registry() {
  static TypeRegistry r;
  return r;
}
}  // namespace

namespace detail {
ComponentType& RegisterType(std::type_index type, const char* fallbackName, Component* (*create)(),
                            std::uint32_t callbacks) {
  auto& r = Registry();
  auto it = r.byType.find(type);
  if (it != r.byType.end()) return *it->second;
  auto t = std::make_unique<ComponentType>();
  t->name = fallbackName;
  t->type = type;
  t->create = create;
  t->callbacks = callbacks;
  t->fields = std::make_unique<FieldTable>();
  ComponentType& ref = *t;
  r.byType.emplace(type, std::move(t));
  return ref;
}

void NameType(ComponentType& type, const std::string& name) {
  auto& r = Registry();
  auto it = r.byName.find(name);
  // Repeating a name for the same type is accepted; a different type under it throws.
  if (it != r.byName.end() && it->second != &type)
    throw std::logic_error("Two component types registered as " + name);
  type.name = name;
  r.byName[name] = &type;
}
}  // namespace detail

const ComponentType* FindTypeByName(const std::string& name) {
  auto& r = Registry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> AllNamedTypes() {
  std::vector<const ComponentType*> out;
  for (auto& [name, t] : Registry().byName) out.push_back(t);
  return out;
}

}  // namespace cf
