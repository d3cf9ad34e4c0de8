#pragma once
// A flamethrower: a burner whose flame rises along its up axis and burns every small ball that
// enters it, whatever the phase of its chunk. The flame stops at the first solid thing above each
// of its six reach rays (a wall, a drawn line; balls, bombs and other things that fans push let it
// through), so a line drawn across it smothers it down to the line.
//
// Everything is in the flamethrower's own space, which the template scales: `designBox` (a box
// collider, switched off at start) gives the flame's full height; `flameArea` (a polygon trigger)
// is reshaped each physics step from the rays; `flameMesh` (optional) draws that same shape, and
// the child "FlameParticles" flickers in it, its particles living as long as the flame reaches.
#include <array>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/feedback/SoundDelayWait.h"
#include "game/mechanics/HazardUtils.h"

namespace cf {

template <class T>
class Fields;
class AudioClip;
class AudioSource;
class BoxCollider2D;
class Collider2D;
class MeshFilter;
class ParticleSystem;
class PolygonCollider2D;

class Flamethrower : public Component {
 public:
  static constexpr int ChekRayCount = 6;
  static constexpr const char* FlameParticlesName = "FlameParticles";
  // The burner's mouth in its own space: the flame's foot, and where the rays start.
  static constexpr float HalfWidth = 0.3f;
  static constexpr float FootY = -0.325f;
  static constexpr float RayStartY = -0.225f;
  static constexpr float ParticleLifetimeScale = 0.25f;
  static constexpr hazards::SoundLimit BurnSound{0.8f, 1.3f, 0.1f, 0.05f, 0.1f};

  static void Describe(Fields<Flamethrower>& f);

  Ref<PolygonCollider2D> flameArea;
  Ref<BoxCollider2D> designBox;
  Ref<MeshFilter> flameMesh;

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter2D(Collider2D* other) override;

  // Rebuilds the flame from its rays (run each physics step).
  void Shape();
  // The flame's outline in the flamethrower's space: the foot, the six ray tops, the foot again.
  const std::array<Vec2, 9>& Outline() const { return _edgeColliderPoints; }
  float MaxHeight() const { return _maxHeight; }

 private:
  void UpdateLooks();

  std::array<Vec2, 9> _edgeColliderPoints{};
  std::array<RaycastHit2D, ChekRayCount> _rayHits{};
  Ref<AudioSource> _audioSource;
  const AudioClip* _audioClip = nullptr;
  Ref<ParticleSystem> _particles;
  float _lifetimeMin = 0.0f, _lifetimeMax = 0.0f;  // the particles' start lifetime for the full flame
  PlayGate _canPlay;
  float _maxHeight = 1.0f;
  float _reach = 1.0f;  // the shortest ray's share of the full height, for the particles
};

}  // namespace cf
