// Cupfall's one program. Subcommands arrive with the game; for now it boots the runtime.
#include <cstdio>
#include <cstring>

#include "engine/runtime/Runtime.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: cupfall [play]\n");
    return 0;
  }
  cf::Runtime runtime;
  std::printf("Cupfall: runtime ready (the window arrives with the presentation layer)\n");
  return 0;
}
