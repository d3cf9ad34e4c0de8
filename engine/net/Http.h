#pragma once
// HTTP requests off the main thread.
//
// Send() queues a request for a small pool of worker threads and returns a handle at once; the main
// thread asks the handle whether it is done (a look under the handle's lock, never a wait) and then
// reads the result. Nothing here blocks a frame.
//
// Every request is bounded:
// - timeoutSeconds is the total time from Send() to the result, connecting, redirects and body
//   included. When it has passed, the handle reports a timeout even if the worker is still stuck
//   in a socket call (its socket is shut down and whatever it gets later is thrown away).
// - maxBodyBytes caps the body; a longer answer (by its Content-Length or by what arrives) fails
//   with an error, and nothing of it is returned.
// - maxRedirects is how many redirects are followed; 0 turns following off, and a 3xx answer is
//   then the result (status and Location). A redirect that goes beyond the limit, or to anything
//   but http or https, is an error.
//
// Only http:// and https:// addresses are requested. The browser build has no client yet: every
// request fails at once with "http is not available in this build".
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace cf {

struct HttpRequest {
  enum class Method { Get = 0, Post = 1 };
  Method method = Method::Get;
  std::string url;
  std::string body;  // POST only
  std::string contentType = "application/json";
  double timeoutSeconds = 10.0;                 // total, > 0
  std::size_t maxBodyBytes = 16 * 1024 * 1024;  // bytes of the answer's body
  int maxRedirects = 5;                         // 0: redirects off
};

struct HttpResponse {
  int status = 0;        // 0 when no answer came
  std::string body;      // the bytes as received (text or binary)
  std::string location;  // a 3xx answer's Location (redirects off)
  std::string error;     // empty when an answer came; otherwise what went wrong
  bool timedOut = false;

  // An answer came and its status is 2xx.
  bool Ok() const { return error.empty() && status >= 200 && status < 300; }
};

class HttpHandle {
 public:
  virtual ~HttpHandle() = default;
  // True once the result is known (answer, error or timeout). Cheap; call once per frame.
  virtual bool IsDone() = 0;
  // The result; valid once IsDone() is true (an empty response before).
  virtual const HttpResponse& Result() = 0;
  // Gives up: the handle is done at once with the error "cancelled".
  virtual void Cancel() = 0;
};

using HttpHandlePtr = std::shared_ptr<HttpHandle>;

class Http {
 public:
  // Queues `request`. Never null; a malformed request is a handle that is done with an error.
  static HttpHandlePtr Send(HttpRequest request);
  static HttpHandlePtr Get(const std::string& url, double timeoutSeconds);
  static HttpHandlePtr Post(const std::string& url, const std::string& jsonBody, double timeoutSeconds);

  // Requests that were sent and are not done yet (tests check that none is left behind).
  static int InFlight();
};

// The parts of an absolute http or https address. False (with `error`) for anything else.
struct HttpUrl {
  std::string scheme;  // "http" or "https"
  std::string host;    // without brackets for IPv6
  int port = 0;
  std::string target;  // path and query, at least "/"
};
bool ParseHttpUrl(const std::string& url, HttpUrl& out, std::string* error = nullptr);
// Where a Location header points when read against `base` (absolute, "//host/..", "/path" or a
// relative path).
std::string ResolveLocation(const HttpUrl& base, const std::string& location);

}  // namespace cf
