#pragma once
// Shows the cross-promotion box on the win screen after an idle wait, never to a player who has
// not been offered rating the app yet.
//
// ShowPluvioPromo (the win panel shows): with the remote switch pluvioPromoEnabled not 1 the box
// stays hidden. Otherwise an idle wait starts: frame after frame while the wrapper is active and
// the kit says the rate-app popup was never shown; once either fails, pluvioPromoIdleTimeSecond
// seconds more, then the box shows (PromoBox::Show; it stays hidden without a creative).
// HidePluvioPromo (the win panel hides, Next is pressed) hides the box and stops the wait;
// StopShowChecks only stops the wait. The wait dies with the wrapper.
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class PromoBox;

class PluvioPromoWrapper : public Component {
 public:
  Ref<PromoBox> pluvioPromo;

  static void Describe(Fields<PluvioPromoWrapper>& f);
  void Awake() override;

  void ShowPluvioPromo();
  void HidePluvioPromo();
  void StopShowChecks();
  bool IsWaiting() const { return _corTimerShowPluvioPromo.IsSet(); }

 private:
  Routine ShowPluvioPromoHelper();

  RoutineHandle _corTimerShowPluvioPromo;
};

}  // namespace cf
