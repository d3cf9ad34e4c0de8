#include "game/services/PluvioPromoWrapper.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"
#include "game/core/PluvioGameConfig.h"
#include "game/services/PromoBox.h"
#include "kit/Pluvio.h"

namespace cf {

void PluvioPromoWrapper::Describe(Fields<PluvioPromoWrapper>& f) {
  f.Field("pluvioPromo", &PluvioPromoWrapper::pluvioPromo);
}

void PluvioPromoWrapper::Awake() {
  HidePluvioPromo();
}

void PluvioPromoWrapper::ShowPluvioPromo() {
  StopShowChecks();
  if (PluvioGameConfig::Current().pluvioPromoEnabled != 1) {
    HidePluvioPromo();
    return;
  }
  _corTimerShowPluvioPromo = StartRoutine(ShowPluvioPromoHelper());
}

void PluvioPromoWrapper::HidePluvioPromo() {
  if (PromoBox* box = pluvioPromo.Get()) box->Hide();
  StopShowChecks();
}

void PluvioPromoWrapper::StopShowChecks() {
  if (_corTimerShowPluvioPromo.IsSet()) StopRoutine(_corTimerShowPluvioPromo);
  _corTimerShowPluvioPromo = {};
}

Routine PluvioPromoWrapper::ShowPluvioPromoHelper() {
  // The routine dies with the wrapper and when its object is switched off, so "still active" is
  // this loop running at all; the rate-app test is the one that ends it.
  while (IsActiveAndEnabled() && !Pluvio::IsRateAppPopupShown()) co_await NextFrame();
  co_await WaitSeconds(static_cast<float>(PluvioGameConfig::Current().pluvioPromoIdleTimeSecond));
  _corTimerShowPluvioPromo = {};
  if (PromoBox* box = pluvioPromo.Get()) box->Show();
}

}  // namespace cf
