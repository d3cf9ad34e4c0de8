#include "game/core/LoaderController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Runtime.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Graphic.h"
#include "game/balls/BallsMaterialManager.h"
#include "game/core/GameData.h"
#include "game/core/Scenes.h"
#include "game/services/AnalyticsService.h"
#include "game/services/PurchasesController.h"
#include "kit/Pluvio.h"

namespace cf {
namespace {
Ref<LoaderController> g_loader;
}

void LoaderController::Describe(Fields<LoaderController>& f) {
  f.Field("ballsMaterialManager", &LoaderController::ballsMaterialManager)
      .Field("loaderCup", &LoaderController::loaderCup)
      .Field("percentText", &LoaderController::percentText)
      .Field("progressBar", &LoaderController::progressBar);
}

LoaderController* LoaderController::instance() {
  return g_loader.Get();
}

void LoaderController::Awake() {
  g_loader = this;
  // The 60 frames per second target is the runtime's own frame pacing.
  // Start runs before the first frame is drawn, but showing 0 % here already keeps a frame drawn
  // between the scene load and Start from showing the art's own numbers.
  SetProgress(0.0f);
}

void LoaderController::OnDestroy() {
  if (g_loader.Get() == this) g_loader.Reset();
}

void LoaderController::Start() {
  SetProgress(0.0f);
  StartRoutine(Loading());
}

void LoaderController::SetProgress(float fill) {
  _fill = fill;
  // The small bias keeps 0.5 * 0.7 from showing as 34 %.
  _percentText = std::to_string(static_cast<int>(std::floor(fill * 100.0f + 1e-3f))) + "%";
  ShowProgress();
}

void LoaderController::ShowProgress() {
  static const int fillId = Shader::PropertyToID(FillAmountName);
  if (Renderer* cup = loaderCup.Get())
    if (Material* m = cup->GetMaterial()) m->SetFloat(fillId, _fill);
  if (Text* t = percentText.Get()) t->SetText(_percentText);
  if (Image* bar = progressBar.Get()) bar->fillAmount = _fill;
}

Routine LoaderController::Loading() {
  co_await WaitSeconds(PublisherKitCheckInterval);
  while (Pluvio::initializedProgress() < 1.0f) {
    SetProgress(Pluvio::initializedProgress() * PublisherKitProgressShare);
    co_await NextFrame();
  }
  if (BallsMaterialManager* materials = ballsMaterialManager.Get())
    materials->Init();
  else
    Log::Error(
        "LoaderController: no balls material manager in the loader scene; ball styles are not registered");
  // The store answers later; a grant that comes before the progress exists is stored under the
  // progress's own key. The game progress needs the kit's remote settings and the ball styles, so
  // it is created only now.
  PurchasesController::Init();
  GameData::ForceCreateInstance();
  Log::Info("PublisherKit initialized");
  AnalyticsService::Initialize();
  // The switch happens at the end of this frame, after the cup shows full.
  if (Runtime* runtime = Runtime::Current()) runtime->LoadScene(Scenes::GAME);
  SetProgress(1.0f);
  _done = true;
}

}  // namespace cf
