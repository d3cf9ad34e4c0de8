#pragma once
// The cup gauge of the win panel: the cup being unlocked, filled as far as the wins so far have
// brought it, with its percentage. After a win it fills from the ratio before the win's point to
// the ratio after it; when that completes the cup the fill goes to 100 %, the cup glows and rocks
// and the panel offers it (the controller's OnCupFullFillCompleted); once taken it spins, hops and
// lands (AnimateReceivedState).
//
// The UI is drawn flat, so the cup is drawn as pictures of its look rather than its model: the
// empty cup with its ears, the fill in the cup's fill colour (an image filled from the bottom), and
// a face whose eyes blink and hop and whose smile widens with the fill. The pictures of a cup are
// found by its template's name: "Textures/Cups/Gauge/<name>" and "<name>Fill".
#include <string>

#include "engine/render/Sprite.h"
#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Widgets.h"

namespace cf {

template <class T>
class Fields;
class Image;
class Text;

class CupMetaUIPanel : public Component {
 public:
  // What the panel tells its owner (the win panel).
  class CupMetaController {
   public:
    virtual ~CupMetaController() = default;
    virtual void OnCupPartialFillCompleted() = 0;
    virtual void OnCupFullFillCompleted() = 0;
  };

  static constexpr const char* GaugePicturesFolder = "Textures/Cups/Gauge/";
  static constexpr float FillDelay = 1.0f;
  static constexpr int FillSteps = 50;  // 51 values, one per physics step

  Ref<RectTransform> cupSpawnPoint;  // the cup's holder: scaled and moved by the animations
  Ref<Image> bodyImage, fillImage, eyesImage, mouthImage;
  Ref<Text> currentPercentText;
  Ref<Image> glowImage;

  static void Describe(Fields<CupMetaUIPanel>& f);

  void Init(CupMetaController* controller) { _controller = controller; }
  bool WasShownOnce() const { return _wasShownOnce; }
  // `cupTemplatePath`: the look to show (the cup being unlocked).
  void Show(const std::string& cupTemplatePath, float currentRatio, float newRatio, bool offerCup);
  void AnimateReceivedState();

  // "{0}%" with the ratio's whole percent, rounded down.
  static std::string PercentText(float ratio);
  // The fill shown at step i of 0..FillSteps: whole percents along an out-sine ease.
  static float FillAt(float startRatio, float deltaRatio, int step);
  float ShownFill() const { return _shownFill; }
  bool IsFilling() const { return _filling; }

 private:
  void SetCup(const std::string& cupTemplatePath);
  void SetCupAndCurrentPercent(float ratio);
  void SetRenderFilling(float v);
  void UpdateTextInRatio(float v);
  void SetEmojiAnimation(float v);
  void SetFullFilled();
  Routine StartFilling(float startRatio, float deltaRatio, bool offerCup);
  Routine IdleAnimation();
  Routine RockLoop();
  Routine HopLoop();

  CupMetaController* _controller = nullptr;
  bool _wasShownOnce = false;
  bool _filling = false;
  float _shownFill = 0.0f;
  Vec3 _cupScale{1.0f};
  Tween _pulse;
  Sequence _finalSequence;
  RoutineHandle _loop{};
  RoutineHandle _idle{};
};

}  // namespace cf
