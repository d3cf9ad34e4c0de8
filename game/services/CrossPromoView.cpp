/*
 * Joins the promotion box to the CrossPromoService singleton in both directions: the box asks for
 * a creative, and its shown and hidden events become service calls. No rotation state is stored
 * here.
 */
#include "game/services/CrossPromoView.h"

#include "engine/templates/Fields.h"
#include "engine/ui/Selectable.h"
#include "engine/video/VideoPlayer.h"
#include "game/services/CrossPromoService.h"

namespace cf {

std::optional<PromoCreative> CrossPromoSource::CreativeToShow() {
  const CrossPromoService& s = CrossPromoService::Instance();
  // Only peeks, so asking does not advance the rotation. The -1 must be caught before the cast
  // below, where it would become a huge index.
  const int next = s.IsAvailable() ? s.NextReadyLine() : -1;
  if (next < 0) return std::nullopt;
  const CrossPromoResponseLine& line = s.Lines()[static_cast<std::size_t>(next)];
  return PromoCreative{line.ExternalId, CrossPromoService::CachePath(line.LocalName()), line.ClickUrl};
}

// The creative passed in is ignored, as Click takes no argument and relies on the service's own
// state.
void CrossPromoSource::OnCreativeClicked(const PromoCreative&) {
  CrossPromoService::Instance().Click();
}

void CrossPromoSource::Install() {
  PromoBox::SetSource(std::make_shared<CrossPromoSource>());
}

void CrossPromo::Describe(Fields<CrossPromo>& f) {
  f.Field("videoPlayer", &CrossPromo::videoPlayer).Field("button", &CrossPromo::button);
}

void CrossPromo::OnLoaded() {
  if (PromoBox* box = GetComponent<PromoBox>()) {
    // The callback captures this, so its subscription is held in a member and ends with the
    // component.
    _shown = box->CreativeShown.Subscribe([this](const PromoCreative&) { Show(); });
    _hidden = box->CreativeHidden.Subscribe([this] { Hide(); });
  }
  if (VideoPlayer* player = videoPlayer.Get())
    _playerError = player->errorReceived.Subscribe([](VideoPlayer& p, const std::string& message) {
      CrossPromoService::Instance().OnVideoPlayerError(p, message);
    });
}

void CrossPromo::OnDestroy() {
  Hide();
}

void CrossPromo::Show() {
  CrossPromoService::Instance().Show(GetObject(), button.Get(), videoPlayer.Get());
}

void CrossPromo::Hide() {
  // If box A showed, then box B, destroying A must not hide B: ShowsOn(A) is false by then.
  if (CrossPromoService::Instance().ShowsOn(GetObject())) CrossPromoService::Instance().Hide();
}

}  // namespace cf
