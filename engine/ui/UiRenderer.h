#pragma once
// Draws the canvases of a scene into the screen-space overlay of the render pipeline, on top of
// the world: root canvases from the lowest sorting order up, each in the draw order of its last
// layout pass. Images draw their sprite (or plain colour) simple or filled (horizontal, vertical,
// radial); texts are laid out with the engine's font each frame, coloured and made bold run by run;
// a RectMask clips what is below it. A control tints its own object's graphic (pressed, disabled).
//
// The system attaches itself to the live render pipeline when it is made (every canvas makes it);
// tools and tests may call Draw with a list of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace cf {

class Image;
class Text;
class RenderPipeline;

class UiRenderer final : public SceneSystem {
 public:
  explicit UiRenderer(Scene& scene);
  ~UiRenderer() override;

  // Refreshes the layouts and adds every canvas of the scene to `list`.
  void Draw(DrawList2D& list);
  void DrawCanvas(const Canvas& canvas, DrawList2D& list);

 private:
  void DrawImage(const Image& image, const Canvas::Item& item, const Color& color, float scale,
                 DrawList2D& list);
  void DrawText(const Text& text, const Color& tint, float alpha, float scale, DrawList2D& list);

  Scene& _scene;
  Subscription _overlay;  // on the pipeline current when made; the pipeline may go first
  std::vector<RenderVertex> _vertices;
  std::vector<std::uint32_t> _indices;
  std::vector<float> _angles;
  TextLayout _layout;
  std::string _plain;
};

}  // namespace cf
