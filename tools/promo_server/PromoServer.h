#pragma once
// A promotion server of our own on 127.0.0.1, for tests and for trying the promotion box in the
// window. It listens on a free port chosen by the system and answers from a table of routes that
// the caller fills: good promotion lists, broken JSON, slow answers, huge bodies, redirects. It
// remembers every request it got.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace cf::promo {

struct Route {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::string location;         // sent as Location when set
  double delaySeconds = 0;      // before the answer starts
  std::size_t streamBytes = 0;  // > 0: that many bytes sent in pieces without a length
  bool claimLength = false;     // with streamBytes: announce the length up front
  double secondsPerPiece = 0;   // with streamBytes: a pause after every 4 KiB piece
};

struct SeenRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> params;  // the query, decoded
  std::string body;
  std::string Param(const std::string& key) const;
};

class PromoServer {
 public:
  // Starts listening; Port() is 0 when that failed.
  PromoServer();
  // Stops at once: slow answers in progress are cut short.
  ~PromoServer();
  PromoServer(const PromoServer&) = delete;
  PromoServer& operator=(const PromoServer&) = delete;

  int Port() const { return _port; }
  // "http://127.0.0.1:<port>"
  std::string BaseUrl() const;
  std::string Url(const std::string& path) const { return BaseUrl() + path; }

  // GET and POST of `path` (no query) answer `route`; unknown paths answer 404.
  void SetRoute(const std::string& path, Route route);
  void SetBody(const std::string& path, std::string body, int status = 200);
  std::vector<SeenRequest> Requests() const;
  // Requests whose path starts with `prefix`.
  int Count(const std::string& prefix) const;

 private:
  std::unique_ptr<httplib::Server> _server;
  std::thread _thread;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  mutable std::mutex _mutex;
  std::map<std::string, Route> _routes;
  std::vector<SeenRequest> _seen;
};

// A promotion line as the server sends it, with the fields the game reads.
struct PromoLine {
  std::string externalId;
  std::string title;
  std::string storeId;
  std::string scheme;
  std::string creativeUrl;
  std::string clickUrl;
  std::string impressionUrl;
  std::string resultUrl;
  std::string creativeType = "video";
  bool hasCatalog = false;
};
// {"lines": [...]} for `lines`.
std::string PromoList(const std::vector<PromoLine>& lines);

}  // namespace cf::promo
