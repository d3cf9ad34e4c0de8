/*
 * Runs a star-rating prompt. A clicked star raises its event, the bar turns the star's position
 * into a rating, repaints the row and raises Rated, and the panel then makes its rate button live.
 * Show wires the buttons and the bar and starts the timer that reveals the close button; Close
 * undoes that wiring before it hides the panel and calls the kit. The rating stays in the bar and
 * is read only when the rate button is clicked.
 */
#include "game/ui/RateUsPanel.h"

#include "engine/core/Log.h"
#include "engine/core/Url.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "kit/Pluvio.h"

namespace cf {

void StarItem::Describe(Fields<StarItem>& f) {
  f.Field("image", &StarItem::image)
      .Field("button", &StarItem::button)
      .Field("emptyColor", &StarItem::emptyColor)
      .Field("fullColor", &StarItem::fullColor)
      .Field("defaultState", &StarItem::defaultState);
}

// References set by the designer win; the object's own components fill in only the missing ones.
// Each enabling also puts the star back to its default state.
void StarItem::OnEnable() {
  if (!image) image = Ref<Graphic>(GetComponent<Graphic>());
  if (!button) button = Ref<Button>(GetComponent<Button>());
  if (Button* b = button.Get()) _click = b->onClick.Subscribe([this] { Clicked.Raise(); });
  SetActive(defaultState);
}

void StarItem::SetActive(bool on) {
  _active = on;
  if (Graphic* g = image.Get()) g->color = on ? fullColor : emptyColor;
}

void StarsBar::Describe(Fields<StarsBar>& f) {
  f.Field("stars", &StarsBar::stars);
}

void StarsBar::Start() {
  _clicks.clear();
  // The rating comes from the slot, not from a count of filled slots: with slot 0 unset, the star
  // in slot 2 still gives 3.
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (StarItem* s = stars[i].Get())
      _clicks.push_back(s->Clicked.Subscribe([this, k = static_cast<int>(i) + 1] { OnStarSelect(k); }));
}

void StarsBar::OnStarSelect(int starRating) {
  _rating = starRating;
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (StarItem* s = stars[i].Get()) s->SetActive(static_cast<int>(i) < starRating);
  // Raised last, so listeners already see the new rating and colours.
  Rated.Raise();
}

bool& RateUsPanel::OfferedAtLevelStart() {
  static bool offered = true;
  return offered;
}

void RateUsPanel::Describe(Fields<RateUsPanel>& f) {
  f.Field("rateButton", &RateUsPanel::rateButton)
      .Field("closeButton", &RateUsPanel::closeButton)
      .Field("starsBar", &RateUsPanel::starsBar)
      .Field("storePageUrl", &RateUsPanel::storePageUrl)
      .Field("applicationId", &RateUsPanel::applicationId);
}

void RateUsPanel::SetRateButtonLive(bool live) {
  Button* b = rateButton.Get();
  if (!b) return;
  b->interactable = live;
  if (Graphic* g = b->GetComponent<Graphic>()) g->raycastTarget = live;
}

void RateUsPanel::Show() {
  if (Button* b = rateButton.Get()) _rate = b->onClick.Subscribe([this] { OnRateButtonClick(); });
  if (Button* b = closeButton.Get()) {
    _close = b->onClick.Subscribe([this] { OnCloseButtonClick(); });
    b->GetObject()->SetActive(false);
  }
  SetRateButtonLive(false);
  UIScreen::Show();
  if (StarsBar* bar = starsBar.Get()) _rated = bar->Rated.Subscribe([this] { OnRated(); });
  // A timer left from an earlier Show would reveal the close button too soon.
  if (_closeTimer.IsSet()) StopRoutine(_closeTimer);
  // The panel is passed as a parameter, not captured: a coroutine keeps its parameters in its own
  // frame, while captures would die with this temporary lambda during the wait.
  _closeTimer = StartRoutine([](Ref<RateUsPanel> me) -> Routine {
    co_await WaitSeconds(CLOSE_BUTTON_DELAY);
    if (RateUsPanel* p = me.Get()) {
      p->_closeTimer = {};
      if (Button* b = p->closeButton.Get()) b->GetObject()->SetActive(true);
    }
  }(Ref<RateUsPanel>(this)));
}

void RateUsPanel::OnRated() {
  SetRateButtonLive(true);
}

bool RateUsPanel::CanReview() const {
  const StarsBar* bar = starsBar.Get();
  // A rating of 4 passes and 3 does not; without a bar the answer is false.
  return bar && bar->Rating() > 3;
}

std::string RateUsPanel::GetStoreUrl() const {
  if (storePageUrl.empty() || applicationId.empty()) return {};
  return AppendQueryValue(storePageUrl, "id", applicationId);
}

void RateUsPanel::OnRateButtonClick() {
  if (CanReview()) {
    const std::string url = GetStoreUrl();
    if (url.empty())
      Log::Warning("RateUsPanel: no store page to open");
    else
      Pluvio::OpenCustomUrl(url);
  }
  Close();
}

void RateUsPanel::Close() {
  _rate.Reset();
  _close.Reset();
  _rated.Reset();
  if (_closeTimer.IsSet()) {
    StopRoutine(_closeTimer);
    _closeTimer = {};
  }
  Hide();
  Pluvio::showCustomRateAppPopup(0);
  Pluvio::showBanner();
}

}  // namespace cf
