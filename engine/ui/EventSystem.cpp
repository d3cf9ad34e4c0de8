/*
 * Routes pointer and keyboard events to UI components, tappable world objects or the world input
 * surface. Down picks the owner of a gesture and records it in _gesture; Move and Up follow that
 * choice wherever the pointer goes. Handlers receive one shared _data record, updated before they
 * are called. Hit tests refresh the canvas layouts and then ask the canvases from the topmost
 * down. Objects remembered between events are held as Ref and fetched again at each event, since
 * they may be destroyed in the meantime.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/WorldTap.h"

namespace cf {

namespace {

// The nearest object at or above `from` with an enabled component of interface I.
template <class I>
SceneObject* FindHandler(SceneObject* from, I** handler = nullptr) {
  // A null `from` skips the loop and yields null. `handler` is written only on success, so callers
  // must initialise it.
  for (Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent()) {
    SceneObject* o = t->GetObject();
    for (const auto& c : o->Components()) {
      if (c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
      if (I* i = dynamic_cast<I*>(c.get())) {
        if (handler) *handler = i;
        return o;
      }
    }
  }
  return nullptr;
}

// Calls `fn` on every enabled component of `obj` that implements I.
template <class I, class Fn>
void Send(SceneObject* obj, Fn fn) {
  if (!obj || obj->IsDestroying()) return;
  const auto& comps = obj->Components();
  // Uses an index and reads the size again each time, because a handler may add or remove
  // components of this very object while the loop runs.
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c || c->IsDestroying() || !c->IsActiveAndEnabled()) continue;
    if (I* h = dynamic_cast<I*>(c)) fn(*h);
  }
}

}  // namespace

EventSystem::EventSystem(Scene& scene) : _scene(scene) {
  Runtime* rt = Runtime::Current();
  // Checked only here, at construction: a system built for a scene that is not active then gets
  // events only through direct calls to Process.
  if (rt && rt->ActiveScene() == &scene) {
    // The input may be made (or replaced) after this scene: look again every frame.
    _hook = rt->FrameStart.Subscribe([this] { FollowInput(); });
    FollowInput();
  }
}

EventSystem::~EventSystem() = default;

void EventSystem::FollowInput() {
  PointerInput* now = PointerInput::Current();
  if (now == _input) return;
  _input = now;
  if (!_input) return;
  _inputSub = _input->EventRaised.Subscribe([this](const PointerEvent& e) { Process(e); });
  _keyboardSub = _input->KeyboardRaised.Subscribe([this](const KeyboardEvent& k) { Process(k); });
}

void EventSystem::Process(const KeyboardEvent& k) {
  switch (k.kind) {
    case KeyboardEvent::Kind::Text:
      SendText(k.text);
      break;
    case KeyboardEvent::Kind::Backspace:
      SendKey(Key::Backspace);
      break;
    case KeyboardEvent::Kind::Enter:
      SendKey(Key::Enter);
      break;
    case KeyboardEvent::Kind::Escape:
      SendKey(Key::Escape);
      break;
  }
}

void EventSystem::AddCanvas(Canvas* c) {
  if (std::find(_canvases.begin(), _canvases.end(), c) == _canvases.end()) _canvases.push_back(c);
  // Resetting the mark makes the next unforced UpdateLayouts run even if one already ran this
  // frame.
  _layoutFrame = -1;
}

void EventSystem::RemoveCanvas(Canvas* c) {
  _canvases.erase(std::remove(_canvases.begin(), _canvases.end(), c), _canvases.end());
  // _sorted still lists the canvas until the next UpdateLayouts, so refresh before using
  // TopmostFirst.
  _layoutFrame = -1;
}

void EventSystem::UpdateLayouts(bool force) {
  const std::int64_t frame = Time::FrameCount();
  if (!force && frame == _layoutFrame) return;
  _layoutFrame = frame;
  _sorted.clear();
  for (Canvas* c : _canvases)
    if (c->IsActiveAndEnabled() && c->IsRootCanvas()) _sorted.push_back(c);
  // Topmost first: higher sorting order, then the canvas enabled later.
  std::reverse(_sorted.begin(), _sorted.end());
  // The sort must be stable to keep the reversed order among equals. Canvases A(0), B(5), C(0),
  // added in that order, reverse to C, B, A and sort to B, C, A.
  std::stable_sort(_sorted.begin(), _sorted.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  for (Canvas* c : _sorted) c->UpdateLayout();
}

Graphic* EventSystem::Raycast(Vec2 screen) {
  // Forced, because an earlier handler in the same frame may have moved or hidden something.
  UpdateLayouts(true);
  for (Canvas* c : _sorted)
    if (Graphic* g = c->Raycast(screen)) return g;
  return nullptr;
}

bool EventSystem::IsPointerOverUi(Vec2 screen) {
  // During a gesture its owner decides, not the position: a world drag or tap crossing a button
  // still reports false.
  if (_gesture != Gesture::None) return _gesture == Gesture::Ui;
  return Raycast(screen) != nullptr;
}

InputField* EventSystem::Focused() const {
  Object* o = Resolve(_focused.Id());
  // The cast relies on SetFocused being the only writer of _focused, as it stores nothing but an
  // InputField.
  return o ? static_cast<InputField*>(o) : nullptr;
}

void EventSystem::SetFocused(InputField* field) {
  InputField* old = Focused();
  if (old == field) return;
  // Replaced before EndEdit runs, so code called from there already sees the new focus.
  _focused = field;
  if (old) old->EndEdit();
}

void EventSystem::SendText(const std::string& utf8) {
  if (InputField* f = Focused()) f->Insert(utf8);
}

void EventSystem::SendKey(Key key) {
  InputField* f = Focused();
  if (!f) return;
  switch (key) {
    case Key::Backspace:
      f->Backspace();
      break;
    case Key::Enter:
    case Key::Escape:
      SetFocused(nullptr);
      break;
  }
}

void EventSystem::Process(const PointerEvent& e) {
  switch (e.kind) {
    case PointerEvent::Kind::Down:
      Down(e.position);
      break;
    case PointerEvent::Kind::Drag:
      Move(e.position);
      break;
    case PointerEvent::Kind::Up:
      Up(e.position);
      break;
  }
}

bool EventSystem::OverPressed(Graphic* hit) const {
  SceneObject* pressed = _pressed.Get();
  if (!pressed || !hit) return false;
  return hit->GetObject() == pressed || hit->GetTransform().IsChildOf(&pressed->GetTransform());
}

void EventSystem::Down(Vec2 p) {
  if (_gesture != Gesture::None) Up(_data.position);  // a down without an up ends the open gesture
  // The reset must follow the Up above, which still needs the old gesture's data. It also makes
  // the new gesture eligible for a click again.
  _data = PointerEventData{};
  _data.position = p;
  _data.pressPosition = p;
  _dragStarted = false;
  Graphic* hit = Raycast(p);
  if (!hit) {
    SetFocused(nullptr);
    if (TryWorldTap(p)) return;
    _gesture = Gesture::World;
    _world.PointerDown.Raise(_data);
    return;
  }
  _gesture = Gesture::Ui;
  _data.hit = hit;
  SceneObject* target = hit->GetObject();
  // A down handler wins even when a click handler sits nearer the target; the click handler is
  // searched for only when no down handler exists.
  SceneObject* pressed = FindHandler<IPointerDownHandler>(target);
  if (!pressed) pressed = FindHandler<IPointerClickHandler>(target);
  _pressed = pressed;
  _dragHandler = FindHandler<IDragHandler>(target);
  _data.pressed = pressed;
  _data.overPressed = pressed != nullptr;
  // Clicking anything but the focused field ends its edit.
  if (InputField* f = Focused(); f && f->GetObject() != pressed) SetFocused(nullptr);
  // Sent ahead of OnPointerDown with a mutable _data, so what the drag handler changes there is
  // visible to the pressed object.
  if (SceneObject* d = _dragHandler.Get())
    Send<IInitializePotentialDragHandler>(
        d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(_data); });
  if (pressed) Send<IPointerDownHandler>(pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(_data); });
}

void EventSystem::Move(Vec2 p) {
  if (_gesture == Gesture::None) return;
  // Must be computed before the position is overwritten: moving from x 100 to 104 gives a delta of
  // 4.
  _data.delta = p - _data.position;
  _data.position = p;
  if (_gesture == Gesture::World) {
    // Once lost, eligibility does not return in this gesture, even if the pointer comes back. With
    // the default threshold, exactly 10 pixels still counts as a click.
    if (glm::length(p - _data.pressPosition) > dragThreshold) _data.eligibleForClick = false;
    _data.dragging = !_data.eligibleForClick;
    _world.Drag.Raise(_data);
    return;
  }
  if (_gesture == Gesture::WorldTap) {
    TapMove(p);
    return;
  }
  Graphic* hit = Raycast(p);
  _data.hit = hit;
  _data.overPressed = OverPressed(hit);
  if (SceneObject* pressed = _pressed.Get())
    Send<IPointerMoveHandler>(pressed, [&](IPointerMoveHandler& h) { h.OnPointerMove(_data); });
  SceneObject* drag = _dragHandler.Get();
  if (!drag) {
    // Only the flag is set; without a drag handler the press stays eligible, so a release over the
    // pressed object still clicks it.
    if (glm::length(p - _data.pressPosition) > dragThreshold) _data.dragging = true;
    return;
  }
  bool immediate = false;
  // Used as a probe: the lambda calls nothing and only records that an enabled component has this
  // interface.
  Send<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler&) { immediate = true; });
  if (!_dragStarted && (immediate || glm::length(p - _data.pressPosition) > dragThreshold)) {
    _dragStarted = true;
    _data.dragging = true;
    SceneObject* pressed = _pressed.Get();
    // An object that is both pressed and the drag handler keeps its press, so it still gets
    // OnPointerUp and can be clicked after the drag.
    if (pressed && pressed != drag) {
      // The drag handler takes the gesture over from the pressed object.
      Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
      // Without this reset, Up would send the object a second OnPointerUp.
      _pressed.Reset();
      _data.pressed = nullptr;
      _data.eligibleForClick = false;
    }
    Send<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(_data); });
  }
  // The move that begins a drag also sends the first OnDrag. The handler is fetched again because
  // OnBeginDrag may have destroyed it; Send accepts null.
  if (_dragStarted) Send<IDragHandler>(_dragHandler.Get(), [&](IDragHandler& h) { h.OnDrag(_data); });
}

void EventSystem::Up(Vec2 p) {
  if (_gesture == Gesture::None) return;
  _data.delta = p - _data.position;
  _data.position = p;
  const Gesture g = _gesture;
  // Closed before any handler runs, so handlers that ask already see no active gesture.
  _gesture = Gesture::None;
  if (g == Gesture::WorldTap) {
    TapUp(p);
    return;
  }
  if (g == Gesture::World) {
    // Checked again because the up may arrive at a position that no move reported.
    if (glm::length(p - _data.pressPosition) > dragThreshold) _data.eligibleForClick = false;
    _world.PointerUp.Raise(_data);
    if (_data.eligibleForClick) _world.Click.Raise(_data);
    return;
  }
  Graphic* hit = Raycast(p);
  _data.hit = hit;
  _data.overPressed = OverPressed(hit);
  SceneObject* pressed = _pressed.Get();
  if (pressed) Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(_data); });
  if (pressed && _data.eligibleForClick) {
    SceneObject* clickTarget = hit ? FindHandler<IPointerClickHandler>(hit->GetObject()) : nullptr;
    // A release elsewhere finds another handler or null, and neither equals `pressed`, which is
    // not null here.
    if (clickTarget == pressed)
      Send<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(_data); });
  }
  if (_dragStarted)
    if (SceneObject* drag = _dragHandler.Get())
      Send<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(_data); });
  _pressed.Reset();
  _dragHandler.Reset();
  _dragStarted = false;
}

// ---- taps on world objects ----

bool EventSystem::TryWorldTap(Vec2 p) {
  Vec2 world;
  // Returning false leaves _gesture untouched, and Down then gives the gesture to the world
  // surface.
  if (!worldtap::ScreenToWorld(p, world)) return false;
  IWorldTapHandler* handler = nullptr;
  SceneObject* target = worldtap::FindTarget(world, &handler);
  if (!target) return false;
  _gesture = Gesture::WorldTap;
  _tapTarget = target;
  _tapArmed = true;
  _data.pressed = target;
  _data.overPressed = true;
  Send<IWorldTapHandler>(target, [&](IWorldTapHandler& h) { h.OnTapDown(_data); });
  return true;
}

void EventSystem::TapMove(Vec2 p) {
  if (glm::length(p - _data.pressPosition) > dragThreshold) _data.dragging = true;
  SceneObject* target = _tapTarget.Get();
  Vec2 world;
  _data.overPressed = target && worldtap::ScreenToWorld(p, world) && worldtap::IsOver(world, *target);
  // Disarming is one-way, so OnTapExit comes at most once and sliding back does not restore the
  // tap. Distance alone does not cancel it.
  if (_tapArmed && !_data.overPressed) {
    _tapArmed = false;
    _data.eligibleForClick = false;
    if (target) Send<IWorldTapHandler>(target, [&](IWorldTapHandler& h) { h.OnTapExit(_data); });
  }
}

void EventSystem::TapUp(Vec2 p) {
  SceneObject* target = _tapTarget.Get();
  Vec2 world;
  _data.overPressed = target && worldtap::ScreenToWorld(p, world) && worldtap::IsOver(world, *target);
  // Catches an exit that happened between the last move and the up.
  if (_tapArmed && !_data.overPressed) {
    _tapArmed = false;
    if (target) Send<IWorldTapHandler>(target, [&](IWorldTapHandler& h) { h.OnTapExit(_data); });
  }
  // Saved before the state is cleared. OnTapUp follows even after an exit, while OnTap needs a tap
  // that was still armed.
  const bool fire = _tapArmed;
  _data.eligibleForClick = fire;
  _tapArmed = false;
  _tapTarget.Reset();
  if (!target) return;
  Send<IWorldTapHandler>(target, [&](IWorldTapHandler& h) { h.OnTapUp(_data); });
  if (fire) Send<IWorldTapHandler>(target, [&](IWorldTapHandler& h) { h.OnTap(_data); });
}

}  // namespace cf
