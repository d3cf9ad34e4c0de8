#pragma once
// Controls: buttons, toggles, sliders and number input fields. A control is interactable when
// its own flag and every canvas group above it say so; a control that is not ignores the pointer.
// While the pointer is held on a control (and still over it) the control is pressed and tints
// its target graphic with `pressedColor`; a control that is not interactable shows
// `disabledColor`.
#include <string>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace cf {

template <class T>
class Fields;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerMoveHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the graphic on the same object when not set
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void Describe(Fields<Selectable>& f);

  bool IsInteractable() const;
  // Held down by the pointer, which is still over the control.
  bool IsPressed() const;
  // The tint the target graphic is drawn with (multiplies its colour).
  Color CurrentTint() const;
  Graphic* TargetGraphic() const;

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerMove(const PointerEventData& e) override;
  void OnDisable() override { _held = _pressedOver = false; }

 protected:
  bool _held = false;
  bool _pressedOver = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  static void Describe(Fields<Button>& f);
  void OnPointerClick(const PointerEventData& e) override;
  // A click from code: raises onClick when interactable.
  void Click();
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;  // shown while on
  Event<bool> onValueChanged;

  static void Describe(Fields<Toggle>& f);
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEventData& e) override;
  void OnEnable() override { Refresh(); }

 private:
  void Refresh();
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // placed at the value
  Event<float> onValueChanged;

  static void Describe(Fields<Slider>& f);
  float Value() const { return _value; }
  float NormalizedValue() const;
  // Clamped to the range (and rounded with whole numbers); raises onValueChanged on a change.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnLoaded() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void FromPointer(Vec2 screen);
  void UpdateVisuals();
  float _value = 0.0f;
};

// A one-line text field. With `contentType` IntegerNumber only digits and a leading minus sign
// get in. A click focuses it; typed text comes from the event system (SendText, SendKey); a
// click elsewhere, Enter or losing focus ends the edit and raises onEndEdit.
class InputField : public Selectable, public IPointerClickHandler {
 public:
  enum class ContentType { Standard = 0, IntegerNumber = 1, DecimalNumber = 2 };

  ContentType contentType = ContentType::IntegerNumber;
  int characterLimit = 0;  // 0: no limit
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while empty
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  static void Describe(Fields<InputField>& f);

  const std::string& GetText() const { return _text; }
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  bool IsFocused() const { return _focused; }
  void Focus();
  void EndEdit();

  // Typed input while focused.
  void Insert(const std::string& typed);
  void Backspace();

  void OnPointerClick(const PointerEventData& e) override;
  void OnLoaded() override { Refresh(); }
  void OnDisable() override;

 private:
  std::string Filter(const std::string& current, const std::string& typed) const;
  void Refresh();
  std::string _text;
  bool _focused = false;
};

}  // namespace cf
