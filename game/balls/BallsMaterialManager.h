#pragma once
// The looks shared by every ball of the game: the inactive grey, the base material of colour
// styles, the catalogue of skins, the big-ball materials chosen by level, the default ball mesh.
// One per scene that plays or prepares balls (the loader and the game scene each hold one, from
// "Templates/Balls/BallsMaterialManager"); the newest is the current one (Inst()).
//
// Every ball shares a handful of materials and gets its own colours through per-renderer
// properties ("_ILightColor", "_IShadowColor", ...), which the toon shader reads per instance, so
// balls of many colours are still drawn as one batch.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "game/balls/SmallBallStyle.h"

namespace cf {

class Renderer;

struct BallMaterialGroup {
  std::vector<MaterialPtr> materialVariants;
  static void Describe(Fields<BallMaterialGroup>& f);
};

struct BigBallMaterial {
  MaterialPtr Material;
};

class BallsMaterialManager : public Component {
 public:
  static void Describe(Fields<BallsMaterialManager>& f);

  // Designer fields.
  MaterialPtr inactiveMaterial;
  MaterialPtr smallBallBaseMaterial;
  // "smallBallStyles" / "debugBallStyles" name a catalogue file; the styles live for the whole run.
  std::vector<const SmallBallStyle*> smallBallStyles;
  std::vector<BallMaterialGroup> bigBallMaterialGroups;
  MeshPtr smallBallDefaultMesh;
  std::vector<const SmallBallStyle*> debugBallStyles;  // not used by play

  // The current manager, or null when no scene holds one.
  static BallsMaterialManager* Inst();
  // Becomes the current manager; an older one's object is destroyed at once. Runs on Awake too,
  // so a scene's own manager is current as soon as the scene is built.
  void Init();

  void Awake() override;
  void OnDestroy() override;

  const MaterialPtr& GetInactiveMaterial() const { return inactiveMaterial; }
  const MeshPtr& GetSmallBallDefaultMesh() const { return smallBallDefaultMesh; }
  const std::vector<const SmallBallStyle*>& GetSmallBallStyles() const { return smallBallStyles; }
  const MaterialPtr& GetSmallBallBaseMaterial() const { return smallBallBaseMaterial; }
  // The style with that id, or null.
  const SmallBallStyle* FindStyle(int id) const;

  // The material for big balls of the running level (level index 0 without a running level).
  BigBallMaterial ObtainBigBallMaterial() const;
  // Group index mod group count, then variant index mod variant count. A null material when
  // there are no groups or the group has no variants (logged).
  BigBallMaterial ObtainBigBallMaterial(int index) const;

  // A fresh property block with the material's per-renderer colours for `instancingVariant`,
  // replacing the renderer's block. Throws std::out_of_range naming "instancingVariant" for a
  // value other than Specular and Simple.
  static void SetPropertiesForRenderer(Renderer& renderer, const Material& targetMaterial,
                                       BallInstancingVariant instancingVariant);
  // A fresh block with only the light and specular colours.
  static void SetPropertiesForRenderer(Renderer& renderer, const Color& lightColor,
                                       const Color& specularColor);

  // Shader property ids, interned once.
  static int ILightColor();
  static int ISpecularColor();
  static int IShadowColor();
  static int IGlossiness();
  static int ILightDir();
  static int LightColor();
  static int SpecularColor();
  static int ShadowColor();
  static int Glossiness();
  static int Curvature();

 private:
  static Ref<BallsMaterialManager> _inst;
};

}  // namespace cf
