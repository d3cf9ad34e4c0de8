#pragma once
// The CPU half of drawing a frame: what each camera sees, turned into a short list of draw
// commands. Renderers that share a mesh, a sub-mesh and a material (and whose property blocks set
// only per-instance properties) become one instanced command, so the number of commands does not
// grow with the number of balls. Lines, trails, particles, sprites and world text are written as
// world-space vertices into one dynamic batch per material and texture.
//
// Nothing here touches GL: plans are built (and tested) without a context; the device
// (RenderDevice.h) only executes them. Every buffer is reused from frame to frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"

namespace cf {

class Renderer;

// The vertex layout of every draw. Colours are packed RGBA bytes.
struct RenderVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  std::uint32_t color;
};

std::uint32_t PackColor(const Color& c);

struct CameraView {
  Mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
  Vec3 position{0.0f}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
  bool orthographic = true;
  int cullingMask = -1;
  Vec4 planes[6];  // inward-facing: dot(plane.xyz, p) + plane.w >= 0 inside
  ScreenRect pixelRect;
  Color background{0, 0, 0, 1};
  Camera::ClearFlags clearFlags = Camera::ClearFlags::SolidColor;

  static CameraView FromCamera(const Camera& camera);
  // Screen pixels, bottom-left origin, for drawing on top of everything (the UI).
  static CameraView Pixels(int width, int height);
  bool SphereVisible(const Vec3& center, float radius) const;
  float Depth(const Vec3& p) const { return glm::dot(p - position, forward); }
};

// World-space geometry gathered for one material and texture.
struct DynamicBatch {
  const Material* material = nullptr;
  const Texture* texture = nullptr;  // replaces the material's "_MainTex" (sprites, font atlases)
  int sortingOrder = 0;
  std::vector<RenderVertex> vertices;
  std::vector<std::uint32_t> indices;
  double depthSum = 0;
  int depthCount = 0;

  std::uint32_t Base() const { return static_cast<std::uint32_t>(vertices.size()); }
  void Add(const Vec3& p, const Vec2& uv, std::uint32_t color, const Vec3& normal = Vec3(0, 0, -1)) {
    vertices.push_back(RenderVertex{p, normal, uv, color});
  }
  // Two triangles over four corners given in the order bottom-left, bottom-right, top-left, top-right.
  void QuadIndices(std::uint32_t base) {
    indices.insert(indices.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
  }
};

struct DrawCommand {
  const ShaderInfo* shader = nullptr;
  const Material* material = nullptr;
  const PropertySet* overrides = nullptr;  // a property block that changes uniforms, or null
  const Mesh* mesh = nullptr;              // a mesh draw ...
  int subMesh = 0;
  const DynamicBatch* dynamic = nullptr;  // ... or a dynamic batch
  const Texture* mainTexture = nullptr;   // replaces the material's "_MainTex" when set
  RenderState state;
  std::size_t instanceOffset = 0;  // in floats, into FramePlan::instanceData
  int instanceCount = 0;
  int instanceStride = 16;  // floats per instance: the model matrix, then 4 per instanced property
};

class FramePlan {
 public:
  CameraView view;
  std::vector<DrawCommand> commands;
  std::vector<float> instanceData;

  int DrawCalls() const { return static_cast<int>(commands.size()); }
  int Instances() const;
  int Triangles() const;

 private:
  friend class FrameBuilder;
  std::vector<std::unique_ptr<DynamicBatch>> _dynamicPool;
  std::size_t _dynamicUsed = 0;
};

// Fills a plan for one camera. Renderers call AddMesh and Dynamic from Renderer::Collect.
class FrameBuilder {
 public:
  void Begin(const CameraView& view, FramePlan& plan);
  const CameraView& View() const { return _plan->view; }

  // One instance of a sub-mesh. Culled here when its bounds are outside the view.
  void AddMesh(const Renderer& renderer, const Mesh& mesh, int subMesh, const Material& material,
               const Mat4& model);
  // The batch for world-space geometry with this material and texture (null: the material's).
  // `depthHint` (a world position) orders transparent batches back to front.
  DynamicBatch& Dynamic(const Material& material, const Texture* texture, int sortingOrder,
                        const Vec3& depthHint);

  // Collects every enabled renderer of the list whose layer the camera draws, then batches.
  void CollectAll(const std::vector<Renderer*>& renderers);
  void End();

 private:
  struct Item {
    const ShaderInfo* shader;
    const Material* material;
    const Mesh* mesh;
    const DynamicBatch* dynamic;
    const PropertySet* block;
    bool blockHasUniforms;
    int subMesh;
    int queue;
    int sortingOrder;
    float depth;
    std::uint32_t bucket;
    Mat4 model;
  };
  // Items that may share a draw land in one bucket as they are added, so a frame sorts buckets
  // (a few dozen) instead of items (thousands of balls).
  struct BucketSlot {
    const ShaderInfo* shader;
    const Material* material;
    const Mesh* mesh;
    int subMesh;
    int queue;
    std::uint32_t bucket;  // ~0u when the slot is free
  };
  std::uint32_t BucketFor(const Item& item);
  static bool Less(const Item& a, const Item& b);
  static bool SameBatch(const Item& a, const Item& b);
  void WriteInstance(const Item& item);

  FramePlan* _plan = nullptr;
  std::vector<Item> _items;
  std::vector<std::uint32_t> _order;
  std::vector<BucketSlot> _slots;  // open addressing, size a power of two
  std::vector<std::uint32_t> _usedSlots;
  std::vector<std::uint32_t> _bucketFirst;  // first item of each bucket
  std::vector<std::uint32_t> _bucketCount;
  std::vector<std::uint32_t> _bucketOrder;
  std::vector<std::uint32_t> _bucketStart;
};

}  // namespace cf
