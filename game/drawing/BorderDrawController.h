#pragma once
// The drawing surface of border chunks: takes the gestures that no UI element took (the event
// system's world input) and hands them to the draw logic while the chunk accepts lines.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/WorldGestures.h"

namespace cf {

template <class T>
class Fields;
class SessionData;
class BorderDrawLogic;
struct PointerEventData;

class BorderDrawController : public Component {
 public:
  static void Describe(Fields<BorderDrawController>& f);

  Ref<BorderDrawLogic> drawLogic;  // defaults to the one on the same object

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Stores the session and initialises the draw logic.
  void Init(SessionData& session);

  // A gesture is taken only in BorderPhase/Draw; its drags and up follow it to the end even when
  // the state changes meanwhile.
  void OnPointerDown(const PointerEventData& e);
  void OnDrag(const PointerEventData& e);
  void OnPointerUp(const PointerEventData& e);

  bool IsProcessingTouches() const { return _processTouches; }

 private:
  bool _processTouches = false;
  Ref<SessionData> _sessionData;
  WorldGestures _gestures;
};

}  // namespace cf
