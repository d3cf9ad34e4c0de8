#pragma once
// Keeps the heads-up display off the play field. Each placed element (HudPlacement) lists the
// places it may take on the screen, best first; HudLayout puts every element at the first of its
// places that covers nothing of the level that stays put (no wall, chute, latch, cup or mechanic
// under it, with a margin; falling balls do not count) and no element placed before it. Where every place
// covers something, the one covering least wins. The level is looked at through the main camera, so the
// layout is redone whenever the camera comes to rest somewhere new, whenever the screen changes size, and
// when its owner asks (the UI manager does when a chunk is ready for drawing).
//
// An element that is busy with an animation of its own (the lines counter's attention pop) is
// moved once that animation is over, to the place chosen when the camera came to rest (lines the
// player has drawn since do not move the HUD).
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

namespace cf {

template <class T>
class Fields;
class Camera;

class HudPlacement : public Component {
 public:
  // Places, best first: [anchor x, anchor y, offset x, offset y]. The anchor (also the pivot) is
  // a point of the safe area's parent rectangle in fractions; the offset is in canvas units.
  std::vector<Vec4> slots;
  // A hidden element keeps its room (the lines counter between chunks) unless this is off (the
  // debug button, which release builds never show).
  bool reserveWhileHidden = true;
  // The layout keeps at least this much room for the element (canvas units, per axis; 0: its own
  // size): an element that grows later in the level (the level plate opening for its stars) is
  // placed for its grown size, so that growing covers nothing.
  Vec2 minSize{0.0f};
  static void Describe(Fields<HudPlacement>& f);

  RectTransform* Rect() const { return GetComponent<RectTransform>(); }
  // Puts the element at slot `i` (clamped to the list).
  void Apply(int i);
  int Current() const { return _current; }
  // The slot chosen at the last layout, applied once the element is free.
  int Planned() const { return _planned; }
  // True while the element must not be moved (set by its owner, for an animation of its own).
  std::function<bool()> busy;

 private:
  int _current = -1;
  int _planned = -1;
  friend class HudLayout;
};

class HudLayout : public Component {
 public:
  // In the order they are placed (the first gets its best place).
  std::vector<Ref<HudPlacement>> elements;
  // Extra room kept around each element, canvas units.
  float margin = 24.0f;

  static void Describe(Fields<HudLayout>& f);

  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // Places every element now (an element that is busy is placed once it is free).
  void Arrange();
  // Arranges at the end of this frame (once whatever the frame switches on is in place).
  void RequestArrange() { _rearrange = true; }
  // How much of the level lies under a screen rectangle (pixels): the number of probe points
  // that touch a collider. The level's frame does not count: side walls tagged "LevelFrame" and
  // the strip 4 % of the view's width wide at each side. 0 when there is no camera.
  static int CoveredPoints(const Camera& camera, const UiRect& screen);
  // The slots each element took at the last Arrange, in element order.
  std::vector<int> Placement() const;

 private:
  // The best slot for `element` given what is taken; leaves the element where it was.
  int Choose(HudPlacement& element, std::vector<UiRect>& taken);
  void ApplyPlanned();
  Vec3 _cameraAt{0.0f};
  float _cameraSize = 0.0f;
  bool _haveCamera = false;
  bool _pending = false;    // a planned slot waits for its element to be free
  bool _rearrange = false;  // the view changed: choose again
  bool _moving = false;
  int _stillFrames = 0;
  Subscription _sizeSub;
};

}  // namespace cf
