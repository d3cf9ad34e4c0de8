#pragma once
// The cross-promotion box on the win screen, and the way it gets something to show.
//
// PromoCreativeSource is what the cross-promotion service implements: asked when the box is about
// to show, it answers with a creative that is ready to play (its video already on disk) or none.
// The box never waits for the network: with no source or no creative it stays hidden.
//
// PromoBox is the view PluvioPromoWrapper drives: Show() asks the source and, with a creative,
// switches its object on, keeps the creative, tells the source it was shown and raises
// CreativeShown (a player component on the box plays the video there); Hide() switches it off
// and raises CreativeHidden. Tapping the box is Click(), forwarded to the source.
#include <memory>
#include <optional>
#include <string>

#include "engine/events/Event.h"
#include "engine/scene/Component.h"

namespace cf {

template <class T>
class Fields;

struct PromoCreative {
  std::string id;         // the campaign's id, as the promotion server names it
  std::string videoPath;  // local file to play in the box
  std::string clickUrl;   // opened on a tap
};

class PromoCreativeSource {
 public:
  virtual ~PromoCreativeSource() = default;
  // What to show now; none keeps the box hidden.
  virtual std::optional<PromoCreative> CreativeToShow() = 0;
  virtual void OnCreativeShown(const PromoCreative&) {}
  virtual void OnCreativeClicked(const PromoCreative&) {}
};

class PromoBox : public Component {
 public:
  // The process-wide source (the cross-promotion service sets it once it exists); null clears it.
  static void SetSource(std::shared_ptr<PromoCreativeSource> source);
  static PromoCreativeSource* Source();

  static void Describe(Fields<PromoBox>& f);

  // True when a creative is showing.
  bool Show();
  void Hide();
  void Click();
  const std::optional<PromoCreative>& Showing() const { return _showing; }

  Event<const PromoCreative&> CreativeShown;
  Event<> CreativeHidden;

 private:
  std::optional<PromoCreative> _showing;
};

}  // namespace cf
