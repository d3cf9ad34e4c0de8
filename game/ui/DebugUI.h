#pragma once
// The debug overlay of development builds (the objects switch themselves off elsewhere): level
// jumps, the small-ball count per big ball, the UI toggle, the hand, chroma and face switches and
// the count of active balls. The switches are integers in the settings store, read and written
// directly:
//   "ShowHandDebug" (1 shows the drawing hand), "SetSmileDebug" (a face on the lasso chunk's first
//   big ball), "SetSmile2PartDebug" (face balls), "ChromaKeyDebug" (flat black background),
//   "BallsCountDebug" (small balls per big ball; bounded to ten times the level's own count),
//   "PhysicsDebugDraw" (the outlines of every physics shape over the level).
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;
class BackgroundClickHandler;
struct CameraView;
struct DynamicBatch;
class Button;
class Camera;
class InputField;
class SessionData;
class Slider;
class SpriteRenderer;
class Text;

// Whether this build carries the debug overlay.
bool IsDevelopmentBuild();

class DebugPanel : public Component {
 public:
  Ref<BackgroundClickHandler> back;
  static void Describe(Fields<DebugPanel>& f);
  void Init();
  void Show() { GetObject()->SetActive(true); }
  void Hide() { GetObject()->SetActive(false); }

 private:
  Subscription _back;
};

class AddSmallBalls : public Component {
 public:
  static constexpr const char* BallsCountDebug = "BallsCountDebug";
  Ref<Text> ballsCount;
  Ref<Slider> slider;
  static void Describe(Fields<AddSmallBalls>& f);
  void OnEnable() override;
  void OnDisable() override { _slider.Reset(); }
  // Sets the small balls per big ball to `n`, bounded to [1, ten times the level's own count].
  void Apply(int n);
  static int Bound(int n, int levelCount);

 private:
  Subscription _slider;
  int _levelCount = 0;
};

class ChromaKey : public Component {
 public:
  static constexpr const char* ChromaKeyDebug = "ChromaKeyDebug";
  // The background is the camera's clear colour here (no background material).
  Ref<Camera> camera;
  static void Describe(Fields<ChromaKey>& f);
  void Awake() override;
  void OnDisable() override;
  void Toggle();
  bool IsOn() const { return _isChanged; }

 private:
  void Apply(bool on);
  Color _baseColor;
  bool _isChanged = false;
  bool _remembered = false;
};

// Draws the outline of every physics shape over the level while its switch is on: static shapes
// green, moved ones blue, awake balls pink, sleeping ones grey, triggers yellow. A development
// build's tool: in a release build it draws nothing.
class PhysicsDebugDraw : public Renderer {
 public:
  static constexpr const char* PhysicsDebugDrawKey = "PhysicsDebugDraw";
  float lineWidth = 0.08f;  // world units
  static void Describe(Fields<PhysicsDebugDraw>& f);
  void Awake() override;
  void Toggle();
  void SetOn(bool on) { _on = on; }
  bool IsOn() const { return _on; }
  void Collect(FrameBuilder& builder) override;

 protected:
  const char* DefaultShader() const override { return "Sprite"; }

 private:
  void AddOutline(DynamicBatch& batch, const CameraView& view, const Color& color, float width, bool loop);
  bool _on = false;
  std::vector<DebugShape2D> _shapes;
  std::vector<Vec3> _points;
  std::vector<float> _widths;
  std::vector<Color> _colors;
};

class ChangerBallOnSmile : public Component {
 public:
  static constexpr const char* SetSmileDebug = "SetSmileDebug";
  TemplateRef smileTemplate;
  static void Describe(Fields<ChangerBallOnSmile>& f);
  void Start() override;
  void Toggle();
  bool IsSmile() const { return _isSmile; }

 private:
  void ApplyFace();
  bool _isSmile = false;
};

class ChangerSmallBallsOnSmile : public Component {
 public:
  static constexpr const char* SetSmileDebug = "SetSmile2PartDebug";
  TemplateRef smileTemplate;  // a small ball
  static void Describe(Fields<ChangerSmallBallsOnSmile>& f);
  void Init();
  void Toggle();
  bool IsSmile() const { return _isSmile; }

 private:
  void Apply();
  bool _isSmile = false;
};

// A face that looks happy near the cup and angry once it went past it.
class CheckCupForSmile : public Component {
 public:
  enum class State { Idle = 0, Happy = 1, Angry = 2 };
  std::shared_ptr<Sprite> spriteHappy, spriteIdle, spriteAngry;
  static void Describe(Fields<CheckCupForSmile>& f);
  void Start() override;
  void Update() override;
  static State Next(State current, float distance);
  State GetState() const { return _state; }

 private:
  Ref<SceneObject> _cup;
  State _state = State::Idle;
};

class DebugUI : public Component {
 public:
  Ref<DebugPanel> debugPanel;
  Ref<Button> btnDebugPanel, btnPrevLevel, btnNextLevel, btnToggleUI, btnChromaKey, btnShowHand,
      btnSetSmileLasso, btnChangeSmallBallsOnSmile, btnSetLevel, btnUnlockAllBalls, btnPhysicsDebug;
  Ref<InputField> inputLevelNumber;
  Ref<Text> labelActiveBalls;
  Ref<SceneObject> btnRestart, linesCounter, levelHolder, drawHand;
  Ref<ChromaKey> chromaKey;
  Ref<ChangerBallOnSmile> changerBallOnSmile;
  Ref<ChangerSmallBallsOnSmile> changerSmallBallsOnSmile;

  static void Describe(Fields<DebugUI>& f);
  void Awake() override;
  void Init(SessionData& session);
  void Update() override;

  void OnDebugPanelClick();
  // Parses the input; an integer n loads level index n - 1 (reported, no interstitial).
  void OnSetLevelClick();
  void OnLevelStep(int delta);
  void OnToggleUIClick();
  void OnShowHandClick();
  void OnUnlockAllClick();
  bool IsUiTurnedOff() const { return _uiTurnedOff; }

 private:
  bool _uiTurnedOff = false;
  Subscription _subs[11];
};

}  // namespace cf
