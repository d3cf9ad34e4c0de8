/*
 * Turns pointer and text input into control state and raises events once that state is stored. The
 * pointer handlers of Selectable keep two flags, held and over, and IsPressed and CurrentTint work
 * out the look from them on demand, so a state change needs no repaint call. Toggle, Slider and
 * InputField share one pattern for their values: store the new value, update the linked graphics,
 * then raise onValueChanged; the WithoutNotify variants leave out the event. Loading writes slider
 * values and field texts straight into private members, so OnLoaded has to run afterwards to bring
 * the graphics in line.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiEnumNames.h"

namespace cf {

// ---- selectable ----

void Selectable::Describe(Fields<Selectable>& f) {
  f.Field("interactable", &Selectable::interactable)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor);
}

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && ui::GroupsInteractable(GetObject());
}

bool Selectable::IsPressed() const {
  // The flags can outlast a change of `interactable` or of a canvas group in mid-press, so this is
  // checked again on every call.
  return _held && _pressedOver && IsInteractable();
}

Color Selectable::CurrentTint() const {
  if (!IsInteractable()) return disabledColor;
  return IsPressed() ? pressedColor : normalColor;
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  _held = true;
  _pressedOver = true;
}

// Unlike OnPointerDown this does not ask whether the control is interactable: one switched off
// while held must still let go, or it would look pressed when switched on again.
void Selectable::OnPointerUp(const PointerEventData&) {
  _held = false;
  _pressedOver = false;
}

void Selectable::OnPointerMove(const PointerEventData& e) {
  // _held stays as it is, so sliding off the control drops the pressed look and sliding back
  // restores it without a new press.
  _pressedOver = e.overPressed;
}

// ---- button ----

void Button::Describe(Fields<Button>& f) {
  f.Inherit<Selectable>();
}

void Button::OnPointerClick(const PointerEventData&) {
  Click();
}

void Button::Click() {
  if (!IsInteractable()) return;
  onClick.Raise();
}

// ---- toggle ----

void Toggle::Describe(Fields<Toggle>& f) {
  f.Inherit<Selectable>().Field("isOn", &Toggle::isOn).Field("graphic", &Toggle::graphic);
}

void Toggle::SetIsOn(bool on) {
  // Setting the current value raises nothing, which also stops a handler that sets the same value
  // again from looping.
  if (on == isOn) return;
  isOn = on;
  Refresh();
  onValueChanged.Raise(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  // No early return here: the graphic is brought in line even when the value stays the same.
  isOn = on;
  Refresh();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::Refresh() {
  if (Graphic* g = graphic.Get()) g->GetObject()->SetActive(isOn);
}

// ---- slider ----

void Slider::Describe(Fields<Slider>& f) {
  f.Inherit<Selectable>()
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("direction", &Slider::direction)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Custom(
          "value",
          [](Slider& s, const nlohmann::json& j, FieldContext& ctx) {
            // Stored as read, without clamping or an event; OnLoaded clamps it against the loaded
            // range.
            return FieldCodec<float>::Read(j, s._value, ctx);
          },
          &FieldCodec<float>::Type);
}

void Slider::OnLoaded() {
  _value = Clamp(_value);
  UpdateVisuals();
}

// Accepts a range whose ends are swapped by sorting them first. NaN and both infinities become the
// low end, so _value never takes them from a caller while the range is finite.
float Slider::Clamp(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = math::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

// Also works for a swapped range, since both signs cancel: with min 10, max 0 and value 7.5 it
// gives -2.5 / -10 = 0.25. An empty range gives 0 instead of dividing by zero.
float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  return math::Clamp01((_value - minValue) / (maxValue - minValue));
}

// The comparison uses the clamped value, so a request that ends on the old value is silent: with
// whole numbers from 0 to 10 and a value of 3, setting 3.4 rounds back to 3 and raises nothing.
void Slider::Set(float v, bool notify) {
  const float c = Clamp(v);
  const bool changed = c != _value;
  _value = c;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Raise(_value);
}

void Slider::SetValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

// Moves the fill and the handle through their anchors, on the slider's axis only; the other axis
// keeps its anchors. At t = 0.25 a RightToLeft slider gets a fill from 0.75 to 1 and a handle at
// 0.75.
void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int a = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.Get()) {
    Vec2 mn = fill->anchorMin, mx = fill->anchorMax;
    mn[a] = reverse ? 1.0f - t : 0.0f;
    mx[a] = reverse ? 1.0f : t;
    fill->anchorMin = mn;
    fill->anchorMax = mx;
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vec2 mn = handle->anchorMin, mx = handle->anchorMax;
    mn[a] = mx[a] = reverse ? 1.0f - t : t;
    handle->anchorMin = mn;
    handle->anchorMax = mx;
  }
}

// Converts a screen position to a fraction of the slider's own rectangle. With r.x = -100, a width
// of 200 and local.x = -50, t is 0.25, or 0.75 when reversed, which a range of 0 to 10 turns into
// 7.5. A position that cannot be converted or a rectangle without length leaves the value alone.
void Slider::FromPointer(Vec2 screen) {
  auto* rt = GetComponent<RectTransform>();
  Vec2 local;
  if (!rt || !rt->ScreenToLocal(screen, local)) return;
  const UiRect r = rt->LocalRect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const float span = vertical ? r.height : r.width;
  if (span <= 0.0f) return;
  float t = vertical ? (local.y - r.y) / span : (local.x - r.x) / span;
  t = math::Clamp01(t);
  if (reverse) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // The base call comes first because it sets _held, without which OnDrag ignores the pointer.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) FromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  // Only _held counts, not _pressedOver, so a drag goes on after the pointer has left the control.
  if (IsInteractable() && _held) FromPointer(e.position);
}

// ---- input field ----

void InputField::Describe(Fields<InputField>& f) {
  f.Inherit<Selectable>()
      .Field("contentType", &InputField::contentType)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Custom(
          "text",
          [](InputField& i, const nlohmann::json& j, FieldContext& ctx) {
            return FieldCodec<std::string>::Read(j, i._text, ctx);
          },
          &FieldCodec<std::string>::Type);
}

// Appends the accepted characters of `typed` to `current`, judging each against what has been
// accepted so far. As an IntegerNumber, "-1a2-" typed into an empty field gives "-12"; as a
// DecimalNumber, ".2" typed after "1.5" gives "1.52".
std::string InputField::Filter(const std::string& current, const std::string& typed) const {
  std::string out = current;
  for (char ch : typed) {
    if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit) break;
    const bool digit = ch >= '0' && ch <= '9';
    switch (contentType) {
      case ContentType::Standard:
        if (ch == '\n' || ch == '\r') continue;
        out += ch;
        break;
      case ContentType::IntegerNumber:
        if (digit || (ch == '-' && out.empty())) out += ch;
        break;
      case ContentType::DecimalNumber:
        if (digit || (ch == '-' && out.empty()) || (ch == '.' && out.find('.') == std::string::npos))
          out += ch;
        break;
    }
  }
  return out;
}

void InputField::SetText(const std::string& t) {
  // Filtering starts from an empty string because the text is replaced; Insert starts from the
  // current text, so a minus sign typed after "12" is refused.
  const std::string filtered = Filter("", t);
  if (filtered == _text) return;
  _text = filtered;
  Refresh();
  onValueChanged.Raise(_text);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  _text = Filter("", t);
  Refresh();
}

void InputField::Insert(const std::string& typed) {
  if (!_focused || !IsInteractable()) return;
  const std::string next = Filter(_text, typed);
  if (next == _text) return;
  _text = next;
  Refresh();
  onValueChanged.Raise(_text);
}

void InputField::Backspace() {
  if (!_focused || _text.empty()) return;
  // Remove a whole UTF-8 sequence.
  std::size_t n = _text.size() - 1;
  while (n > 0 && (static_cast<unsigned char>(_text[n]) & 0xC0) == 0x80) --n;
  // For "a" followed by a two-byte character, n starts at 2, steps back to 1, and both bytes go at
  // once.
  _text.erase(n);
  Refresh();
  onValueChanged.Raise(_text);
}

void InputField::Focus() {
  if (!IsInteractable() || _focused) return;
  _focused = true;
  if (GetScene()) EventSystem::Of(*GetScene()).SetFocused(this);
}

void InputField::EndEdit() {
  if (!_focused) return;
  // Cleared before the calls below, so a nested EndEdit returns at once and onEndEdit is raised
  // once per edit.
  _focused = false;
  // Focus is given up only if this field still holds it; another field that has taken it meanwhile
  // keeps it.
  if (GetScene())
    if (auto* es = GetScene()->FindSystem<EventSystem>(); es && es->Focused() == this)
      es->SetFocused(nullptr);
  onEndEdit.Raise(_text);
}

void InputField::OnPointerClick(const PointerEventData&) {
  Focus();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  EndEdit();
}

void InputField::Refresh() {
  if (Text* t = textComponent.Get()) t->text = _text;
  if (Graphic* p = placeholder.Get()) p->GetObject()->SetActive(_text.empty());
}

}  // namespace cf
