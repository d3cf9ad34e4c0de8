/*
 * Shows and hides the promotion box around the creative held in _showing. The source sits in one
 * static slot shared by every box, so Show and Click use whichever source is set at that moment.
 */
#include "game/services/PromoBox.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/Fields.h"

namespace cf {
namespace {
std::shared_ptr<PromoCreativeSource>& SourceSlot() {
  static std::shared_ptr<PromoCreativeSource> source;
  return source;
}
}  // namespace

void PromoBox::SetSource(std::shared_ptr<PromoCreativeSource> source) {
  SourceSlot() = std::move(source);
}

PromoCreativeSource* PromoBox::Source() {
  return SourceSlot().get();
}

void PromoBox::Describe(Fields<PromoBox>&) {}

bool PromoBox::Show() {
  // Held for the call: a source replaced from its own callback stays alive until it returns.
  std::shared_ptr<PromoCreativeSource> source = SourceSlot();
  std::optional<PromoCreative> creative = source ? source->CreativeToShow() : std::nullopt;
  if (!creative) {
    Hide();
    return false;
  }
  _showing = std::move(creative);
  // The object goes on before the source and the listeners are told, so they find the box already
  // active.
  GetObject()->SetActive(true);
  source->OnCreativeShown(*_showing);
  CreativeShown.Raise(*_showing);
  return true;
}

void PromoBox::Hide() {
  // Read before the reset, so a repeated Hide, or a Show that finds no creative, raises no
  // CreativeHidden.
  const bool wasShowing = _showing.has_value();
  _showing.reset();
  GetObject()->SetActive(false);
  if (wasShowing) CreativeHidden.Raise();
}

void PromoBox::Click() {
  std::shared_ptr<PromoCreativeSource> source = SourceSlot();
  if (!_showing || !source) return;
  source->OnCreativeClicked(*_showing);
}

}  // namespace cf
