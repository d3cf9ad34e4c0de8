/*
 * Runs a small HTTP server on the loopback address whose answers come from a table the caller can
 * change while it runs. One handler serves GET and POST: under the lock it records the request and
 * copies the matching route, then answers without the lock, at once or as a slow stream. The mutex
 * guards the routes and the recorded requests, which the caller's thread and the server's threads
 * share. An atomic stop flag ends waits and streams early so that destruction is quick.
 */
#include "tools/promo_server/PromoServer.h"

#include <chrono>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace cf::promo {

namespace {
// Sleeps up to `seconds`, waking early when the server stops.
void Nap(double seconds, const std::atomic<bool>& stopping) {
  // Uses the steady clock, so a change of system time cannot stretch the wait. The flag is polled
  // every 5 ms, which bounds how late a stop is noticed.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!stopping && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
}  // namespace

// Returns an empty string for an absent key, so absent and empty values look the same here; check
// `params` to tell them apart.
std::string SeenRequest::Param(const std::string& key) const {
  auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

PromoServer::PromoServer() : _server(std::make_unique<httplib::Server>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    Route route;
    bool known = false;
    {
      // The lock covers only recording and the route copy, so a slow answer does not block other
      // requests or SetRoute. Recording comes before the lookup, so paths answered with 404 are
      // remembered too.
      std::lock_guard<std::mutex> lock(_mutex);
      SeenRequest seen;
      seen.method = req.method;
      seen.path = req.path;
      for (const auto& [k, v] : req.params) seen.params.emplace(k, v);
      seen.body = req.body;
      _seen.push_back(std::move(seen));
      auto it = _routes.find(req.path);
      if (it != _routes.end()) {
        route = it->second;
        known = true;
      }
    }
    if (!known) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    Nap(route.delaySeconds, _stopping);
    res.status = route.status;
    if (!route.location.empty()) res.set_header("Location", route.location);
    if (route.streamBytes == 0) {
      res.set_content(route.body, route.contentType.c_str());
      return;
    }
    const std::size_t total = route.streamBytes;
    const double pause = route.secondsPerPiece;
    // Captures its values by copy because the library calls it after the handler has returned and
    // `route` is gone. For 10000 bytes it writes 4096, 4096 and 1808; in the chunked form a
    // further call then ends the stream.
    auto piece = [this, total, pause](std::size_t offset, httplib::DataSink& sink) {
      if (_stopping || offset >= total) {
        sink.done();
        return true;
      }
      static const std::string kPiece(4096, 'x');
      const std::size_t n = std::min(kPiece.size(), total - offset);
      if (!sink.write(kPiece.data(), n)) return false;
      Nap(pause, _stopping);
      // Returning false makes the library drop the connection, so a stop cuts the body short.
      return !_stopping.load();
    };
    if (route.claimLength)
      res.set_content_provider(
          total, route.contentType.c_str(),
          [piece](std::size_t offset, std::size_t, httplib::DataSink& sink) { return piece(offset, sink); });
    else
      res.set_chunked_content_provider(
          route.contentType.c_str(),
          [piece](std::size_t offset, httplib::DataSink& sink) { return piece(offset, sink); });
  };
  _server->Get(".*", handler);
  _server->Post(".*", handler);
  _server->set_keep_alive_max_count(1);
  _port = _server->bind_to_any_port("127.0.0.1");
  // On failure no thread is started and the port reads 0, which is why the destructor tests
  // joinable().
  if (_port <= 0) {
    _port = 0;
    return;
  }
  _thread = std::thread([this] { _server->listen_after_bind(); });
  // Wait (bounded) until the accept loop runs, so the first request never races its start.
  for (int i = 0; i < 400 && !_server->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

PromoServer::~PromoServer() {
  // The flag goes up first so that sleeping handlers return and the join is short. The join must
  // finish before the members are destroyed, since handlers use the mutex, routes and request
  // list.
  _stopping = true;
  _server->stop();
  if (_thread.joinable()) _thread.join();
}

std::string PromoServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(_port);
}

void PromoServer::SetRoute(const std::string& path, Route route) {
  std::lock_guard<std::mutex> lock(_mutex);
  _routes[path] = std::move(route);
}

void PromoServer::SetBody(const std::string& path, std::string body, int status) {
  Route r;
  r.body = std::move(body);
  r.status = status;
  SetRoute(path, std::move(r));
}

std::vector<SeenRequest> PromoServer::Requests() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _seen;
}

// Searching backwards from position 0 can match only at the start: "/a" counts "/a" and "/ab" but
// not "/b/a".
int PromoServer::Count(const std::string& prefix) const {
  std::lock_guard<std::mutex> lock(_mutex);
  int n = 0;
  for (const SeenRequest& r : _seen)
    if (r.path.rfind(prefix, 0) == 0) ++n;
  return n;
}

// The texts and `catalogParams` are the same for every line. With no lines the result is still an
// object, holding an empty array.
std::string PromoList(const std::vector<PromoLine>& lines) {
  nlohmann::json list = nlohmann::json::array();
  for (const PromoLine& l : lines) {
    list.push_back({{"external_id", l.externalId},
                    {"app_title", l.title},
                    {"app_store_id", l.storeId},
                    {"app_scheme", l.scheme},
                    {"click_url", l.clickUrl},
                    {"impression_url", l.impressionUrl},
                    {"result_url", l.resultUrl},
                    {"creative_text", "Play now"},
                    {"creative_button", "Install"},
                    {"creative_type", l.creativeType},
                    {"creative_url", l.creativeUrl},
                    {"hasCatalog", l.hasCatalog},
                    {"catalogParams", ""}});
  }
  return nlohmann::json{{"lines", list}}.dump();
}

}  // namespace cf::promo
