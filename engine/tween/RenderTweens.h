#pragma once
// Tweens of what renderers show: a colour or float property of a renderer's own material copy
// (GetMaterial(), so other renderers sharing the material are untouched), a blend-shape weight,
// and a sprite's colour. The tween dies with the renderer.
#include <string>

#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace cf {

class Renderer;
class SkinnedMeshRenderer;
class SpriteRenderer;
class TextMesh;

class RenderTweens {
 public:
  static Tween MaterialColor(Renderer& r, const std::string& property, const Color& end, float duration);
  static Tween MaterialFloat(Renderer& r, const std::string& property, float end, float duration);
  // Weights run 0 to 100.
  static Tween BlendShape(SkinnedMeshRenderer& r, int index, float end, float duration);
  // Colour tweens of a sprite or a text: property tweens, so starting one allocates nothing.
  static Tween SpriteColor(SpriteRenderer& r, const Color& end, float duration);
  static Tween TextColor(TextMesh& t, const Color& end, float duration);
};

}  // namespace cf
