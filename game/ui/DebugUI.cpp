/*
 * Implements the debug overlay and the small components it switches. DebugUI::Init wires the
 * buttons to handlers that either act on the game, by changing the level index and restarting, or
 * call Toggle on a component. Those components keep their state as integers in the settings store,
 * read it back when they start and write it on each change, so a choice outlasts the session.
 * AddSmallBalls works from its slider and CheckCupForSmile from distance alone, with no button of
 * their own.
 */
#include "game/ui/DebugUI.h"

#include <fmt/core.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/FramePlan.h"
#include "engine/render/Lines.h"
#include "engine/render/Sprite.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/balls/BallsManager.h"
#include "game/balls/BigBall.h"
#include "game/core/ChunkedLevel.h"
#include "game/core/GameData.h"
#include "game/core/GameManager.h"
#include "game/core/LassoChunk.h"
#include "game/core/SessionData.h"
#include "game/ui/Widgets.h"

namespace cf {

// Decided when the program is compiled, by whether CUPFALL_DEVELOPMENT is defined; nothing at run
// time can change the answer.
bool IsDevelopmentBuild() {
#ifdef CUPFALL_DEVELOPMENT
  return true;
#else
  return false;
#endif
}

namespace {
// With the default fallback a switch that was never stored reads as 0, which the callers take as
// off.
int ReadSwitch(const char* key, int fallback = 0) {
  return SettingsStore::Instance().GetInt(key, fallback);
}
void WriteSwitch(const char* key, int value) {
  SettingsStore::Instance().SetInt(key, value);
  // Saved with each change instead of at exit, so the choice does not depend on an orderly
  // shutdown.
  SettingsStore::Instance().Save();
}
}  // namespace

void DebugPanel::Describe(Fields<DebugPanel>& f) {
  f.Field("back", &DebugPanel::back);
}

void DebugPanel::Init() {
  // The subscription is held in _back, which ties the handler, and the this pointer it captures,
  // to the panel.
  if (BackgroundClickHandler* b = back.Get()) _back = b->onClick.Subscribe([this] { Hide(); });
}

void AddSmallBalls::Describe(Fields<AddSmallBalls>& f) {
  f.Field("ballsCount", &AddSmallBalls::ballsCount).Field("slider", &AddSmallBalls::slider);
}

// Limits n to 1 up to ten times levelCount: with a level count of 30, 500 becomes 300 and 0
// becomes 1. A levelCount of zero or less counts as 1, which keeps the upper limit at 10 and never
// below the lower one, as std::clamp requires.
int AddSmallBalls::Bound(int n, int levelCount) {
  const int most = std::max(1, levelCount) * 10;
  return std::clamp(n, 1, most);
}

void AddSmallBalls::OnEnable() {
  // The level's own count has to be taken before Apply overwrites SmallBallsCapacity, and only
  // once. Taken again on a later enable, it would be the already changed count, and the limit
  // would grow from it: 30 raised to 300 would then allow 3000.
  if (_levelCount <= 0) _levelCount = BigBall::SmallBallsCapacity;
  Slider* s = slider.Get();
  if (s)
    _slider = s->onValueChanged.Subscribe([this](float v) {
      const int n = static_cast<int>(v);
      // The slider's value is stored as it is; Apply bounds it now and again whenever it is read
      // back, against the count in force then.
      WriteSwitch(BallsCountDebug, n);
      Apply(n);
      if (Text* t = ballsCount.Get()) t->SetText(fmt::format("{}", Bound(n, _levelCount)));
    });
  // Without a stored count the level's own stays: the slider's resting value is no choice.
  Apply(ReadSwitch(BallsCountDebug, BigBall::SmallBallsCapacity));
}

void AddSmallBalls::Apply(int n) {
  // Apply is public and may run before OnEnable, so it takes the level's count itself when none is
  // held yet.
  if (_levelCount <= 0) _levelCount = BigBall::SmallBallsCapacity;
  n = Bound(n, _levelCount);
  BigBall::SmallBallsCapacity = n;
  if (Text* t = ballsCount.Get()) t->SetText(std::to_string(n));
  // Set without notifying, or the slider's handler would call Apply again and store a value nobody
  // chose.
  if (Slider* s = slider.Get()) s->SetValueWithoutNotify(static_cast<float>(n));
}

void ChromaKey::Describe(Fields<ChromaKey>& f) {
  f.Field("camera", &ChromaKey::camera);
}

void ChromaKey::Awake() {
  if (!camera) camera = Camera::Main();
  // The original colour must be read before Apply can paint over it. Without a camera here
  // _remembered stays false, and Apply and OnDisable then leave the background alone instead of
  // writing a colour that was never read.
  if (Camera* c = camera.Get()) {
    _baseColor = c->backgroundColor;
    _remembered = true;
  }
  Apply(ReadSwitch(ChromaKeyDebug) == 1);
}

void ChromaKey::Apply(bool on) {
  _isChanged = on;
  if (Camera* c = camera.Get(); c && _remembered) c->backgroundColor = on ? Color(0, 0, 0, 1) : _baseColor;
}

void ChromaKey::Toggle() {
  Apply(!_isChanged);
  // Apply has already flipped _isChanged, so this stores the new state.
  WriteSwitch(ChromaKeyDebug, _isChanged ? 1 : 0);
}

// Puts the camera's colour back but leaves the stored switch as it is, so the next Awake still
// finds the choice.
void ChromaKey::OnDisable() {
  if (Camera* c = camera.Get(); c && _remembered) c->backgroundColor = _baseColor;
}

void PhysicsDebugDraw::Describe(Fields<PhysicsDebugDraw>& f) {
  f.Inherit<Renderer>().Field("lineWidth", &PhysicsDebugDraw::lineWidth);
}

void PhysicsDebugDraw::Awake() {
  _on = IsDevelopmentBuild() && ReadSwitch(PhysicsDebugDrawKey) == 1;
}

void PhysicsDebugDraw::Toggle() {
  _on = !_on;
  WriteSwitch(PhysicsDebugDrawKey, _on ? 1 : 0);
}

// Draws _points as one ribbon. BuildRibbon receives three bare pointers and a single count, so
// widths and colours are refilled to exactly the number of points. The points themselves are
// untouched, which lets a caller draw the same line twice.
void PhysicsDebugDraw::AddOutline(DynamicBatch& batch, const CameraView& view, const Color& color,
                                  float width, bool loop) {
  _widths.assign(_points.size(), width);
  _colors.assign(_points.size(), color);
  BuildRibbon(batch, view, _points.data(), _widths.data(), _colors.data(), _points.size(), loop);
}

void PhysicsDebugDraw::Collect(FrameBuilder& builder) {
  // Toggle and SetOn do not look at the build, so the test here is what keeps a release build from
  // drawing.
  if (!_on || !IsDevelopmentBuild()) return;
  Physics2D::CollectDebugShapes(_shapes);
  if (_shapes.empty()) return;
  // The shapes are flat, so they are all drawn at this object's own depth, in one batch.
  const float z = GetTransform().Position().z;
  DynamicBatch& batch = builder.Dynamic(MaterialFor(0), nullptr, sortingOrder, Vec3(0.0f, 0.0f, z));
  const CameraView& view = builder.View();
  constexpr int kCircleSegments = 20;
  for (const DebugShape2D& s : _shapes) {
    Color color = s.state == DebugShape2D::State::Static      ? Color(0.35f, 0.95f, 0.45f, 0.9f)
                  : s.state == DebugShape2D::State::Kinematic ? Color(0.35f, 0.65f, 1.0f, 0.9f)
                  : s.state == DebugShape2D::State::Awake     ? Color(1.0f, 0.45f, 0.75f, 0.9f)
                                                              : Color(0.6f, 0.6f, 0.6f, 0.9f);
    // Being a trigger outranks the body's state, so a sleeping trigger is yellow too, not grey.
    if (s.trigger) color = Color(1.0f, 0.85f, 0.2f, 0.75f);
    // The buffer is shared by all shapes; without this the outline would run on from the previous
    // one.
    _points.clear();
    switch (s.kind) {
      case DebugShape2D::Kind::Circle: {
        // A circle out of view is skipped before its points are worked out; the continue moves on
        // to the next shape, not just out of the switch.
        if (!view.SphereVisible(Vec3(s.v[0], z), s.radius)) continue;
        // Twenty points lie 18 degrees apart, from 0 to 342. The closing edge comes from the loop
        // flag, so the first point is not repeated.
        for (int i = 0; i < kCircleSegments; ++i) {
          const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(kCircleSegments);
          _points.emplace_back(s.v[0].x + s.radius * std::cos(a), s.v[0].y + s.radius * std::sin(a), z);
        }
        AddOutline(batch, view, color, lineWidth, true);
        break;
      }
      case DebugShape2D::Kind::Polygon:
        for (int i = 0; i < s.count; ++i) _points.emplace_back(s.v[i], z);
        AddOutline(batch, view, color, lineWidth, true);
        break;
      case DebugShape2D::Kind::Segment: {
        _points.emplace_back(s.v[0], z);
        _points.emplace_back(s.v[1], z);
        // The band a segment's thickness sweeps, faint, under its centre line.
        if (s.radius > lineWidth)
          AddOutline(batch, view, Color(color.r, color.g, color.b, 0.25f), 2.0f * s.radius, false);
        // The same two points serve again, and the order puts this line after the band. With
        // lineWidth 0.08 and a radius of 0.25, the band is 0.5 wide; a radius of 0.08 or less gets
        // the line alone.
        AddOutline(batch, view, color, lineWidth, false);
        break;
      }
    }
  }
}

void ChangerBallOnSmile::Describe(Fields<ChangerBallOnSmile>& f) {
  f.Field("smileTemplate", &ChangerBallOnSmile::smileTemplate);
}

void ChangerBallOnSmile::Start() {
  _isSmile = ReadSwitch(SetSmileDebug) == 1;
  if (!_isSmile) return;
  Ref<ChangerBallOnSmile> self(this);
  // The lambda captures nothing and takes the Ref as a parameter, because a coroutine's frame
  // keeps its parameters while the closure is gone once this statement ends. The Ref is asked
  // again after the wait, in case the component went away meanwhile.
  StartRoutine([](Ref<ChangerBallOnSmile> me) -> Routine {
    co_await WaitSeconds(0.02f);
    if (ChangerBallOnSmile* c = me.Get()) c->ApplyFace();
  }(self));
}

void ChangerBallOnSmile::Toggle() {
  _isSmile = !_isSmile;
  WriteSwitch(SetSmileDebug, _isSmile ? 1 : 0);
  if (_isSmile) ApplyFace();
}

void ChangerBallOnSmile::ApplyFace() {
  GameManager* gm = GameManager::Instance();
  ChunkedLevel* level = gm ? gm->GetLevelInfo() : nullptr;
  LassoChunk* lasso = level ? level->GetLassoChunk() : nullptr;
  // The list is tested for being empty before front() is used, which needs at least one element.
  // ApplyFace gives up silently at any missing link and does not try again by itself.
  if (!lasso || lasso->GetBigBalls().empty()) return;
  BigBall* ball = lasso->GetBigBalls().front().Get();
  const Template* t = smileTemplate.Get();
  if (!ball || !t) return;
  Instantiate(*ball->GetScene(), *t, &ball->GetTransform());
}

void ChangerSmallBallsOnSmile::Describe(Fields<ChangerSmallBallsOnSmile>& f) {
  f.Field("smileTemplate", &ChangerSmallBallsOnSmile::smileTemplate);
}

// Called from DebugUI::Init rather than by a start event of its own, so the stored choice takes
// effect only once the overlay is initialised.
void ChangerSmallBallsOnSmile::Init() {
  _isSmile = ReadSwitch(SetSmileDebug) == 1;
  if (_isSmile) Apply();
}

void ChangerSmallBallsOnSmile::Toggle() {
  _isSmile = !_isSmile;
  WriteSwitch(SetSmileDebug, _isSmile ? 1 : 0);
  if (_isSmile) Apply();
}

void ChangerSmallBallsOnSmile::Apply() {
  GameManager* gm = GameManager::Instance();
  BallsManager* balls = gm ? gm->GetBallsManager() : nullptr;
  // An unset template is refused, so the manager keeps the one it has instead of losing it.
  if (!balls || !smileTemplate.IsSet()) return;
  balls->ballTemplate = smileTemplate;
}

void CheckCupForSmile::Describe(Fields<CheckCupForSmile>& f) {
  f.Field("spriteHappy", &CheckCupForSmile::spriteHappy)
      .Field("spriteIdle", &CheckCupForSmile::spriteIdle)
      .Field("spriteAngry", &CheckCupForSmile::spriteAngry);
}

// Anger needs an earlier approach. Distances of 20, 14, 16 and 14 starting from Idle give Idle,
// Happy, Angry and Happy: beyond 15 an Idle face stays Idle, while a Happy one turns Angry. At
// exactly 15 an Angry face stays Angry and the others become Idle.
CheckCupForSmile::State CheckCupForSmile::Next(State current, float d) {
  if (d < 15.0f) return State::Happy;
  if (d > 15.0f) return current == State::Idle ? State::Idle : State::Angry;
  return current == State::Angry ? State::Angry : State::Idle;
}

void CheckCupForSmile::Start() {
  // The cup is looked up by name once; if none is found, Update returns early and the face keeps
  // its sprite.
  if (Scene* s = GetScene()) _cup = s->Find("FinishTriggerCup");
  _state = State::Idle;
}

void CheckCupForSmile::Update() {
  SceneObject* cup = _cup.Get();
  if (!cup) return;
  const float d = glm::length(cup->GetTransform().Position() - GetTransform().Position());
  const State next = Next(_state, d);
  // The sprite is assigned only on a change of state, so until the first change the renderer shows
  // whatever it was set up with.
  if (next == _state) return;
  _state = next;
  const std::shared_ptr<Sprite>& sprite = next == State::Happy   ? spriteHappy
                                          : next == State::Angry ? spriteAngry
                                                                 : spriteIdle;
  if (SpriteRenderer* r = GetComponent<SpriteRenderer>()) r->sprite = sprite;
}

void DebugUI::Describe(Fields<DebugUI>& f) {
  f.Field("debugPanel", &DebugUI::debugPanel)
      .Field("btnDebugPanel", &DebugUI::btnDebugPanel)
      .Field("btnPrevLevel", &DebugUI::btnPrevLevel)
      .Field("btnNextLevel", &DebugUI::btnNextLevel)
      .Field("btnToggleUI", &DebugUI::btnToggleUI)
      .Field("btnChromaKey", &DebugUI::btnChromaKey)
      .Field("btnShowHand", &DebugUI::btnShowHand)
      .Field("btnSetSmileLasso", &DebugUI::btnSetSmileLasso)
      .Field("btnChangeSmallBallsOnSmile", &DebugUI::btnChangeSmallBallsOnSmile)
      .Field("btnSetLevel", &DebugUI::btnSetLevel)
      .Field("btnUnlockAllBalls", &DebugUI::btnUnlockAllBalls)
      .Field("btnPhysicsDebug", &DebugUI::btnPhysicsDebug)
      .Field("inputLevelNumber", &DebugUI::inputLevelNumber)
      .Field("labelActiveBalls", &DebugUI::labelActiveBalls)
      .Field("btnRestart", &DebugUI::btnRestart)
      .Field("linesCounter", &DebugUI::linesCounter)
      .Field("levelHolder", &DebugUI::levelHolder)
      .Field("drawHand", &DebugUI::drawHand)
      .Field("chromaKey", &DebugUI::chromaKey)
      .Field("changerBallOnSmile", &DebugUI::changerBallOnSmile)
      .Field("changerSmallBallsOnSmile", &DebugUI::changerSmallBallsOnSmile);
}

void DebugUI::Awake() {
  // A release build has no debug overlay at all.
  if (!IsDevelopmentBuild()) GetObject()->SetActive(false);
}

void DebugUI::Init(SessionData&) {
  int i = 0;
  auto wire = [&](Ref<Button>& b, std::function<void()> fn) {
    if (Button* button = b.Get()) _subs[i] = button->onClick.Subscribe(std::move(fn));
    // Advances even when a button is missing, so each button keeps its fixed slot in _subs. The
    // eleven calls below fill the array exactly; another button needs a larger array.
    ++i;
  };
  wire(btnPrevLevel, [this] { OnLevelStep(-1); });
  wire(btnNextLevel, [this] { OnLevelStep(+1); });
  wire(btnDebugPanel, [this] { OnDebugPanelClick(); });
  wire(btnToggleUI, [this] { OnToggleUIClick(); });
  wire(btnChromaKey, [this] {
    if (ChromaKey* c = chromaKey.Get()) c->Toggle();
  });
  wire(btnShowHand, [this] { OnShowHandClick(); });
  wire(btnSetSmileLasso, [this] {
    if (ChangerBallOnSmile* c = changerBallOnSmile.Get()) c->Toggle();
  });
  wire(btnChangeSmallBallsOnSmile, [this] {
    if (ChangerSmallBallsOnSmile* c = changerSmallBallsOnSmile.Get()) c->Toggle();
  });
  wire(btnSetLevel, [this] { OnSetLevelClick(); });
  wire(btnUnlockAllBalls, [this] { OnUnlockAllClick(); });
  wire(btnPhysicsDebug, [this] {
    // The drawer is not one of the overlay's fields, so it is looked up in the scene at each
    // click.
    if (Scene* scene = GetObject()->GetScene())
      if (PhysicsDebugDraw* d = scene->FindComponentOfType<PhysicsDebugDraw>()) d->Toggle();
  });
  if (DebugPanel* p = debugPanel.Get()) p->Init();
  if (SceneObject* hand = drawHand.Get()) hand->SetActive(ReadSwitch("ShowHandDebug") == 1);
  if (ChangerSmallBallsOnSmile* c = changerSmallBallsOnSmile.Get()) c->Init();
}

void DebugUI::Update() {
  Text* label = labelActiveBalls.Get();
  GameManager* gm = GameManager::Instance();
  BallsManager* balls = gm ? gm->GetBallsManager() : nullptr;
  if (label && balls) label->SetText(fmt::format("Balls: {}", balls->GetActiveBallsAmount()));
}

// Fills the input with the current level counted from 1, so index 0 reads "1", matching what
// OnSetLevelClick accepts. Without game data it also shows 1.
void DebugUI::OnDebugPanelClick() {
  if (InputField* input = inputLevelNumber.Get())
    input->SetText(std::to_string((GameData::HasInst() ? GameData::Inst().GetCurrentLevelIndex() : 0) + 1));
  if (DebugPanel* p = debugPanel.Get()) p->Show();
}

void DebugUI::OnSetLevelClick() {
  InputField* input = inputLevelNumber.Get();
  if (!input || !GameData::HasInst()) return;
  const std::string& text = input->GetText();
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise reject a good number.
  errno = 0;
  const long n = std::strtol(text.c_str(), &end, 10);
  // Each test catches its own case: an empty text, where end already points at the terminator;
  // trailing characters, as in "12a"; overflow; and a number outside 1 to kMaxLevelIndex + 1. The
  // range also makes the cast to int below sound. "5" passes and sets index 4.
  if (text.empty() || *end != '\0' || errno != 0 || n < 1 || n > GameData::kMaxLevelIndex + 1) {
    Log::Warning("DebugUI: \"" + text + "\" is not a level number");
    return;
  }
  GameData::Inst().SetCurrentLevelIndex(static_cast<int>(n) - 1);
  if (GameManager* gm = GameManager::Instance()) gm->Restart(true);
}

// Only the sign of delta counts: any positive value moves one level on, anything else one level
// back.
void DebugUI::OnLevelStep(int delta) {
  if (!GameData::HasInst()) return;
  if (delta > 0)
    GameData::Inst().IncCurrentLevelIndex();
  else
    GameData::Inst().DecCurrentLevelIndex();
  if (GameManager* gm = GameManager::Instance()) gm->Restart(true);
}

void DebugUI::OnToggleUIClick() {
  _uiTurnedOff = !_uiTurnedOff;
  // Pointers to the fields are listed, so no Ref is copied; an object that is not set is skipped.
  for (Ref<SceneObject>* o : {&btnRestart, &linesCounter, &levelHolder})
    if (SceneObject* obj = o->Get()) obj->SetActive(!_uiTurnedOff);
}

void DebugUI::OnShowHandClick() {
  // The next state comes from the store, not from whether the hand is active; any value other than
  // 1 counts as off and turns it on.
  const int next = ReadSwitch("ShowHandDebug") == 1 ? 0 : 1;
  WriteSwitch("ShowHandDebug", next);
  if (SceneObject* hand = drawHand.Get()) hand->SetActive(next == 1);
}

void DebugUI::OnUnlockAllClick() {
  Log::Warning("DebugUI: there are no skins to unlock yet");
}

}  // namespace cf
