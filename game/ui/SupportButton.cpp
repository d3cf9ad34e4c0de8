/*
 * Hooks a button's click as the component wakes, and answers it by opening the support page.
 */
#include "game/ui/SupportButton.h"

#include "engine/templates/Fields.h"
#include "engine/ui/Selectable.h"
#include "kit/Pluvio.h"

namespace cf {

void SupportButton::Describe(Fields<SupportButton>& f) {
  f.Field("support", &SupportButton::support).Field("extra", &SupportButton::extra);
}

void SupportButton::Awake() {
  if (!support) support = GetComponent<Button>();
  // The handler captures this, so OnDestroy resets _click; with no button found, nothing is
  // subscribed.
  if (Button* b = support.Get()) _click = b->onClick.Subscribe([this] { OpenSupport(); });
}

void SupportButton::OpenSupport() {
  (void)Pluvio::OpenSupportPage(extra);
}

}  // namespace cf
