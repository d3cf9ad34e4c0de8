#pragma once
// Chooses the goal cup of the level: the template of the player's selected cup. The cup sets
// are data files, "Configuration/Cups" and (when the remote switch newCups is on)
// "Configuration/NewCups": {"cups": [{"cup": "<cup template path>"}, ...]}, the position in the
// list being the cup's id. The cup used is the one the cups collection (CupsData) has selected;
// without a GameData (tools, tests), the first cup of the set.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/templates/Template.h"

namespace cf {

template <class T>
class Fields;

class FinishCupsManager : public Component {
 public:
  static constexpr const char* CupsConfigPath = "Configuration/Cups";
  static constexpr const char* CupsNewConfigPath = "Configuration/NewCups";

  static void Describe(Fields<FinishCupsManager>& f);

  // The cup template of the selected cup; when the set is missing or broken (logged), the
  // fallback cup; null when there is none either (the level keeps the cup it was built with).
  const Template* ObtainFinishCupTemplate();

  // The cup templates of a set, in id order. False, with `error` naming the file and what is
  // wrong, when the set cannot be read; `cups` is left empty then.
  static bool LoadCupSet(const std::string& path, std::vector<TemplateRef>& cups, std::string& error);
  // Parses the text of a set (the file name is for messages).
  static bool ParseCupSet(const std::string& text, const std::string& file, std::vector<TemplateRef>& cups,
                          std::string& error);

  // Cup used when the set cannot be read.
  TemplateRef fallbackCup;

 private:
  std::vector<TemplateRef> _cups;
  bool _loaded = false;
};

}  // namespace cf
