#pragma once
// Ball skins. A style dresses a small ball: a plain colour (one shared material, the colour in
// per-renderer properties), a textured mesh, or a separate model object shown instead of the ball
// mesh. Inactive balls wear the shared grey look of every style until they wake up.
//
// Styles are data assets, loaded once per run of the app from a catalogue file
// ("Configuration/BallStyles") and never freed, so the skins records may keep pointers to them
// across every scene reload. They hold no per-ball state: every operation is const.
//
// Catalogue file:
//   { "styles": [
//       { "kind": "Colored", "id": 0, "unlockType": "UnlockedByDefault", "tier": "Common",
//         "sprite": "Textures/Skins/Red", "rotationMin": [0, 0, 0], "rotationMax": [0, 0, 360],
//         "colorMaterial": "Materials/Balls/Red", "colorMaterialAlternative": "Materials/Balls/Pink" },
//       { "kind": "Textured", "id": 12, "textureMaterial": "Materials/Balls/Beach", "mesh": "Sphere",
//         "instancingVariant": "Simple", "mainColor": "#FFC040" },
//       { "kind": "Model", "id": 13, "model": "Templates/Balls/Models/Planet", "mainColor": "#40A0FF" } ] }
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"
#include "engine/routines/Routine.h"
#include "engine/templates/Template.h"

namespace cf {

class SmallBall;
class BallTrailComponent;
class BallsManager;
class MeshRenderer;

// Which per-renderer properties a textured style fills.
enum class BallInstancingVariant { Specular = 0, Simple = 1 };

class SmallBallStyle {
 public:
  enum class UnlockType { Coins = 0, UnlockedByDefault = 1 };
  enum class Tier { Common = 0, Rare = 1 };

  virtual ~SmallBallStyle() = default;
  static void Describe(Fields<SmallBallStyle>& f);

  int id = 0;  // skin identifier; the skins records size their stored arrays by the highest id
  UnlockType unlockType = UnlockType::Coins;
  Tier tier = Tier::Common;
  SpritePtr sprite;  // shop icon, may be null
  // Range of a ball's random rotation, Euler degrees per axis.
  Vec3 rotationMin{0.0f};
  Vec3 rotationMax{0.0f};

  // Dresses the ball (and its trail, which may be null) for its current state.
  virtual void Apply(SmallBall& ball, BallTrailComponent* trail) const = 0;
  // Runs on the waking ball: plays the activation effect towards the activator and turns the
  // inactive look into this style's look over `duration` seconds.
  virtual Routine BallActivation(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                                 float duration) const = 0;
  // The burst of a popped ball, tinted with this style's colour.
  virtual void CreateBallPopEffect(BallsManager& ballsManager, Vec3 position, Vec2 direction) const;
  // The colour that effects of this style are tinted with.
  virtual Color ObtainColorForEffects() const = 0;

  static MaterialPtr ObtainInactiveMaterial();
  static MeshPtr ObtainDefaultMesh();
  // Renderer on, default mesh back, the model object (if any) gone.
  static void ResetStyle(SmallBall& ball);

 protected:
  // The shared grey look: inactive material properties on the renderer, a white trail.
  static void ApplyInactiveLook(SmallBall& ball, BallTrailComponent* trail);
  // Activation of the styles that switch at once: the effect tinted `color`, then Apply.
  Routine ActivateAtOnce(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos, Color color) const;
};

// A plain colour: the shared base material, coloured per renderer from `colorMaterial` (or, on
// about half of the balls, from `colorMaterialAlternative` when it is set).
class SmallBallStyleColored final : public SmallBallStyle {
 public:
  static void Describe(Fields<SmallBallStyleColored>& f);

  MaterialPtr colorMaterial;
  MaterialPtr colorMaterialAlternative;  // optional

  // Draws again on every call.
  const MaterialPtr& ObtainMaterial() const;

  void Apply(SmallBall& ball, BallTrailComponent* trail) const override;
  Routine BallActivation(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                         float duration) const override;
  Color ObtainColorForEffects() const override;
};

// A model object shown instead of the ball's own mesh.
class SmallBallStyleModel final : public SmallBallStyle {
 public:
  static void Describe(Fields<SmallBallStyleModel>& f);

  TemplateRef model;
  Color mainColor = Color::White();

  void Apply(SmallBall& ball, BallTrailComponent* trail) const override;
  Routine BallActivation(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                         float duration) const override;
  Color ObtainColorForEffects() const override { return mainColor; }
};

// A textured material, optionally on a mesh of its own.
class SmallBallStyleTextured final : public SmallBallStyle {
 public:
  static void Describe(Fields<SmallBallStyleTextured>& f);

  MeshPtr mesh;  // optional
  MaterialPtr textureMaterial;
  BallInstancingVariant instancingVariant = BallInstancingVariant::Specular;
  Color mainColor = Color::White();

  void Apply(SmallBall& ball, BallTrailComponent* trail) const override;
  Routine BallActivation(SmallBall* ball, BallTrailComponent* trail, Vec3 otherBallPos,
                         float duration) const override;
  Color ObtainColorForEffects() const override { return mainColor; }
};

// Catalogues of styles by resource path, loaded on first request and kept for the whole run.
class BallStyleCatalog {
 public:
  // The styles of the file, in file order; null with `error` set (file, style index, field) when
  // the file is missing or broken. A failed file is not cached, so a fixed file loads next time.
  static const std::vector<std::unique_ptr<SmallBallStyle>>* Load(const std::string& path,
                                                                  std::string* error);
  // Parses catalogue text (tests, tools).
  static bool Parse(const std::string& text, const std::string& nameForErrors,
                    std::vector<std::unique_ptr<SmallBallStyle>>& out, std::string* error);
};

template <>
struct EnumNames<SmallBallStyle::UnlockType> {
  static const std::vector<std::pair<std::string, int>>& List();
};
template <>
struct EnumNames<SmallBallStyle::Tier> {
  static const std::vector<std::pair<std::string, int>>& List();
};
template <>
struct EnumNames<BallInstancingVariant> {
  static const std::vector<std::pair<std::string, int>>& List();
};

}  // namespace cf
