#pragma once
// A canvas draws its UI over the whole screen (overlay) and scales it from a reference resolution:
// with "ScaleWithScreenSize" the scale factor is the screen-to-reference ratio of the width and of
// the height, blended geometrically by `matchWidthOrHeight` (0: width, 1: height); with
// "ConstantPixelSize" it is `scaleFactor`. Canvases draw in `sortingOrder` (higher on top), children
// in sibling order (later on top).
//
// The screen size and safe area come from the platform screen (Screen) unless a test or a tool
// sets them for one canvas (SetScreen).
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace cf {

template <class T>
class Fields;
class Graphic;

class Canvas : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  int sortingOrder = 0;

  static void Describe(Fields<Canvas>& f);

  // Screen pixels and safe area (pixels, bottom-left origin) for this canvas.
  void SetScreen(Vec2 size, UiRect safeArea);
  void ClearScreen() { _hasScreen = false; }

  Vec2 ScreenSize() const;
  UiRect SafeArea() const;               // pixels
  UiRect SafeAreaInCanvasUnits() const;  // canvas units
  float ScaleFactor() const;
  // The canvas rectangle in canvas units: (0, 0) to ScreenSize() / ScaleFactor().
  UiRect Rect() const;

  // Applies layout groups and computes every rectangle and the draw order. The event system and
  // the renderer call it each frame before they use the canvas.
  void UpdateLayout();

  struct Item {
    Graphic* graphic;
    float alpha;  // product of the canvas groups above
    bool blocks;  // canvas groups let raycasts through when false
    bool clipped;
    UiRect clip;  // screen pixels
  };
  // Graphics in draw order (back to front), as of the last UpdateLayout.
  const std::vector<Item>& Items() const { return _items; }
  // The topmost raycast target under a screen point, or null (uses the last UpdateLayout).
  Graphic* Raycast(Vec2 screen) const;

  bool IsRootCanvas() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Visit(Transform& t, const Mat3& parentToCanvas, const UiRect& parentRect, float alpha, bool blocks,
             bool clipped, UiRect clip);
  std::vector<Item> _items;
  bool _hasScreen = false;
  Vec2 _screenSize{0.0f};
  UiRect _safeArea;
};

// Alpha, interactivity and raycast blocking for a whole subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  static void Describe(Fields<CanvasGroup>& f);
};

// Clips the drawing and the raycasts of its children to its rectangle (its axis-aligned bounds).
class RectMask : public Component {
 public:
  static void Describe(Fields<RectMask>&) {}
};

namespace ui {
// Product of the alphas of the canvas groups on and above `obj`.
float GroupAlpha(const SceneObject* obj);
// False when a canvas group on or above `obj` is not interactable.
bool GroupsInteractable(const SceneObject* obj);
}  // namespace ui

}  // namespace cf
