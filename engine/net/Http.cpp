/*
 * Runs HTTP requests on background threads while the main thread polls for results. Send stamps a
 * deadline and wraps the request in a Job that the caller's handle and a Pool worker share; the
 * worker runs Perform, which follows redirects itself. Worker, cancel, timeout and shutdown can
 * all finish a job, and the first to do so under the job's mutex wins, so later results are
 * dropped. The pool's destructor takes a job's mutex while holding its own, so code holding a
 * job's mutex must not take the pool's.
 */
#include "engine/net/Http.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#ifndef __EMSCRIPTEN__
#include <httplib.h>
#endif

namespace cf {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Raised once in Send and lowered once in FinishLocked, so both sides must stay paired for the
// count to return to zero.
std::atomic<int> g_inFlight{0};

// False for an empty string, so "host:" with nothing after the colon fails the port check. The
// unsigned char parameter matters because isdigit is undefined for negative values.
bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Origin(const HttpUrl& u) {
  const std::string host = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
  return fmt::format("{}://{}:{}", u.scheme, host, u.port);
}

// One request and what became of it. Workers and the main thread share it under `mutex`.
struct Job {
  HttpRequest request;
  // Fixed once in Send; waiting in the queue and each redirect use up the same budget.
  SteadyClock::time_point deadline;
  std::mutex mutex;
  bool done = false;
  HttpResponse response;
#ifndef __EMSCRIPTEN__
  // Set and cleared under `mutex`, because FinishLocked may call stop() on it from another thread.
  httplib::Client* active = nullptr;  // the worker's client while it talks to the server
#endif

  // Records the result unless one is known already. Call with `mutex` held.
  bool FinishLocked(HttpResponse result) {
    if (done) return false;
    done = true;
    response = std::move(result);
#ifndef __EMSCRIPTEN__
    // A worker stuck in a socket call comes back at once; it sees `done` and drops what it has.
    if (active) active->stop();
#endif
    // Reached once per job, since a second finish returns at the `done` test above.
    g_inFlight.fetch_sub(1);
    return true;
  }
  // Takes the lock itself, so code that already holds `mutex` must call FinishLocked instead; the
  // mutex is not recursive.
  void Finish(HttpResponse result) {
    std::lock_guard<std::mutex> lock(mutex);
    FinishLocked(std::move(result));
  }
  bool Done() {
    std::lock_guard<std::mutex> lock(mutex);
    return done;
  }
};

// Leaves status at 0, which together with the error text marks a result without an answer.
HttpResponse Failure(std::string error, bool timedOut = false) {
  HttpResponse r;
  r.error = std::move(error);
  r.timedOut = timedOut;
  return r;
}

class Handle final : public HttpHandle {
 public:
  explicit Handle(std::shared_ptr<Job> job) : _job(std::move(job)) {}

  // Polling also enforces the deadline: the first call past it records the timeout, even if the
  // worker is still busy. Until a poll or the worker notices, the job counts as in flight.
  bool IsDone() override {
    std::lock_guard<std::mutex> lock(_job->mutex);
    if (_job->done) return true;
    if (SteadyClock::now() >= _job->deadline) {
      _job->FinishLocked(
          Failure(fmt::format("timed out after {}s", _job->request.timeoutSeconds), /*timedOut=*/true));
      return true;
    }
    return false;
  }
  // The reference can be used without the lock because `response` is not written again once `done`
  // is set. It points into the job, so the handle has to be kept while the reference is in use.
  const HttpResponse& Result() override {
    static const HttpResponse kNone;
    return IsDone() ? _job->response : kNone;
  }
  void Cancel() override { _job->Finish(Failure("cancelled")); }

 private:
  std::shared_ptr<Job> _job;
};

#ifndef __EMSCRIPTEN__

// One attempt chain (the request and the redirects it follows) on a worker thread.
HttpResponse Perform(Job& job) {
  const HttpRequest& req = job.request;
  HttpUrl url;
  std::string error;
  if (!ParseHttpUrl(req.url, url, &error)) return Failure(error);
  bool post = req.method == HttpRequest::Method::Post;
  for (int redirects = 0;; ++redirects) {
    // Measured again for each hop, so redirects share one total timeout. With 10 s in all and 4 s
    // spent on the first hop, the second gets socket timeouts of about 6 s.
    const auto remaining = job.deadline - SteadyClock::now();
    if (remaining <= SteadyClock::duration::zero())
      return Failure(fmt::format("timed out after {}s", req.timeoutSeconds), true);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(remaining);

    httplib::Client client(Origin(url));
    // Redirects are followed by this loop, which applies the limit, the scheme check and the POST
    // to GET rule.
    client.set_follow_location(false);
    client.set_connection_timeout(micros);
    client.set_read_timeout(micros);
    client.set_write_timeout(micros);
    client.set_keep_alive(false);
    {
      std::lock_guard<std::mutex> lock(job.mutex);
      // Tested under the same lock that publishes the client, so a cancel is either seen here or
      // finds `active` set. The empty response is dropped by Finish, as the job already has its
      // result.
      if (job.done) return {};
      job.active = &client;
    }

    std::string body;
    bool tooBig = false;
    httplib::Request hr;
    hr.method = post ? "POST" : "GET";
    hr.path = url.target;
    if (post) {
      hr.body = req.body;
      hr.set_header("Content-Type", req.contentType);
    }
    // Runs before the body arrives, so an answer that declares too large a size is refused without
    // downloading it.
    hr.response_handler = [&](const httplib::Response& res) {
      if (res.has_header("Content-Length")) {
        const std::string length = res.get_header_value("Content-Length");
        // The limit of 18 digits keeps stoull from throwing on overflow: the largest value that
        // gets through, 999999999999999999, fits in 64 bits.
        if (!IsDigits(length) || length.size() > 18 || std::stoull(length) > req.maxBodyBytes) {
          tooBig = true;
          return false;
        }
      }
      return true;
    };
    hr.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
      // Counts the bytes that really arrive, which covers answers with no Content-Length.
      if (body.size() + size > req.maxBodyBytes) {
        tooBig = true;
        return false;
      }
      body.append(data, size);
      // The read timeout applies to each wait for data, so a server that sends a few bytes at a
      // time would never trip it. Checking the deadline and the job per chunk ends such a
      // transfer.
      return SteadyClock::now() < job.deadline && !job.Done();
    };
    httplib::Response res;
    httplib::Error err = httplib::Error::Success;
    const bool sent = client.send(hr, res, err);
    {
      std::lock_guard<std::mutex> lock(job.mutex);
      // Cleared before the client goes out of scope at the end of this pass; otherwise a later
      // cancel would call stop() on a destroyed object.
      job.active = nullptr;
      if (job.done) return {};
    }
    // Comes before the send error, because a callback that returns false makes the send fail too
    // and the size is the real reason.
    if (tooBig) return Failure(fmt::format("answer over {} bytes", req.maxBodyBytes));
    // The socket timeouts are the time that was left, so a socket that gave up used it all.
    const bool outOfTime =
        SteadyClock::now() >= job.deadline ||
        (!sent &&
         (err == httplib::Error::Read || err == httplib::Error::Connection || err == httplib::Error::Write) &&
         SteadyClock::now() + remaining / 20 >= job.deadline);
    // The slack is a twentieth of the time left: with 10 s it is 0.5 s, so a read that fails after
    // 9.6 s counts as a timeout, while a connection refused after 1 s keeps its own error.
    if (outOfTime) return Failure(fmt::format("timed out after {}s", req.timeoutSeconds), true);
    if (!sent) return Failure(httplib::to_string(err));

    const bool redirect = res.status >= 300 && res.status < 400 && res.has_header("Location");
    // A 3xx without a Location, such as 304, is returned as an ordinary answer.
    if (!redirect || req.maxRedirects <= 0) {
      HttpResponse out;
      out.status = res.status;
      out.body = std::move(body);
      if (redirect) out.location = res.get_header_value("Location");
      return out;
    }
    // With maxRedirects at 5, the passes with `redirects` 0 to 4 may go on and the sixth redirect
    // fails.
    if (redirects + 1 > req.maxRedirects)
      return Failure(fmt::format("more than {} redirects", req.maxRedirects));
    const std::string next = ResolveLocation(url, res.get_header_value("Location"));
    HttpUrl nextUrl;
    // Parsing again applies the same address rules to the target, so a redirect to another scheme
    // ends here.
    if (!ParseHttpUrl(next, nextUrl, &error)) return Failure("redirect refused: " + error);
    url = nextUrl;
    // 301, 302 and 303 turn a POST into a GET, as browsers do; 307 and 308 keep it.
    if (res.status != 307 && res.status != 308) post = false;
  }
}

// A few worker threads that live as long as the process. Each request is bounded by its own total
// timeout, so a worker is never held for longer than that.
class Pool {
 public:
  static Pool& Instance() {
    static Pool pool;
    return pool;
  }
  void Push(std::shared_ptr<Job> job) {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      // Threads start with the first request, so a run that sends none creates none.
      if (_workers.empty())
        for (int i = 0; i < kWorkers; ++i) _workers.emplace_back([this] { Work(); });
      _queue.push_back(std::move(job));
    }
    _wake.notify_one();
  }
  // Finishes waiting and running jobs so that no handle stays open, then joins. Finishing a
  // running job also stops its client, which shortens the join. The lock is released first,
  // because workers need it to wake up and see `_stopping`.
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _stopping = true;
      for (auto& job : _queue) job->Finish(Failure("cancelled"));
      _queue.clear();
      for (auto& weak : _running)
        if (auto job = weak.lock()) job->Finish(Failure("cancelled"));
    }
    _wake.notify_all();
    for (auto& t : _workers) t.join();
  }

 private:
  static constexpr int kWorkers = 3;

  void Work() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate covers spurious wake-ups and jobs pushed while this worker was not
        // waiting.
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_stopping) return;
        job = std::move(_queue.front());
        _queue.pop_front();
        _running.erase(std::remove_if(_running.begin(), _running.end(),
                                      [](const std::weak_ptr<Job>& w) { return w.expired(); }),
                       _running.end());
        // Registered under the same lock that took it off the queue, so the destructor finds the
        // job in one list or the other. The weak pointer does not keep finished jobs and their
        // bodies alive.
        _running.push_back(job);
      }
      // Cancelled or timed out while queued, so no connection is made.
      if (job->Done()) continue;
      HttpResponse result;
      try {
        result = Perform(*job);
      } catch (const std::exception& e) {
        result = Failure(std::string("request failed: ") + e.what());
      }
      job->Finish(std::move(result));
    }
  }

  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::shared_ptr<Job>> _queue;
  std::vector<std::weak_ptr<Job>> _running;
  std::vector<std::thread> _workers;
  bool _stopping = false;
};

#endif

}  // namespace

bool ParseHttpUrl(const std::string& url, HttpUrl& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why + ": '" + url.substr(0, 200) + "'";
    return false;
  };
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return fail("address with a blank or control character");
  const std::size_t sep = url.find("://");
  if (sep == std::string::npos) return fail("not an absolute address");
  HttpUrl u;
  u.scheme = Lower(url.substr(0, sep));
  if (u.scheme != "http" && u.scheme != "https") return fail("not an http or https address");
  const std::size_t start = sep + 3;
  std::size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  std::string authority = url.substr(start, end - start);
  if (authority.find('@') != std::string::npos) return fail("address with user information");
  std::string port;
  bool hasPort = false;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return fail("unclosed IPv6 host");
    u.host = authority.substr(1, close - 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return fail("malformed host");
      port = rest.substr(1);
      hasPort = true;
    }
  } else {
    // Without a colon, rfind gives npos and substr takes the whole authority as the host.
    const std::size_t colon = authority.rfind(':');
    u.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
      port = authority.substr(colon + 1);
      hasPort = true;
    }
  }
  if (u.host.empty()) return fail("address without a host");
  if (hasPort) {
    // The length test runs before stoi, so a long digit string cannot overflow it.
    if (!IsDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
      return fail("bad port");
    u.port = std::stoi(port);
  } else {
    u.port = u.scheme == "https" ? 443 : 80;
  }
  std::string target = url.substr(end);
  const std::size_t hash = target.find('#');
  // A fragment is for the client alone and is not sent to the server.
  if (hash != std::string::npos) target.erase(hash);
  if (target.empty() || target[0] != '/') target = "/" + target;
  u.target = target;
  out = u;
  return true;
}

std::string ResolveLocation(const HttpUrl& base, const std::string& location) {
  if (location.find("://") != std::string::npos && location.find("://") < location.find_first_of("/?#"))
    return location;
  if (location.rfind("//", 0) == 0) return base.scheme + ":" + location;
  if (!location.empty() && location[0] == '/') return Origin(base) + location;
  // The query goes first, as it may contain slashes; then the last path part is dropped. Base
  // "/a/b?q=1/2" with location "c" gives "/a/c".
  std::string dir = base.target.substr(0, base.target.find('?'));
  dir.erase(dir.rfind('/') + 1);
  return Origin(base) + dir + location;
}

HttpHandlePtr Http::Send(HttpRequest request) {
  auto job = std::make_shared<Job>();
  // Zero, negative and NaN timeouts become 10 s, and 7200 becomes 3600. The result is stored back
  // because the timeout messages quote it.
  const double timeout = request.timeoutSeconds > 0 ? std::min(request.timeoutSeconds, 3600.0) : 10.0;
  request.timeoutSeconds = timeout;
  job->deadline = SteadyClock::now() +
                  std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
  job->request = std::move(request);
  // Must come before anything that can finish the job, since finishing lowers the count.
  g_inFlight.fetch_add(1);
  auto handle = std::make_shared<Handle>(job);
#ifdef __EMSCRIPTEN__
  job->Finish(Failure("http is not available in this build"));
#else
  HttpUrl url;
  std::string error;
  // Checked here so that a malformed address fails at once without waiting for a worker.
  if (!ParseHttpUrl(job->request.url, url, &error))
    job->Finish(Failure(error));
  else
    Pool::Instance().Push(job);
#endif
  // Dropping the handle does not cancel the request: the queue and the worker hold the job too and
  // carry it through.
  return handle;
}

HttpHandlePtr Http::Get(const std::string& url, double timeoutSeconds) {
  HttpRequest r;
  r.url = url;
  r.timeoutSeconds = timeoutSeconds;
  return Send(std::move(r));
}

HttpHandlePtr Http::Post(const std::string& url, const std::string& jsonBody, double timeoutSeconds) {
  HttpRequest r;
  r.method = HttpRequest::Method::Post;
  r.url = url;
  r.body = jsonBody;
  r.timeoutSeconds = timeoutSeconds;
  return Send(std::move(r));
}

int Http::InFlight() {
  return g_inFlight.load();
}

}  // namespace cf
