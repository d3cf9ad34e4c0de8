#include "apps/cupfall/Validate.h"

#include "engine/platform/Resources.h"
#include "engine/templates/Template.h"

namespace cf::app {

namespace {
void CheckTemplates(const std::string& folder, std::vector<DataFault>& faults) {
  for (const std::string& path : Resources::ListRecursive(folder, ".json")) {
    if (path == "Scenes/Build") continue;  // the build list of scene names, not a scene
    std::string err;
    if (!TemplateLibrary::Check(path, &err)) faults.push_back({err});
  }
}
}  // namespace

std::vector<DataFault> ValidateData() {
  std::vector<DataFault> faults;
  CheckTemplates("Scenes", faults);
  CheckTemplates("Templates", faults);
  CheckTemplates("Levels", faults);
  return faults;
}

}  // namespace cf::app
