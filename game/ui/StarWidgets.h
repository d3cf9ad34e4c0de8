#pragma once
// The widgets that show stars and coins.
//
// - UiBurst: a little spray of sparkles (images made once, then reused) that flies out of its
//   rectangle's centre and fades; the pop of a star, the tick of the coin counter.
// - StarPanel: a row of up to three star images. On the heads-up plate stars pop in one at a time
//   as they are earned (ShowStar: a second star waits for the first one's 0.7 s pop); on the win
//   panel the level's stars grow in one after another (SetActiveStars) and, when the player goes
//   on, fly into the coin counter (MoveStars), the newly earned ones adding a coin each as they land.
// - StarCounter: the coin counter of the heads-up display, showing the displayed balance. Full-screen
//   screens borrow it (ShowOnAnotherScreen) so that it sits on top of them, and give it back where
//   it was (ReturnOnBeforeScreen). TweenCollect flies coin icons into it, one displayed coin each.
// - LevelNumAndStartHolder: the level plate at the top of the heads-up display: "LEVEL <n>", and a
//   row of stars that opens below it while the balls fall in the level's last chunk.
#include <memory>
#include <queue>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/render/Sprite.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/templates/Template.h"
#include "engine/tween/Tween.h"

namespace cf {

template <class T>
class Fields;
class CurrencyVisualData;
class GameVisualData;
class HudPlacement;
class Image;
class LocalizedText;
class RectTransform;
class SceneObject;
class SessionData;
class StarManager;
class Text;
class Transform;

class UiBurst : public Component {
 public:
  std::shared_ptr<Sprite> sprite;  // each sparkle's image (a plain square when unset)
  Color color = Color::White();
  int count = 8;
  float size = 28.0f;       // canvas units
  float distance = 110.0f;  // how far a sparkle flies, canvas units
  float duration = 0.45f;   // seconds

  static void Describe(Fields<UiBurst>& f);
  void Play();
  // Times played (tests read it).
  int Played() const { return _played; }

 private:
  std::vector<Ref<Image>> _sparks;
  std::vector<Tween> _tweens;
  int _played = 0;
};

class StarPanel : public Component {
 public:
  // Raised as each of the first `deltaStars` stars of MoveStars lands.
  Event<> OnStarFinished;

  Ref<RectTransform> starPanel;                     // the whole star group
  std::vector<Ref<RectTransform>> starsTransforms;  // the star images
  Ref<UiBurst> particleSystem;                      // played as a star pops in

  static constexpr float PopSeconds = 0.4f;
  static constexpr float PopParticleAt = 0.2f;
  static constexpr float PopPause = 0.3f;

  static void Describe(Fields<StarPanel>& f);

  RectTransform* StarPanelRect() const { return starPanel.Get(); }
  // Pops the next star in, at once or after the pop that is running.
  void ShowStar();
  // Grows in `starsCount` stars, counted from the last image backwards, 0.2 s apart after 0.5 s.
  void SetActiveStars(int starsCount);
  // Shows the first `starsCount` stars at once.
  void SetStartStarCount(int starsCount);
  // Flies every shown star into `parent` (the coin icon), shrinking it to `deltaSize`; each of the
  // first `deltaStars` to land raises OnStarFinished.
  void MoveStars(RectTransform& parent, Vec2 deltaSize, int deltaStars);
  int CurrentStarCount() const { return _currentStarCount; }
  bool IsPopping() const { return _starSequence.IsActive(); }

 private:
  RectTransform* StarAt(int index) const;
  void SetActiveStar(int index);
  int _currentStarCount = 0;
  Sequence _starSequence;
  std::queue<int> _queue;
};

class StarCounter : public Component {
 public:
  Ref<Text> starCountText;
  Ref<RectTransform> starIconRect;  // where flying icons land
  Ref<UiBurst> particle;            // played on every change of the shown number
  TemplateRef iconTemplate;         // a flying coin icon
  float collectSpread = 120.0f;     // how far a collected coin first springs out, canvas units

  static void Describe(Fields<StarCounter>& f);

  // Shows the displayed balance and follows it; remembers where the counter sits.
  void Init(GameVisualData& visual);
  void SetStar(int starCount);
  RectTransform* StarIconRect() const { return starIconRect.Get(); }
  // Moves the counter on top of `newScreen`, in its top right corner (where the heads-up layout put
  // it may be under the screen's card), and shows it.
  void ShowOnAnotherScreen(SceneObject& newScreen);
  // Puts it back where and as Init found it, as active as it was before it was lent.
  void ReturnOnBeforeScreen();
  bool IsLent() const { return _lent; }
  // Flies `amount` coin icons from `sourceTransform` into the counter; each adds one to the
  // displayed balance as it lands. Ends when the last one has landed (at once for none).
  Routine TweenCollect(Transform& sourceTransform, int amount);

 private:
  Ref<SceneObject> _startParent;
  int _starSiblingIndex = 0;
  bool _beforeState = true;
  bool _lent = false;
  Vec2 _homeAnchorMin{0.5f}, _homeAnchorMax{0.5f}, _homePivot{0.5f}, _homePosition{0.0f}, _homeSize{0.0f};
  Subscription _changed;
};

class LevelNumAndStartHolder : public Component {
 public:
  static constexpr float StartHeight = 73.6f;
  static constexpr float OpenHeight = 125.12f;
  static constexpr float OpenSeconds = 0.25f;

  Ref<LocalizedText> levelText;
  Ref<RectTransform> rectTransform;
  Ref<StarPanel> starPanel;
  // Canvas units per unit of the plate's heights (the heights above are in the units of a canvas
  // 568 wide; ours is 1080).
  float heightScale = 1.0f;

  static void Describe(Fields<LevelNumAndStartHolder>& f);

  // Closes the star row and follows the session (the row opens while the last chunk's balls fall)
  // and the rating (a star pops in for each one earned).
  void Init(SessionData& session, StarManager* stars);
  void SetLevelText(int levelNumber);
  void SetStar();
  void ShowStarPanel();
  bool IsOpen() const { return _open; }

 private:
  void OnBorderPhaseStateChanged();
  Ref<SessionData> _sessionData;
  bool _open = false;
  Sequence _openSequence;
  Subscription _borderState, _starEarned;
};

// The coin balance the scene shows (the game manager's), or null outside a level scene.
CurrencyVisualData* ShownCoins();

// Moves `rect` under `parent` so that it stays where it is on the screen (its local scale kept).
// With `centreAnchors` its anchors and pivot go to the centre of the new parent first.
void ReparentKeepingPlace(RectTransform& rect, Transform& parent, bool centreAnchors);

}  // namespace cf
