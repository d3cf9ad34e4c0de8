#pragma once
// The per-scene list of what can be drawn: enabled renderers and cameras register here when they
// are enabled and leave when disabled, so a frame never searches the scene graph.
#include <vector>

#include "engine/scene/Scene.h"

namespace cf {

class Renderer;
class Camera;

class RenderList final : public SceneSystem {
 public:
  explicit RenderList(Scene&) {}

  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);

  const std::vector<Renderer*>& Renderers() const { return _renderers; }
  // In the order they were enabled.
  const std::vector<Camera*>& Cameras() const { return _cameras; }

 private:
  std::vector<Renderer*> _renderers;
  std::vector<Camera*> _cameras;
};

}  // namespace cf
