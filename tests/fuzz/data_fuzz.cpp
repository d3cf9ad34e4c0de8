// Every JSON data reader of the game: the first byte picks the reader, the rest is its file.
// Each must read the text or refuse it; none may crash, hang or take a value it cannot use.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/render/Material.h"
#include "game/balls/SmallBallStyle.h"
#include "game/core/FinishCupsManager.h"
#include "game/core/LevelsConfig.h"
#include "game/core/PluvioGameConfig.h"
#include "kit/KitConfig.h"

namespace {
// Has to equal the number of cases in the switch: a larger value gives inputs that run no reader,
// a smaller one leaves the last cases unreached.
constexpr int kReaders = 8;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cf;
  fuzz::Setup();
  if (size < 1) return 0;
  // A first byte of 11 gives 11 % 8 = 3, the kit configuration reader.
  const int reader = data[0] % kReaders;
  const std::string text = fuzz::Text(data + 1, size - 1);
  std::string error;
  switch (reader) {
    case 0: {
      PhysicsSettings s;
      std::array<std::string, 32> names;
      // The settings are judged only after a successful parse; a refusal ends the case without
      // looking at them.
      if (PhysicsSettings::Parse(text, s, names, error) &&
          (s.velocityIterations < 1 || s.positionIterations < 1 || !math::IsFinite(s.gravity)))
        __builtin_trap();
      break;
    }
    // This reader refuses by throwing, so a caught exception is a normal outcome. The trap is not
    // an exception and still stops the run.
    case 1:
      try {
        const LevelsConfig c = LevelsConfig::FromJson(text);
        for (const LevelConfig& l : c.levels)
          if (l.borders.size() > LevelsConfig::kMaxBordersPerLevel) __builtin_trap();
      } catch (const std::exception&) {
      }
      break;
    case 2:
    case 3: {
      // With exceptions turned off, bad text yields a discarded value, which is dropped before
      // either reader sees it.
      const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_discarded()) break;
      if (reader == 2) {
        PluvioGameConfig::Check(j);
        PluvioGameConfig c;
        c.Apply(j);
        // Check's result does not stop Apply, so Apply itself must keep the value above 0 and at
        // most 1 for any valid JSON. The negated form also traps on NaN, for which every
        // comparison is false.
        if (!(c.firstStarCoeff > 0.0f && c.firstStarCoeff <= 1.0f)) __builtin_trap();
      } else {
        kit::KitConfig c;
        kit::ReadKitConfig(j, c);
      }
      break;
    }
    case 4:
      Material::FromJson(text, "fuzz.json", &error);
      break;
    case 5:
      AnimatorController::Parse(text, "fuzz.json", &error);
      break;
    case 6: {
      std::vector<std::unique_ptr<SmallBallStyle>> styles;
      BallStyleCatalog::Parse(text, "fuzz.json", styles, &error);
      break;
    }
    case 7: {
      std::vector<TemplateRef> cups;
      FinishCupsManager::ParseCupSet(text, "fuzz.json", cups, error);
      break;
    }
  }
  return 0;
}
