#pragma once
// Compile-time detection of the callbacks a component type overrides.
#include <type_traits>

namespace cf {

namespace detail {
template <class T>
constexpr std::uint32_t CallbackFlags() {
  std::uint32_t f = 0;
  if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) f |= kCallbackUpdate;
  if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) f |= kCallbackFixedUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) f |= kCallbackLateUpdate;
  if (!std::is_same_v<decltype(&T::OnCollisionEnter2D), void (Component::*)(const Collision2D&)>) f |= kCallbackCollision;
  if (!std::is_same_v<decltype(&T::OnCollisionStay2D), void (Component::*)(const Collision2D&)>)
    f |= kCallbackCollision | kCallbackCollisionStay;
  if (!std::is_same_v<decltype(&T::OnCollisionExit2D), void (Component::*)(const Collision2D&)>) f |= kCallbackCollision;
  if (!std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Component::*)(Collider2D*)>) f |= kCallbackTrigger;
  if (!std::is_same_v<decltype(&T::OnTriggerStay2D), void (Component::*)(Collider2D*)>)
    f |= kCallbackTrigger | kCallbackTriggerStay;
  if (!std::is_same_v<decltype(&T::OnTriggerExit2D), void (Component::*)(Collider2D*)>) f |= kCallbackTrigger;
  return f;
}

template <class T>
Component* Create() {
  if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) return nullptr;
  else return new T();
}
}  // namespace detail

template <class T>
const ComponentType& TypeOf() {
  static_assert(std::is_base_of_v<Component, T>, "TypeOf<T> needs a component type");
  static const ComponentType& type = detail::RegisterType(typeid(T), typeid(T).name(), &detail::Create<T>,
                                                          detail::CallbackFlags<T>());
  return type;
}

}  // namespace cf
