/*
 * Registers four service components with the type registry, each under a string equal to its class
 * name, so they can be referred to by name.
 */
#include "engine/templates/TypeRegistry.h"
#include "game/GameTypes.h"
#include "game/services/CrossPromoView.h"
#include "game/services/PluvioPromoWrapper.h"
#include "game/services/PromoBox.h"
#include "game/services/PromoBoxResizer.h"

namespace cf {
void RegisterServicesTypes() {
  RegisterComponent<PluvioPromoWrapper>("PluvioPromoWrapper");
  RegisterComponent<CrossPromo>("CrossPromo");
  RegisterComponent<PromoBox>("PromoBox");
  RegisterComponent<PromoBoxResizer>("PromoBoxResizer");
}
}  // namespace cf
