#pragma once
// The first scene: a cup fills up while the publisher kit starts; once the kit is ready the
// progress and analytics are set up and the game scene replaces the loader. The cup, the
// percentage and the bar are drawn from the very first frame (with 0 %), so the window is never
// black while the kit starts. The display never
// passes 70 % while the kit is starting and jumps to 100 % when it is ready; even a kit that is
// ready at once leaves the loader up for 0.2 s.
#include <string>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace cf {

template <class T>
class Fields;
class BallsMaterialManager;
class Image;
class Renderer;
class Text;

class LoaderController : public Component {
 public:
  static constexpr float PublisherKitCheckInterval = 0.2f;  // seconds before the first check
  static constexpr float PublisherKitProgressShare = 0.7f;  // of the display, while the kit starts
  static constexpr const char* FillAmountName = "_FillAmount";

  static void Describe(Fields<LoaderController>& f);
  static LoaderController* instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // What the cup and the text show: the fill in [0, 1] and "<percent>%".
  float GetFill() const { return _fill; }
  const std::string& GetPercentText() const { return _percentText; }
  bool IsDone() const { return _done; }

  // Registers the ball styles that the game progress reads; set up before the progress is made.
  Ref<BallsMaterialManager> ballsMaterialManager;
  // What the player sees from the first frame: the cup whose first material fills from its
  // "_FillAmount", the percentage and a bar filled as far. Each is optional.
  Ref<Renderer> loaderCup;
  Ref<Text> percentText;
  Ref<Image> progressBar;

 private:
  Routine Loading();
  void SetProgress(float fill);
  void ShowProgress();

  float _fill = 0.0f;
  std::string _percentText;
  bool _done = false;
};

}  // namespace cf
