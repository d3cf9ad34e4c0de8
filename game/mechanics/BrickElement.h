#pragma once
// A brick: a block that throws back every small ball that hits it (an impulse of `force` away
// from the brick, the ball passing through other balls for a moment) and wears out: it flashes
// at each hit and disappears at hit number `collisionCount`, bursting in its colour. Its colour
// comes from one of `brickMaterialGroups`, drawn when it is made: the element mesh gets the
// group's plain material, the collision mesh (the flash) its transparent one.
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class ParticleSystem;
class Renderer;
class SoundsManager;

struct BrickMaterialGroup {
  MaterialPtr simpleMaterial;
  MaterialPtr transparentMaterial;
  static void Describe(Fields<BrickMaterialGroup>& f);
};

class BrickElement : public Component {
 public:
  static constexpr float RemoveSeconds = 0.1f;

  static void Describe(Fields<BrickElement>& f);

  int collisionCount = 15;      // hits it takes; it goes at the last
  float force = 15.0f;          // the impulse that throws a ball back
  float scaleFrameTime = 0.1f;  // seconds of a flash
  Ref<SceneObject> elementMesh;
  Ref<SceneObject> collisionMesh;
  Ref<Renderer> elementRenderer;
  Ref<Renderer> collisionRenderer;
  std::vector<BrickMaterialGroup> brickMaterialGroups;
  Ease ease = Ease::OutQuad;
  MaterialPtr defaultMaterial;
  Ref<ParticleSystem> explosion;  // child effect: detached and played in the brick's colour

  void Awake() override;
  void Start() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;

  // One hit: it flashes, or it goes when no hits are left.
  void CountHit();
  bool IsCollisionCountEmpty() const { return isCollisionCountEmpty; }
  bool IsFlashing() const { return _scaleTween.IsActive(); }
  const Color& OrigColor() const { return origColor; }

 private:
  void Flash();
  void Remove();

  Material* fadeMaterial = nullptr;  // the collision renderer's own copy
  Color origColor;
  int _shaderPropColor = -1;
  Tween _scaleTween, _colorTween;
  Ref<SoundsManager> _soundsManager;
  bool isCollisionCountEmpty = false;
  bool _destroyPending = false;
};

}  // namespace cf
