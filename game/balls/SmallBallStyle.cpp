/*
 * Dresses small balls in their skins and reads those skins from a JSON catalogue.
 * BallStyleCatalog::Load fetches the text and caches what Parse builds: one style object per
 * entry, its class picked by kind and its fields filled through the Describe tables. Each Apply
 * first calls ResetStyle to undo the previous skin, then checks the ball's state, and an Inactive
 * ball gets just the shared grey look. Each BallActivation ends in Apply, so the ball must have
 * left Inactive by then for its own look to show.
 */
#include "game/balls/SmallBallStyle.h"

#include <map>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/platform/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/balls/BallTrailComponent.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/balls/SmallBall.h"

namespace cf {

// The numbers must equal the enumerator values in the header, and the strings are the spellings
// used in data files. The list is built on the first call and returned by reference from then on.
// The two lists below follow the same rule.
const std::vector<std::pair<std::string, int>>& EnumNames<SmallBallStyle::UnlockType>::List() {
  static const std::vector<std::pair<std::string, int>> names = {{"Coins", 0}, {"UnlockedByDefault", 1}};
  return names;
}
const std::vector<std::pair<std::string, int>>& EnumNames<SmallBallStyle::Tier>::List() {
  static const std::vector<std::pair<std::string, int>> names = {{"Common", 0}, {"Rare", 1}};
  return names;
}
const std::vector<std::pair<std::string, int>>& EnumNames<BallInstancingVariant>::List() {
  static const std::vector<std::pair<std::string, int>> names = {{"Specular", 0}, {"Simple", 1}};
  return names;
}

// ---- shared ----

void SmallBallStyle::Describe(Fields<SmallBallStyle>& f) {
  // These strings are the keys of a catalogue entry, so renaming one breaks existing files even
  // though the code still compiles.
  f.Field("id", &SmallBallStyle::id)
      .Field("unlockType", &SmallBallStyle::unlockType)
      .Field("tier", &SmallBallStyle::tier)
      .Field("sprite", &SmallBallStyle::sprite)
      .Field("rotationMin", &SmallBallStyle::rotationMin)
      .Field("rotationMax", &SmallBallStyle::rotationMax);
}

// Null when there is no BallsMaterialManager, so callers test the result before using it.
MaterialPtr SmallBallStyle::ObtainInactiveMaterial() {
  BallsMaterialManager* m = BallsMaterialManager::Inst();
  return m ? m->GetInactiveMaterial() : nullptr;
}

MeshPtr SmallBallStyle::ObtainDefaultMesh() {
  BallsMaterialManager* m = BallsMaterialManager::Inst();
  return m ? m->GetSmallBallDefaultMesh() : nullptr;
}

// Undoes what any style may have left: the renderer hidden by a model style, the mesh of a
// textured one, and the model object. The shared material is not touched here. If no default mesh
// can be had, the filter keeps its present mesh.
void SmallBallStyle::ResetStyle(SmallBall& ball) {
  if (MeshRenderer* r = ball.GetMeshRenderer()) r->SetEnabled(true);
  if (MeshFilter* filter = ball.GetMeshFilter())
    if (MeshPtr mesh = ObtainDefaultMesh()) filter->SetSharedMesh(std::move(mesh));
  ball.DestroyTemplateOverride();
}

// Writes only per-renderer properties and leaves the renderer's shared material as it is. The
// trail turns white even when the inactive material is missing.
void SmallBallStyle::ApplyInactiveLook(SmallBall& ball, BallTrailComponent* trail) {
  if (MeshRenderer* r = ball.GetMeshRenderer())
    if (MaterialPtr inactive = ObtainInactiveMaterial())
      BallsMaterialManager::SetPropertiesForRenderer(*r, *inactive, BallInstancingVariant::Specular);
  if (trail) trail->SetColor(Color::White());
}

// The tint comes from the virtual ObtainColorForEffects, so a new style gets a matching burst by
// supplying its colour alone.
void SmallBallStyle::CreateBallPopEffect(BallsManager& ballsManager, Vec3 position, Vec2 direction) const {
  ballsManager.CreateBallPopEffect(position, direction, ObtainColorForEffects());
}

// A coroutine that never waits: co_return is what makes it one, so it can stand in where a timed
// activation is expected. It uses the style through this, so the style must outlive the routine.
Routine SmallBallStyle::ActivateAtOnce(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                                       Color color) const {
  // The direction runs from this ball to the activator and is not normalised: a ball at (1, 1)
  // touched from (3, 2) gives (2, 1). With no manager the effect is skipped, but the look still
  // changes.
  if (BallsManager* manager = ball->GetManager()) {
    const Vec3 p = ball->GetTransform().Position();
    manager->CreateBallActivationEffect(p, Vec2(otherBallPos.x - p.x, otherBallPos.y - p.y), color);
  }
  Apply(*ball, trail);
  co_return;
}

// ---- colour ----

void SmallBallStyleColored::Describe(Fields<SmallBallStyleColored>& f) {
  f.Inherit<SmallBallStyle>()
      .Field("colorMaterial", &SmallBallStyleColored::colorMaterial)
      .Field("colorMaterialAlternative", &SmallBallStyleColored::colorMaterialAlternative);
}

// With no alternative set, no random number is drawn. Otherwise a draw of 0.7 gives the
// alternative and 0.5 or less gives colorMaterial. The reference points at a member, so it is
// valid only while the style lives.
const MaterialPtr& SmallBallStyleColored::ObtainMaterial() const {
  if (colorMaterialAlternative && Random::Value() > 0.5f) return colorMaterialAlternative;
  return colorMaterial;
}

void SmallBallStyleColored::Apply(SmallBall& ball, BallTrailComponent* trail) const {
  ResetStyle(ball);
  const MaterialPtr& chosen = ObtainMaterial();
  if (ball.GetState() == SmallBall::BallState::Inactive) {
    ApplyInactiveLook(ball, trail);
    return;
  }
  MeshRenderer* r = ball.GetMeshRenderer();
  // The renderer gets the common base material; the chosen material is never assigned to it and
  // serves just as a source of values for the per-renderer properties below.
  if (r)
    if (BallsMaterialManager* m = BallsMaterialManager::Inst(); m && m->GetSmallBallBaseMaterial())
      r->SetSharedMaterial(m->GetSmallBallBaseMaterial());
  // Without a chosen material there are no colours to read, so the trail keeps the colour it had.
  if (!chosen) return;
  if (r) BallsMaterialManager::SetPropertiesForRenderer(*r, *chosen, BallInstancingVariant::Specular);
  if (trail) trail->SetColor(chosen->GetColor(BallsMaterialManager::LightColor()));
}

Color SmallBallStyleColored::ObtainColorForEffects() const {
  const MaterialPtr& m = ObtainMaterial();
  return m ? m->GetColor(BallsMaterialManager::LightColor()) : Color::White();
}

namespace {
// The renderer's per-instance colours at blend t between two materials, written through one
// reused block so a waking crowd allocates nothing per frame.
void ApplyBlend(Renderer& renderer, const Material& a, const Material& b, float t) {
  // The block outlives the call, so Clear is needed to stop values from the previous ball leaking
  // into this one. The static also makes this function unfit for use from several threads at once.
  static PropertyBlock block;
  block.Clear();
  const int light = BallsMaterialManager::LightColor(), specular = BallsMaterialManager::SpecularColor(),
            shadow = BallsMaterialManager::ShadowColor(), gloss = BallsMaterialManager::Glossiness(),
            curv = BallsMaterialManager::Curvature();
  block.SetColor(BallsMaterialManager::ILightColor(), Color::Lerp(a.GetColor(light), b.GetColor(light), t));
  block.SetColor(BallsMaterialManager::ISpecularColor(),
                 Color::Lerp(a.GetColor(specular), b.GetColor(specular), t));
  block.SetColor(BallsMaterialManager::IShadowColor(),
                 Color::Lerp(a.GetColor(shadow), b.GetColor(shadow), t));
  block.SetFloat(BallsMaterialManager::IGlossiness(), math::Lerp(a.GetFloat(gloss), b.GetFloat(gloss), t));
  // The vector is blended by hand, with t held to 0..1 so that it cannot overshoot either
  // material.
  const Vec4 va = a.GetVector(curv), vb = b.GetVector(curv);
  block.SetVector(BallsMaterialManager::ILightDir(), va + (vb - va) * math::Clamp01(t));
  renderer.SetPropertyBlock(block);
}
}  // namespace

Routine SmallBallStyleColored::BallActivation(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                                              float duration) const {
  // Drawn once and kept by value, so the effect and every frame of the blend use the same
  // material, which also stays alive across the waits.
  const MaterialPtr target = ObtainMaterial();
  const MaterialPtr inactive = ObtainInactiveMaterial();
  const Vec3 p = ball->GetTransform().Position();
  if (BallsManager* manager = ball->GetManager(); manager && target)
    manager->CreateBallActivationEffect(p, Vec2(otherBallPos.x - p.x, otherBallPos.y - p.y), *target);
  // The blend goes straight into the per-renderer properties, which is what the ball shows: the
  // ball keeps the shared material (and its batch) while it wakes.
  MeshRenderer* r = ball->GetMeshRenderer();
  // If either material or the renderer is missing, or the duration is not positive, the blend is
  // skipped and the ball changes at once.
  if (target && inactive && r && duration > 0.0f) {
    // t counts down the time left. With a duration of 0.5 and frames of 0.125 s the blend takes
    // the values 0, 0.25, 0.5 and 0.75, then the loop ends. It never draws 1, so the Apply after
    // it is what completes the change.
    for (float t = duration; t > 0.0f; t -= Time::DeltaTime()) {
      ApplyBlend(*r, *inactive, *target, 1.0f - t / duration);
      co_await NextFrame();
    }
  }
  Apply(*ball, trail);
}

// ---- model ----

void SmallBallStyleModel::Describe(Fields<SmallBallStyleModel>& f) {
  f.Inherit<SmallBallStyle>()
      .Field("model", &SmallBallStyleModel::model)
      .Field("mainColor", &SmallBallStyleModel::mainColor);
}

void SmallBallStyleModel::Apply(SmallBall& ball, BallTrailComponent* trail) const {
  // Must come first: it removes the model of an earlier Apply, so models do not pile up, and it
  // switches the renderer on, which would undo the hiding below if it ran later.
  ResetStyle(ball);
  if (ball.GetState() == SmallBall::BallState::Inactive) {
    ApplyInactiveLook(ball, trail);
    return;
  }
  if (MeshRenderer* r = ball.GetMeshRenderer()) r->SetEnabled(false);
  if (trail) trail->SetColor(mainColor);
  const Template* t = model.Get();
  if (!t) return;
  Transform& bt = ball.GetTransform();
  // The model becomes a child of the ball, so it moves and turns with it. The local rotation set
  // afterwards is relative to the ball, which gives the same alignment however the ball is turned.
  SceneObject* created = Instantiate(*bt.GetObject()->GetScene(), *t, bt.Position(), Quat(1, 0, 0, 0), &bt);
  if (!created) return;
  created->GetTransform().SetLocalRotation(Quat(1, 0, 0, 0));
  // The ball keeps hold of the model so that the next ResetStyle can destroy it through
  // DestroyTemplateOverride.
  ball.SetTemplateOverride(created);
}

// The duration is ignored, as a separate model object has no blend from the grey look.
Routine SmallBallStyleModel::BallActivation(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                                            float) const {
  return ActivateAtOnce(ball, trail, otherBallPos, mainColor);
}

// ---- textured ----

void SmallBallStyleTextured::Describe(Fields<SmallBallStyleTextured>& f) {
  f.Inherit<SmallBallStyle>()
      .Field("mesh", &SmallBallStyleTextured::mesh)
      .Field("textureMaterial", &SmallBallStyleTextured::textureMaterial)
      .Field("instancingVariant", &SmallBallStyleTextured::instancingVariant)
      .Field("mainColor", &SmallBallStyleTextured::mainColor);
}

void SmallBallStyleTextured::Apply(SmallBall& ball, BallTrailComponent* trail) const {
  ResetStyle(ball);
  if (ball.GetState() == SmallBall::BallState::Inactive) {
    ApplyInactiveLook(ball, trail);
    return;
  }
  // ResetStyle has just put the default mesh back, so a style without its own mesh shows that one.
  if (mesh)
    if (MeshFilter* filter = ball.GetMeshFilter()) filter->SetSharedMesh(mesh);
  if (MeshRenderer* r = ball.GetMeshRenderer(); r && textureMaterial) {
    // Unlike the plain colour style, this one assigns its own material to the renderer and then
    // fills the properties that instancingVariant selects.
    r->SetSharedMaterial(textureMaterial);
    BallsMaterialManager::SetPropertiesForRenderer(*r, *textureMaterial, instancingVariant);
  }
  if (trail) trail->SetColor(mainColor);
}

Routine SmallBallStyleTextured::BallActivation(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                                               float) const {
  return ActivateAtOnce(ball, trail, otherBallPos, mainColor);
}

// ---- catalogue ----

namespace {

// Styles outlive scenes and are read without one, so any field that asks for a scene object makes
// the read fail with the field's path.
class StyleFieldContext final : public FieldContext {
 public:
  void RequestReference(const std::string& path, std::string, std::function<bool(SceneObject*)>) override {
    Fail("a ball style cannot refer to a scene object (\"" + path + "\")");
  }
};

template <class S>
std::unique_ptr<SmallBallStyle> ReadStyle(const nlohmann::json& j, FieldContext& ctx) {
  auto style = std::make_unique<S>();
  // "kind" has already been used to choose S and is not a described field, so the reader is told
  // to pass over it. The null ends the list.
  static const char* const skip[] = {"kind", nullptr};
  if (!FieldCodec<S>::Table().ReadObject(style.get(), j, ctx, skip)) return nullptr;
  return style;
}

}  // namespace

// All or nothing: styles gather in a local list and out is replaced only after the last entry
// passes, so a failure leaves it untouched. Messages name the place, for example
// "Configuration/BallStyles.json: styles[2].id: must not be negative".
bool BallStyleCatalog::Parse(const std::string& text, const std::string& nameForErrors,
                             std::vector<std::unique_ptr<SmallBallStyle>>& out, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = nameForErrors + ": " + message;
    return false;
  };
  // The last two arguments turn exceptions off, so bad text yields a discarded value, and let the
  // file contain comments.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false, true);
  if (root.is_discarded()) return fail("not valid JSON");
  if (!root.is_object()) return fail("expected an object with \"styles\"");
  auto it = root.find("styles");
  if (it == root.end() || !it->is_array()) return fail("\"styles\": expected an array of styles");
  std::vector<std::unique_ptr<SmallBallStyle>> styles;
  std::map<int, std::size_t> ids;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const std::string where = fmt::format("styles[{}]", i);
    if (!(*it)[i].is_object()) return fail(where + ": expected an object");
    // A copy, because keys that start with two slashes are notes and are erased before the fields
    // are read. erase returns the next position, so the loop advances exactly once either way.
    nlohmann::json s = (*it)[i];
    for (auto key = s.begin(); key != s.end();)
      key = key.key().rfind("//", 0) == 0 ? s.erase(key) : std::next(key);
    auto kindIt = s.find("kind");
    const std::string kind = kindIt != s.end() && kindIt->is_string() ? kindIt->get<std::string>() : "";
    StyleFieldContext ctx;
    std::unique_ptr<SmallBallStyle> style;
    if (kind == "Colored")
      style = ReadStyle<SmallBallStyleColored>(s, ctx);
    else if (kind == "Model")
      style = ReadStyle<SmallBallStyleModel>(s, ctx);
    else if (kind == "Textured")
      style = ReadStyle<SmallBallStyleTextured>(s, ctx);
    else
      return fail(where + ": \"kind\" must be \"Colored\", \"Model\" or \"Textured\"");
    if (!style) return fail(where + "." + ctx.error);
    if (style->id < 0) return fail(where + ".id: must not be negative");
    // emplace leaves an existing entry alone, so pos->second is the first owner of the id. If
    // entries 1 and 4 both use 12, the message reads "styles[4].id: 12 is already used by
    // styles[1]".
    if (auto [pos, fresh] = ids.emplace(style->id, i); !fresh)
      return fail(fmt::format("{}.id: {} is already used by styles[{}]", where, style->id, pos->second));
    if (auto* c = dynamic_cast<SmallBallStyleColored*>(style.get()); c && !c->colorMaterial)
      return fail(where + ".colorMaterial: a colour style needs a material");
    if (auto* t = dynamic_cast<SmallBallStyleTextured*>(style.get()); t && !t->textureMaterial)
      return fail(where + ".textureMaterial: a textured style needs a material");
    styles.push_back(std::move(style));
  }
  out = std::move(styles);
  return true;
}

const std::vector<std::unique_ptr<SmallBallStyle>>* BallStyleCatalog::Load(const std::string& path,
                                                                           std::string* error) {
  // Styles are handed out by pointer to records that live as long as the app: never freed.
  static std::map<std::string, std::unique_ptr<std::vector<std::unique_ptr<SmallBallStyle>>>> cache;
  // A cached path returns at once, without reading the file again or touching error.
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();
  std::string text, readError;
  if (!Resources::ReadText(path, ".json", text, readError)) {
    if (error) *error = readError;
    return nullptr;
  }
  auto styles = std::make_unique<std::vector<std::unique_ptr<SmallBallStyle>>>();
  if (!Parse(text, path + ".json", *styles, error)) return nullptr;
  // Reached only after a successful Parse. The list sits behind its own pointer, so the address
  // handed out stays valid as more catalogues are added.
  return cache.emplace(path, std::move(styles)).first->second.get();
}

}  // namespace cf
