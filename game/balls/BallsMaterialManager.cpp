/*
 * Supplies the looks of balls: small-ball styles by id, big-ball materials by level, and
 * per-renderer shader properties. The style lists are read from catalogue files while the template
 * fields are loaded. Awake makes the component the single instance that Inst() returns, replacing
 * an earlier one. The property functions read values from a material under its plain shader names
 * and write them to the renderer under the names starting with "_I".
 */
#include "game/balls/BallsMaterialManager.h"

#include <stdexcept>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameManager.h"
#include "game/core/SessionData.h"

namespace cf {

Ref<BallsMaterialManager> BallsMaterialManager::_inst;

namespace {

// "smallBallStyles": "Configuration/BallStyles" - the styles of a catalogue file.
bool ReadCatalogue(std::vector<const SmallBallStyle*>& out, const nlohmann::json& j, FieldContext& ctx) {
  // Cleared first, so a null value or a failed load leaves an empty list and not the previous
  // styles.
  out.clear();
  if (j.is_null()) return true;
  if (!j.is_string()) {
    ctx.Fail("expected the resource path of a ball styles file, got " + codec::Describe(j));
    return false;
  }
  std::string error;
  const auto* styles = BallStyleCatalog::Load(j.get<std::string>(), &error);
  if (!styles) {
    ctx.Fail(error);
    return false;
  }
  out.reserve(styles->size());
  // Only bare pointers are stored; the catalogue keeps ownership, so its styles have to outlive
  // this list.
  for (const auto& s : *styles) out.push_back(s.get());
  return true;
}

}  // namespace

void BallMaterialGroup::Describe(Fields<BallMaterialGroup>& f) {
  f.Field("materialVariants", &BallMaterialGroup::materialVariants);
}

void BallsMaterialManager::Describe(Fields<BallsMaterialManager>& f) {
  f.Field("inactiveMaterial", &BallsMaterialManager::inactiveMaterial)
      .Field("smallBallBaseMaterial", &BallsMaterialManager::smallBallBaseMaterial)
      .Custom("smallBallStyles", [](BallsMaterialManager& m, const nlohmann::json& j,
                                    FieldContext& ctx) { return ReadCatalogue(m.smallBallStyles, j, ctx); })
      .Field("bigBallMaterialGroups", &BallsMaterialManager::bigBallMaterialGroups)
      .Field("smallBallDefaultMesh", &BallsMaterialManager::smallBallDefaultMesh)
      .Custom("debugBallStyles", [](BallsMaterialManager& m, const nlohmann::json& j, FieldContext& ctx) {
        return ReadCatalogue(m.debugBallStyles, j, ctx);
      });
}

BallsMaterialManager* BallsMaterialManager::Inst() {
  return _inst.Get();
}

void BallsMaterialManager::Init() {
  BallsMaterialManager* old = _inst.Get();
  if (old == this) return;
  // The new instance is set before the old one is destroyed. The old one's OnDestroy then sees
  // that it is no longer current and leaves the reference alone; in the other order there would
  // briefly be no instance.
  _inst = this;
  if (old) DestroyImmediate(old->GetObject());
}

void BallsMaterialManager::Awake() {
  Init();
}

void BallsMaterialManager::OnDestroy() {
  if (_inst.Get() == this) _inst.Reset();
}

// Searches the regular styles only, not the debug ones; an unknown id gives null.
const SmallBallStyle* BallsMaterialManager::FindStyle(int id) const {
  for (const SmallBallStyle* s : smallBallStyles)
    if (s->id == id) return s;
  return nullptr;
}

BigBallMaterial BallsMaterialManager::ObtainBigBallMaterial() const {
  GameManager* gm = GameManager::Instance();
  const SessionData* session = gm ? gm->GetSessionData() : nullptr;
  // Without a game manager or session the first level's material is used.
  return ObtainBigBallMaterial(session ? session->GetLevelIndex() : 0);
}

BigBallMaterial BallsMaterialManager::ObtainBigBallMaterial(int index) const {
  if (bigBallMaterialGroups.empty()) {
    Log::Error("BallsMaterialManager: no big-ball material groups; big balls keep their template material");
    return {};
  }
  const int n = static_cast<int>(bigBallMaterialGroups.size());
  // The double modulo wraps any index into range, negative ones too. With 3 groups, index 4 gives
  // 1, and index -1 gives -1 % 3 = -1, then 2.
  const BallMaterialGroup& group = bigBallMaterialGroups[static_cast<std::size_t>(((index % n) + n) % n)];
  if (group.materialVariants.empty()) {
    Log::Error("BallsMaterialManager: a big-ball material group has no variants");
    return {};
  }
  const int v = static_cast<int>(group.materialVariants.size());
  // The same index also picks the variant, wrapped by the group's own count. Index 4 with 3 groups
  // and 2 variants selects group 1, variant 0.
  return {group.materialVariants[static_cast<std::size_t>(((index % v) + v) % v)]};
}

void BallsMaterialManager::SetPropertiesForRenderer(Renderer& renderer, const Material& m,
                                                    BallInstancingVariant instancingVariant) {
  // One block reused for every call: "fresh" means cleared, and a crowd of balls restyled at once
  // allocates nothing.
  static PropertyBlock block;
  block.Clear();
  // The simple variant sets no specular colour or glossiness. An unknown variant throws before the
  // renderer is touched, so its earlier properties stay in place.
  switch (instancingVariant) {
    case BallInstancingVariant::Simple:
      block.SetColor(ILightColor(), m.GetColor(LightColor()));
      block.SetColor(IShadowColor(), m.GetColor(ShadowColor()));
      break;
    case BallInstancingVariant::Specular:
      block.SetColor(ILightColor(), m.GetColor(LightColor()));
      block.SetColor(ISpecularColor(), m.GetColor(SpecularColor()));
      block.SetColor(IShadowColor(), m.GetColor(ShadowColor()));
      block.SetFloat(IGlossiness(), m.GetFloat(Glossiness()));
      break;
    default:
      throw std::out_of_range(fmt::format("instancingVariant: {} is not a ball instancing variant",
                                          static_cast<int>(instancingVariant)));
  }
  block.SetVector(ILightDir(), m.GetVector(Curvature()));
  renderer.SetPropertyBlock(block);
}

// Takes its colours directly, with no material to read from, so shadow colour, glossiness and
// light direction are left out of the block.
void BallsMaterialManager::SetPropertiesForRenderer(Renderer& renderer, const Color& lightColor,
                                                    const Color& specularColor) {
  static PropertyBlock block;
  block.Clear();
  block.SetColor(ILightColor(), lightColor);
  block.SetColor(ISpecularColor(), specularColor);
  renderer.SetPropertyBlock(block);
}

// Each generated function looks its id up on the first call and keeps it in a static, so later
// calls cost no search by name. The macro is undefined after its last use to keep it out of other
// code.
#define CF_PROPERTY_ID(fn, name)                      \
  int BallsMaterialManager::fn() {                    \
    static const int id = Shader::PropertyToID(name); \
    return id;                                        \
  }
CF_PROPERTY_ID(ILightColor, "_ILightColor")
CF_PROPERTY_ID(ISpecularColor, "_ISpecularColor")
CF_PROPERTY_ID(IShadowColor, "_IShadowColor")
CF_PROPERTY_ID(IGlossiness, "_IGlossiness")
CF_PROPERTY_ID(ILightDir, "_ILightDir")
CF_PROPERTY_ID(LightColor, "_LightColor")
CF_PROPERTY_ID(SpecularColor, "_SpecularColor")
CF_PROPERTY_ID(ShadowColor, "_ShadowColor")
CF_PROPERTY_ID(Glossiness, "_Glossiness")
CF_PROPERTY_ID(Curvature, "_Curvature")
#undef CF_PROPERTY_ID

}  // namespace cf
