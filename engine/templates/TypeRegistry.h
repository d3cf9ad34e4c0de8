#pragma once
// Registration of component types under the names used in data.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/templates/Fields.h"

namespace cf {

namespace detail {
void NameType(ComponentType& type, const std::string& name);
}

// Registers T under `name` with the fields of T::Describe (if it has one). Call once at start-up
// (each layer has one function that registers all of its types).
template <class T>
ComponentType& RegisterComponent(const char* name) {
  ComponentType& t = const_cast<ComponentType&>(TypeOf<T>());
  detail::NameType(t, name);
  t.fields->entries.clear();
  if constexpr (requires(Fields<T> & f) { T::Describe(f); }) {
    Fields<T> f(*t.fields);
    T::Describe(f);
  }
  return t;
}

std::vector<const ComponentType*> AllNamedTypes();

}  // namespace cf
