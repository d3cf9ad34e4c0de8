/*
 * Turns a camera view and the renderers it sees into an ordered list of draw commands with packed
 * per-instance floats. Begin resets the builder and binds it to a plan, CollectAll lets renderers
 * add meshes or fill dynamic batches, and End sorts and writes the commands, so the calls must
 * come in that order. Items that can be drawn together are gathered into buckets as they arrive,
 * which lets End sort buckets instead of single items. Items and commands point at materials,
 * meshes, property blocks and pooled batches, so these must stay alive while the plan is in use.
 */
#include "engine/render/FramePlan.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace cf {
namespace {
// Queues from here on are drawn back to front, one by one.
constexpr int kFirstSortedQueue = 2500;
}  // namespace

// Red goes in the lowest byte and alpha in the highest. Adding 0.5 rounds to nearest: 0.5 * 255 +
// 0.5 = 128.
std::uint32_t PackColor(const Color& c) {
  auto b = [](float v) { return static_cast<std::uint32_t>(math::Clamp01(v) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

CameraView CameraView::FromCamera(const Camera& camera) {
  CameraView v;
  const Transform& t = camera.GetTransform();
  v.view = camera.WorldToCameraMatrix();
  v.projection = camera.ProjectionMatrix();
  v.viewProjection = v.projection * v.view;
  v.position = t.Position();
  const Quat r = t.Rotation();
  v.forward = r * Vec3(0, 0, 1);
  v.right = r * Vec3(1, 0, 0);
  v.up = r * Vec3(0, 1, 0);
  v.orthographic = camera.orthographic;
  v.cullingMask = camera.cullingMask;
  v.pixelRect = camera.PixelRect();
  v.background = camera.backgroundColor;
  v.clearFlags = camera.clearFlags;
  // Planes from the rows of the clip matrix (Gribb and Hartmann).
  const Mat4& m = v.viewProjection;
  // glm matrices are indexed column first, so a row takes one element from each column.
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Each plane is one clip inequality: r3 + r0 >= 0 means x >= -w, r3 - r0 >= 0 means x <= w, and
  // likewise for y and z. Inside is the positive side.
  const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    float len = glm::length(Vec3(planes[i]));
    // Dividing by the normal's length makes the plane test a real distance, which SphereVisible
    // compares with a radius. A plane with no normal becomes one that rejects nothing.
    v.planes[i] = len > 0.0f ? planes[i] / len : Vec4(0, 0, 0, 1);
  }
  return v;
}

// Maps pixels to clip space with the origin at the bottom left: at width 800, x = 0 gives -1, 400
// gives 0 and 800 gives 1. Sizes below 1 are raised to 1 to avoid dividing by zero.
CameraView CameraView::Pixels(int width, int height) {
  CameraView v;
  const float w = static_cast<float>(width < 1 ? 1 : width), h = static_cast<float>(height < 1 ? 1 : height);
  Mat4 p(1.0f);
  p[0][0] = 2.0f / w;
  p[1][1] = 2.0f / h;
  p[2][2] = 1.0f;
  p[3][0] = -1.0f;
  p[3][1] = -1.0f;
  v.projection = p;
  v.viewProjection = p;
  v.pixelRect = ScreenRect{0, 0, w, h};
  v.clearFlags = Camera::ClearFlags::Nothing;
  // With a zero normal and w = 1 the distance is always 1, so nothing is culled in this view.
  for (Vec4& pl : v.planes) pl = Vec4(0, 0, 0, 1);
  return v;
}

// Conservative: a sphere is rejected only when it lies wholly behind one plane, so one just
// outside a corner of the frustum may still pass.
bool CameraView::SphereVisible(const Vec3& c, float radius) const {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
  return true;
}

int FramePlan::Instances() const {
  int n = 0;
  for (const DrawCommand& c : commands) n += c.instanceCount;
  return n;
}

int FramePlan::Triangles() const {
  std::size_t n = 0;
  for (const DrawCommand& c : commands) {
    if (c.mesh)
      n += c.mesh->Triangles(c.subMesh).size() / 3 * static_cast<std::size_t>(c.instanceCount);
    else if (c.dynamic)
      n += c.dynamic->indices.size() / 3;
  }
  return static_cast<int>(n);
}

void FrameBuilder::Begin(const CameraView& view, FramePlan& plan) {
  _plan = &plan;
  plan.view = view;
  plan.commands.clear();
  plan.instanceData.clear();
  // Batches go back to the pool emptied but with their vector storage, so later frames allocate
  // less. Their material, texture and sorting order are set again in Dynamic.
  for (std::size_t i = 0; i < plan._dynamicUsed; ++i) {
    DynamicBatch& b = *plan._dynamicPool[i];
    b.vertices.clear();
    b.indices.clear();
    b.depthSum = 0;
    b.depthCount = 0;
  }
  plan._dynamicUsed = 0;
  _items.clear();
  _order.clear();
  // Resets just the occupied slots, so the cost follows the last frame's buckets and not the
  // table's size. A bucket of ~0u marks a free slot.
  for (std::uint32_t i : _usedSlots) _slots[i].bucket = ~0u;
  _usedSlots.clear();
  _bucketFirst.clear();
  _bucketCount.clear();
}

// Returns the bucket for an item about to be added. The caller must push that item onto _items
// straight afterwards, because the current size is recorded as its index.
std::uint32_t FrameBuilder::BucketFor(const Item& item) {
  const std::uint32_t index = static_cast<std::uint32_t>(_items.size());
  // Items in sorted queues need their own depth, and items with uniform overrides their own draw,
  // so each gets a bucket to itself. Dynamic items have no mesh and take the same path.
  const bool batchable = item.mesh && !item.blockHasUniforms && item.queue < kFirstSortedQueue;
  if (batchable) {
    // Staying around half full keeps probes short and guarantees a free slot to end them: a table
    // of 256 grows to 512 once 128 slots are in use. Sizes remain powers of two, which the index
    // mask needs.
    if (_slots.empty() || _usedSlots.size() * 2 >= _slots.size()) {
      // Grow (and rehash) while still at most half full.
      std::vector<BucketSlot> old = std::move(_slots);
      _slots.assign(old.empty() ? 256 : old.size() * 2, BucketSlot{nullptr, nullptr, nullptr, 0, 0, ~0u});
      _usedSlots.clear();
      for (const BucketSlot& o : old) {
        if (o.bucket == ~0u) continue;
        // 64-bit arithmetic also where pointers are 32 bits wide (WebAssembly).
        std::uint64_t h = (reinterpret_cast<std::uintptr_t>(o.material) * 31ull +
                           reinterpret_cast<std::uintptr_t>(o.mesh) + static_cast<std::uint64_t>(o.subMesh)) *
                          0x9E3779B97F4A7C15ull;
        for (std::size_t k = static_cast<std::size_t>(h >> 32);; ++k) {
          BucketSlot& n = _slots[k & (_slots.size() - 1)];
          if (n.bucket != ~0u) continue;
          n = o;
          _usedSlots.push_back(static_cast<std::uint32_t>(&n - _slots.data()));
          break;
        }
      }
    }
    // Must match the formula used when rehashing, or existing buckets would not be found. Shader
    // and queue are left out of the hash but compared below, so a collision merely costs another
    // probe.
    const std::uint64_t h =
        (reinterpret_cast<std::uintptr_t>(item.material) * 31ull +
         reinterpret_cast<std::uintptr_t>(item.mesh) + static_cast<std::uint64_t>(item.subMesh)) *
        0x9E3779B97F4A7C15ull;
    for (std::size_t k = static_cast<std::size_t>(h >> 32);; ++k) {
      const std::uint32_t at = static_cast<std::uint32_t>(k & (_slots.size() - 1));
      BucketSlot& s = _slots[at];
      if (s.bucket == ~0u) {
        s = BucketSlot{item.shader,  item.material, item.mesh,
                       item.subMesh, item.queue,    static_cast<std::uint32_t>(_bucketFirst.size())};
        _usedSlots.push_back(at);
        _bucketFirst.push_back(index);
        _bucketCount.push_back(1);
        return s.bucket;
      }
      if (s.shader == item.shader && s.material == item.material && s.mesh == item.mesh &&
          s.subMesh == item.subMesh && s.queue == item.queue) {
        ++_bucketCount[s.bucket];
        return s.bucket;
      }
    }
  }
  _bucketFirst.push_back(index);
  _bucketCount.push_back(1);
  return static_cast<std::uint32_t>(_bucketFirst.size() - 1);
}

void FrameBuilder::AddMesh(const Renderer& renderer, const Mesh& mesh, int subMesh, const Material& material,
                           const Mat4& model) {
  const Bounds& b = mesh.GetBounds();
  const Vec3 center = Vec3(model * Vec4(b.center, 1.0f));
  // The longest transformed axis bounds the sphere under uneven scaling: scales of 1, 3 and 1 use
  // 3. The small margin added below absorbs rounding and keeps flat or tiny meshes from a zero
  // radius.
  const float scale =
      std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  if (!_plan->view.SphereVisible(center, glm::length(b.extents) * scale + 1e-4f)) return;

  const ShaderInfo& shader = material.Shader();
  const PropertySet* block = renderer.Block();
  bool uniforms = false;
  if (block) {
    // A block that only sets per-instance values keeps the renderer in its batch.
    for (const PropertySet::Entry& e : block->Entries()) {
      bool instanced = false;
      for (const InstancedProperty& p : shader.instanced)
        if (e.type != PropertyType::Texture && (p.id == e.id || p.fallbackId == e.id)) instanced = true;
      // A single entry that can't travel as instance data, which includes any texture, takes the
      // item out of instancing.
      if (!instanced) {
        uniforms = true;
        break;
      }
    }
  }
  Item item{&shader,
            &material,
            &mesh,
            nullptr,
            block,
            uniforms,
            subMesh,
            material.state.queue,
            renderer.sortingOrder,
            _plan->view.Depth(center),
            0,
            model};
  item.bucket = BucketFor(item);
  _items.push_back(item);
}

// Finds or starts the batch for this material, texture and sorting order; callers append their
// geometry to it. The pool holds pointers, so the returned reference stays valid when the pool
// grows.
DynamicBatch& FrameBuilder::Dynamic(const Material& material, const Texture* texture, int sortingOrder,
                                    const Vec3& depthHint) {
  FramePlan& p = *_plan;
  DynamicBatch* found = nullptr;
  for (std::size_t i = 0; i < p._dynamicUsed; ++i) {
    DynamicBatch& b = *p._dynamicPool[i];
    if (b.material == &material && b.texture == texture && b.sortingOrder == sortingOrder) {
      found = &b;
      break;
    }
  }
  if (!found) {
    if (p._dynamicUsed == p._dynamicPool.size()) p._dynamicPool.push_back(std::make_unique<DynamicBatch>());
    found = p._dynamicPool[p._dynamicUsed++].get();
    found->material = &material;
    found->texture = texture;
    found->sortingOrder = sortingOrder;
  }
  // Each call adds one depth sample; End sorts the batch by their average.
  found->depthSum += p.view.Depth(depthHint);
  found->depthCount += 1;
  return *found;
}

void FrameBuilder::CollectAll(const std::vector<Renderer*>& renderers) {
  const int mask = _plan->view.cullingMask;
  for (Renderer* r : renderers) {
    const int layer = r->GetObject()->Layer();
    // Layer 5 tests bit 32 of the mask. Layers outside 0 to 31 have no bit and are collected
    // regardless.
    if (layer >= 0 && layer < 32 && !(mask & (1 << layer))) continue;
    r->Collect(*this);
  }
}

// Orders by queue first. Sorted queues then go by sorting order and from far to near, so blending
// layers correctly; the remaining keys group equal state to reduce switches between draws.
bool FrameBuilder::Less(const Item& a, const Item& b) {
  if (a.queue != b.queue) return a.queue < b.queue;
  if (a.queue >= kFirstSortedQueue) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
  }
  if (a.shader->index != b.shader->index) return a.shader->index < b.shader->index;
  if (a.material != b.material) return a.material->Id() < b.material->Id();
  if (a.mesh != b.mesh) return (a.mesh ? a.mesh->Id() : 0) < (b.mesh ? b.mesh->Id() : 0);
  if (a.dynamic != b.dynamic) return a.dynamic < b.dynamic;
  if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
  const void* ka = a.blockHasUniforms ? a.block : nullptr;
  const void* kb = b.blockHasUniforms ? b.block : nullptr;
  return ka < kb;
}

// The mesh check keeps dynamic items, which have none, in draws of their own. Blocks that hold
// just per-instance values may differ, since WriteInstance stores those per item.
bool FrameBuilder::SameBatch(const Item& a, const Item& b) {
  return a.mesh && a.shader == b.shader && a.material == b.material && a.mesh == b.mesh &&
         a.subMesh == b.subMesh && !a.blockHasUniforms && !b.blockHasUniforms && a.queue == b.queue;
}

// Appends 16 matrix floats, then 4 for each instanced property. A value comes from the block by
// id, then by fallback id, then from the material in the same way, and last from the shader's
// default. Textures can't be packed and also give the default.
void FrameBuilder::WriteInstance(const Item& item) {
  std::vector<float>& out = _plan->instanceData;
  const float* m = &item.model[0][0];
  out.insert(out.end(), m, m + 16);
  const PropertySet& mat = item.material->Properties();
  for (const InstancedProperty& p : item.shader->instanced) {
    const PropertySet::Entry* e = nullptr;
    if (item.block) {
      e = item.block->Find(p.id);
      if (!e && p.fallbackId >= 0) e = item.block->Find(p.fallbackId);
    }
    if (!e) e = mat.Find(p.id);
    if (!e && p.fallbackId >= 0) e = mat.Find(p.fallbackId);
    const Vec4 v = e && e->type != PropertyType::Texture ? e->value : p.value;
    out.insert(out.end(), {v.x, v.y, v.z, v.w});
  }
}

void FrameBuilder::End() {
  FramePlan& p = *_plan;
  // Dynamic batches join the sort as items of their own.
  for (std::size_t i = 0; i < p._dynamicUsed; ++i) {
    const DynamicBatch& b = *p._dynamicPool[i];
    if (b.indices.empty()) continue;
    const float depth = b.depthCount ? static_cast<float>(b.depthSum / b.depthCount) : 0.0f;
    Item item{&b.material->Shader(),   b.material,     nullptr, &b, nullptr,   false, 0,
              b.material->state.queue, b.sortingOrder, depth,   0,  Mat4(1.0f)};
    item.bucket = BucketFor(item);
    _items.push_back(item);
  }
  // Buckets in draw order (by their first item), then each bucket's items in the order they came.
  const std::size_t buckets = _bucketFirst.size();
  _bucketOrder.resize(buckets);
  for (std::size_t i = 0; i < buckets; ++i) _bucketOrder[i] = static_cast<std::uint32_t>(i);
  std::sort(_bucketOrder.begin(), _bucketOrder.end(), [this](std::uint32_t a, std::uint32_t b) {
    const Item &x = _items[_bucketFirst[a]], &y = _items[_bucketFirst[b]];
    if (Less(x, y)) return true;
    if (Less(y, x)) return false;
    return a < b;  // keeps the order stable
  });
  // A counting sort: each bucket's start is the sum of the counts before it, so counts of 3 and 2
  // start at 0 and 3. The loop below advances a start with each item it places, which keeps
  // arrival order within a bucket.
  _bucketStart.resize(buckets);
  std::uint32_t at = 0;
  for (std::uint32_t b : _bucketOrder) {
    _bucketStart[b] = at;
    at += _bucketCount[b];
  }
  _order.resize(_items.size());
  for (std::size_t i = 0; i < _items.size(); ++i)
    _order[_bucketStart[_items[i].bucket]++] = static_cast<std::uint32_t>(i);

  for (std::size_t i = 0; i < _order.size();) {
    const Item& first = _items[_order[i]];
    DrawCommand cmd;
    cmd.shader = first.shader;
    cmd.material = first.material;
    // Blocks with per-instance values alone are not passed on, as their values are already in the
    // instance data.
    cmd.overrides = first.blockHasUniforms ? first.block : nullptr;
    cmd.mesh = first.mesh;
    cmd.subMesh = first.subMesh;
    cmd.dynamic = first.dynamic;
    cmd.mainTexture = first.dynamic ? first.dynamic->texture : nullptr;
    cmd.state = first.material->state;
    cmd.instanceOffset = p.instanceData.size();
    // Counted in floats, like the offset, and must match what WriteInstance appends: two instanced
    // properties give 16 + 8 = 24.
    cmd.instanceStride = 16 + 4 * static_cast<int>(first.shader->instanced.size());
    std::size_t j = i;
    // The first item is written before any comparison, so a command has at least one instance and
    // i always advances. Neighbours in a sorted queue can merge here too; their instances are
    // stored in sorted order.
    do {
      WriteInstance(_items[_order[j]]);
      ++j;
    } while (j < _order.size() && SameBatch(first, _items[_order[j]]));
    cmd.instanceCount = static_cast<int>(j - i);
    p.commands.push_back(cmd);
    i = j;
  }
}

}  // namespace cf
