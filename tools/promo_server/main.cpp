// promo_server: the local promotion server, for trying the promotion box in the window.
//
//   promo_server [seconds]
//
// Prints "promo server: http://127.0.0.1:<port>" and serves two promotion lines with clips of our
// own for `seconds` (default 600). Point the game at it with CUPFALL_PROMO_URL=<that address>.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/promo_server/PromoServer.h"
#include "tools/promo_server/TestCreative.h"

namespace {
// Builds two clips in memory, publishes each next to a matching list entry on a local server, then
// keeps the process alive until the time runs out or a signal arrives. The server comes first
// because the entries carry URLs that it makes. The signal handler only sets a flag, which the
// wait loop polls every 50 ms, so Ctrl+C ends the program through the normal return from main.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
  g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0, which makes the wait loop end at once.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  cf::promo::PromoServer server;
  if (server.Port() == 0) {
    std::fprintf(stderr, "promo_server: cannot listen on 127.0.0.1\n");
    return 1;
  }
  std::vector<cf::promo::PromoLine> lines;
  const char* ids[] = {"cupfall_demo_tower", "cupfall_demo_river"};
  const char* titles[] = {"Tower Drop", "River Run"};
  const float hues[] = {205.0f, 120.0f};
  for (int i = 0; i < 2; ++i) {
    cf::promo::CreativeLook look;
    look.hue = hues[i];
    std::string error;
    cf::promo::Route creative;
    creative.body = cf::promo::TestCreativeBytes(look, &error);
    creative.contentType = "video/mp4";
    if (creative.body.empty()) {
      std::fprintf(stderr, "promo_server: %s\n", error.c_str());
      return 1;
    }
    // This path and the one in creativeUrl below are built from the same id and must stay equal,
    // or the entry would point at no clip.
    server.SetRoute(std::string("/creative/") + ids[i] + ".mp4", creative);
    cf::promo::PromoLine l;
    l.externalId = ids[i];
    l.title = titles[i];
    l.storeId = std::string("com.example.") + ids[i];
    l.scheme = std::string("example-") + ids[i];
    l.creativeUrl = server.Url(std::string("/creative/") + ids[i] + ".mp4");
    l.clickUrl = server.Url("/click");
    l.impressionUrl = server.Url("/impression");
    lines.push_back(l);
  }
  server.SetBody("/promo/v1", cf::promo::PromoList(lines));
  server.SetBody("/impression", "{\"ok\":1}");
  cf::promo::Route click;
  click.status = 302;
  click.location = "https://store.example/app";
  server.SetRoute("/click", click);
  std::printf("promo server: %s\n", server.BaseUrl().c_str());
  // Output to a pipe is buffered, so without the flush a waiting script would not see the address
  // until exit.
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!g_stop && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}
