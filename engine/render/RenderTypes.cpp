/*
 * Registers the drawing components with the type registry, each under a string that matches its
 * class name.
 */
#include "engine/EngineTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/Lines.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextMesh.h"
#include "engine/templates/TypeRegistry.h"

namespace cf {
void RegisterRenderTypes() {
  // The name is a separate literal, so renaming a class does not change the name it is registered
  // under.
  RegisterComponent<Camera>("Camera");
  RegisterComponent<MeshFilter>("MeshFilter");
  RegisterComponent<MeshRenderer>("MeshRenderer");
  RegisterComponent<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  RegisterComponent<SpriteRenderer>("SpriteRenderer");
  RegisterComponent<LineRenderer>("LineRenderer");
  RegisterComponent<TrailRenderer>("TrailRenderer");
  RegisterComponent<ParticleSystem>("ParticleSystem");
  RegisterComponent<TextMesh>("TextMesh");
}
}  // namespace cf
