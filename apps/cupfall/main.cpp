// Cupfall's one program: the game in a window, and the command line around it.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/cupfall/Validate.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "game/GameTypes.h"

namespace {

struct CommonOptions {
  std::string data;
  std::string profile;
};

void AddCommon(CLI::App* cmd, CommonOptions& o) {
  cmd->add_option("--data", o.data, "Data root folder (default: the shipped data)");
  cmd->add_option("--profile", o.profile, "Persistent data folder (settings store, events log)");
}

void ApplyCommon(const CommonOptions& o) {
  if (!o.data.empty()) cf::Resources::SetRoot(o.data);
}

int RunValidate() {
  auto faults = cf::app::ValidateData();
  for (auto& f : faults) std::printf("%s\n", f.message.c_str());
  if (faults.empty()) {
    std::printf("data is clean: %s\n", cf::Resources::Root().c_str());
    return 0;
  }
  std::printf("%zu fault(s)\n", faults.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Cupfall: draw the lasso, draw the walls, fill the cup."};
  app.require_subcommand(0, 1);
  CommonOptions common;
  AddCommon(&app, common);

  CLI::App* play = app.add_subcommand("play", "Play in a window (the default)");
  AddCommon(play, common);
  CLI::App* validate = app.add_subcommand("validate", "Check every data file; exit 0 only when clean");
  AddCommon(validate, common);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return e.get_exit_code() == 0 ? 0 : (code == 0 ? 0 : 2);
  }
  ApplyCommon(common);
  cf::RegisterGameTypes();
  if (*validate) return RunValidate();
  std::printf("Cupfall: the window arrives with the presentation layer.\n");
  return 0;
}
