#pragma once
// Tinting of particle effects to a ball's colour: the effect keeps its own brightness and
// saturation and takes the hue of the ball.
#include "engine/math/Math.h"

namespace cf {

class ParticleSystem;
class Material;
class MeshRenderer;

class BallUtils {
 public:
  // The hue of `matColor` with the saturation and value of `color`, alpha 1. A value above 1
  // (a bright HDR colour) is kept.
  static Color ApplyMaterialHue(const Color& color, const Color& matColor);
  // Replaces both ends of the effect's start colour with their hue-shifted forms.
  static void ColorizeParticleSystem(ParticleSystem& system, const Color& matColor);
  // The same with the material's "_LightColor".
  static void ColorizeParticleSystem(ParticleSystem& system, const Material& material);
  // The same with the renderer's own material instance.
  static void ColorizeParticleSystem(ParticleSystem& system, MeshRenderer& meshRenderer);
};

}  // namespace cf
