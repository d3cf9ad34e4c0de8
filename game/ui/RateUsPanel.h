#pragma once
// The game's own rate-the-app panel, offered at a level start once the player has come far enough
// (GameManager) and never again once closed: five stars, a rate button that wakes when a star is
// chosen, and a close button that shows two seconds after the panel. Four or five stars open the
// store page; fewer just close. Whether it was shown lives in the kit, not in the game's storage.
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Object.h"
#include "game/ui/Widgets.h"

namespace cf {

template <class T>
class Fields;
class Button;
class Graphic;

// One star: a button whose graphic takes the full or the empty colour.
class StarItem : public Component {
 public:
  Ref<Graphic> image;
  Ref<Button> button;
  Color emptyColor{0.42f, 0.45f, 0.62f, 1.0f}, fullColor{1.0f, 0.8f, 0.2f, 1.0f};
  bool defaultState = false;
  Event<> Clicked;

  static void Describe(Fields<StarItem>& f);
  void OnEnable() override;
  void OnDisable() override { _click.Reset(); }
  bool Active() const { return _active; }
  void SetActive(bool on);

 private:
  Subscription _click;
  bool _active = false;
};

class StarsBar : public Component {
 public:
  std::vector<Ref<StarItem>> stars;  // in order, first = one star
  Event<> Rated;

  static void Describe(Fields<StarsBar>& f);
  void Start() override;
  int Rating() const { return _rating; }
  // Chooses `starRating` stars (1-based): the first ones full, the rest empty; raises Rated.
  void OnStarSelect(int starRating);

 private:
  std::vector<Subscription> _clicks;
  int _rating = 0;
};

class RateUsPanel : public UIScreen {
 public:
  static constexpr float CLOSE_BUTTON_DELAY = 2.0f;  // seconds
  // Whether a level start offers the panel (on in the game; hosts that play levels as test data,
  // headless runs and renders, switch it off so that no panel covers the level).
  static bool& OfferedAtLevelStart();
  Ref<Button> rateButton, closeButton;
  Ref<StarsBar> starsBar;
  // The store's app page and the query value "id" the page takes (data, not code).
  std::string storePageUrl, applicationId;

  static void Describe(Fields<RateUsPanel>& f);
  void Show() override;
  void Close();
  bool CanReview() const;
  // storePageUrl with "id" set to applicationId; empty when either is missing.
  std::string GetStoreUrl() const;
  void OnRateButtonClick();
  void OnCloseButtonClick() { Close(); }
  void OnRated();

 private:
  void SetRateButtonLive(bool live);
  Subscription _rate, _close, _rated;
  RoutineHandle _closeTimer;
};

}  // namespace cf
