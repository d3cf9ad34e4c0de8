#pragma once
// Shaders as the CPU side knows them: a name, the GLSL bodies shared by the OpenGL 3.3 core and
// OpenGL ES 3.0 targets, the render state, and the per-instance properties that let many renderers
// sharing a mesh and a material go out in one instanced draw.
//
// Property names ("_LightColor", "_FillAmount") are interned once into small integer ids
// (PropertyToID); materials and property blocks store ids, so per-frame lookups never touch strings.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Math.h"

namespace cf {

enum class BlendMode { Opaque = 0, Alpha = 1, Additive = 2, Premultiplied = 3 };
enum class CullMode { Back = 0, Front = 1, Off = 2 };

// Draw order: lower queues first. Opaque draws are grouped for batching; transparent ones are
// drawn back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

struct RenderState {
  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Back;
  bool zWrite = true;
  bool zTest = true;
  int queue = RenderQueue::Geometry;
};

enum class PropertyType { Float = 0, Color = 1, Vector = 2, Texture = 3 };

// A value that each instance of a batch carries in its own vertex attribute (i_Prop<slot>).
// Its value for an instance comes from, in order: the renderer's property block under `name`,
// the block under `fallback`, the material under `name`, the material under `fallback`, `value`.
struct InstancedProperty {
  int id = -1;
  int fallbackId = -1;
  PropertyType type = PropertyType::Color;  // floats travel in .x
  Vec4 value{0.0f};
};

struct ShaderInfo {
  std::string name;
  std::string vertexBody;  // GLSL without #version; see ShaderSources.cpp for the interface
  std::string fragmentBody;
  RenderState state;
  std::vector<InstancedProperty> instanced;  // at most kMaxInstancedProperties
  // Values of uniform properties that neither the material nor the block sets (unlisted ones
  // read as zero; textures that are not set read as opaque white).
  std::vector<std::pair<int, Vec4>> defaults;
  int index = 0;  // position in the registry, a stable small id for sorting
};

class Shader {
 public:
  static constexpr int kMaxInstancedProperties = 5;

  // Interned id of a property name; the same name always gives the same id.
  static int PropertyToID(std::string_view name);
  // The name behind an id ("" for an unknown id).
  static const std::string& PropertyName(int id);

  // The built-in shaders: "Toon", "Unlit", "Sprite", "Text", "Particles", "CupFill".
  // Null when there is no shader of that name.
  static const ShaderInfo* Find(std::string_view name);
  static const std::vector<const ShaderInfo*>& All();

  // The full source of one stage for a target: `es` picks "#version 300 es" with precision
  // statements, otherwise "#version 330 core".
  static std::string VertexSource(const ShaderInfo& shader, bool es);
  static std::string FragmentSource(const ShaderInfo& shader, bool es);
};

}  // namespace cf
