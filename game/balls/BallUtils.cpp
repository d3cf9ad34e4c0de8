/*
 * Recolours particle effects by changing only the hue of their start colour; the material and
 * renderer overloads just look up a colour and end in the overload that takes a plain one.
 */
#include "game/balls/BallUtils.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/balls/BallsMaterialManager.h"

namespace cf {

Color BallUtils::ApplyMaterialHue(const Color& color, const Color& matColor) {
  float h = 0, s = 0, v = 0;
  float mh = 0, ms = 0, mv = 0;
  // ToHSV works on [0, 1]; an HDR colour is scaled down for the conversion and its value restored.
  const float peak = std::max({color.r, color.g, color.b});
  // For color (2, 1, 0) the scale is 2: (1, 0.5, 0) is converted and the result multiplied by 2
  // again. A peak of 1 or less gives scale 1, so black is not divided by zero.
  const float scale = peak > 1.0f ? peak : 1.0f;
  Color normalised(color.r / scale, color.g / scale, color.b / scale, 1.0f);
  normalised.ToHSV(h, s, v);
  matColor.ToHSV(mh, ms, mv);
  Color out = Color::FromHSV(mh, s, v, 1.0f);
  return Color(out.r * scale, out.g * scale, out.b * scale, 1.0f);
}

void BallUtils::ColorizeParticleSystem(ParticleSystem& system, const Color& matColor) {
  ColorMinMax c = system.startColor;
  c.min = ApplyMaterialHue(c.min, matColor);
  c.max = ApplyMaterialHue(c.max, matColor);
  system.startColor = c;
}

void BallUtils::ColorizeParticleSystem(ParticleSystem& system, const Material& material) {
  ColorizeParticleSystem(system, material.GetColor(BallsMaterialManager::LightColor()));
}

void BallUtils::ColorizeParticleSystem(ParticleSystem& system, MeshRenderer& meshRenderer) {
  if (Material* m = meshRenderer.GetMaterial()) ColorizeParticleSystem(system, *m);
}

}  // namespace cf
