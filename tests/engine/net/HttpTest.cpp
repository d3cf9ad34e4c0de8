/*
 * Checks the HTTP client at two levels: address parsing and resolving as plain function calls,
 * then whole requests against a PromoServer owned by the fixture. A networked test registers its
 * routes first, then sends through Http and gets back a handle while the request may still be
 * running. WaitDone polls that handle before its Result is read, except where a test expects the
 * request to be done already. TearDown waits for the in-flight count to return to zero, so one
 * test's requests do not spill into the next.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/net/Http.h"
#include "tools/promo_server/PromoServer.h"

namespace cf {
namespace {

using promo::PromoServer;
using promo::Route;

// Polls as a frame loop would; every wait in these tests is bounded.
bool WaitDone(const HttpHandlePtr& h, double seconds = 10.0) {
  // The steady clock keeps the deadline right even if the system time is changed during a test.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Completion is tested before the deadline, so a request that finishes during the last sleep
  // still counts as done.
  while (!h->IsDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(HttpUrlTest, AcceptsOnlyAbsoluteHttpAddresses) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* target;
  };
  // The accepted rows also pin the normalisation: the scheme matches in any case while the host
  // keeps its own, a missing port becomes 80 or 443, IPv6 brackets are stripped, the fragment is
  // dropped, and an empty path becomes "/" even in front of a query. Among the refused rows, ports
  // 0 and 99999 fall outside 1 to 65535.
  const Case cases[] = {
      {"http://127.0.0.1:8080/promo/v1?a=1", true, "127.0.0.1", 8080, "/promo/v1?a=1"},
      {"HTTPS://Example.com", true, "Example.com", 443, "/"},
      {"http://example.com?x=1#frag", true, "example.com", 80, "/?x=1"},
      {"http://[::1]:9/x", true, "::1", 9, "/x"},
      {"ftp://example.com/a", false, "", 0, ""},
      {"file:///etc/passwd", false, "", 0, ""},
      {"javascript:alert(1)", false, "", 0, ""},
      {"/relative/path", false, "", 0, ""},
      {"http://:80/", false, "", 0, ""},
      {"http://host:0/", false, "", 0, ""},
      {"http://host:99999/", false, "", 0, ""},
      {"http://host:8a/", false, "", 0, ""},
      {"http://user@host/", false, "", 0, ""},
      {"http://host/a b", false, "", 0, ""},
      {"http://host/a\r\nX-Injected: 1", false, "", 0, ""},
      {"", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    HttpUrl u;
    std::string error;
    EXPECT_EQ(ParseHttpUrl(c.url, u, &error), c.ok) << c.url;
    // For a refused address only the presence of an error text is checked; the host, port and
    // target in those rows are fillers.
    if (c.ok) {
      EXPECT_EQ(u.host, c.host) << c.url;
      EXPECT_EQ(u.port, c.port) << c.url;
      EXPECT_EQ(u.target, c.target) << c.url;
    } else {
      EXPECT_FALSE(error.empty()) << c.url;
    }
  }
}

TEST(HttpUrlTest, ResolvesLocations) {
  HttpUrl base;
  ASSERT_TRUE(ParseHttpUrl("http://h:81/a/b/c?q=1", base));
  EXPECT_EQ(ResolveLocation(base, "https://other/x"), "https://other/x");
  // Only the scheme comes from the base here: port 81 belongs to the old host and must not carry
  // over.
  EXPECT_EQ(ResolveLocation(base, "//other/x"), "http://other/x");
  EXPECT_EQ(ResolveLocation(base, "/root?z"), "http://h:81/root?z");
  // A relative path replaces everything after the base's last slash, query included: "/a/b/c?q=1"
  // keeps "/a/b/" and gains "d?e=1".
  EXPECT_EQ(ResolveLocation(base, "d?e=1"), "http://h:81/a/b/d?e=1");
  // Resolving does not judge the scheme; the "/tofile" redirect below shows the refusal when the
  // request is sent on.
  EXPECT_EQ(ResolveLocation(base, "file:///etc/passwd"), "file:///etc/passwd");
}

class HttpTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a server
  // without a port.
  void SetUp() override { ASSERT_NE(server.Port(), 0); }
  void TearDown() override {
    // Whatever a test sent is finished or given up by the time it ends.
    for (int i = 0; i < 500 && Http::InFlight() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Http::InFlight(), 0);
  }
  PromoServer server;
};

TEST_F(HttpTest, GetAndPostReachTheServer) {
  server.SetBody("/text", "hello");
  auto get = Http::Get(server.Url("/text?k=v"), 5);
  auto post = Http::Post(server.Url("/text"), "[\"a\",\"b\"]", 5);
  // A 404 is still an answer: the status is set and error stays empty, yet Ok() is false.
  auto missing = Http::Get(server.Url("/none"), 5);
  ASSERT_TRUE(WaitDone(get));
  ASSERT_TRUE(WaitDone(post));
  ASSERT_TRUE(WaitDone(missing));
  EXPECT_TRUE(get->Result().Ok());
  EXPECT_EQ(get->Result().body, "hello");
  EXPECT_TRUE(post->Result().Ok());
  EXPECT_EQ(missing->Result().status, 404);
  EXPECT_FALSE(missing->Result().Ok());
  EXPECT_TRUE(missing->Result().error.empty());
  bool sawPost = false;
  // The three requests may reach the server in any order, so the records are searched by method
  // and path, not by index.
  for (const auto& r : server.Requests()) {
    if (r.method == "POST") {
      sawPost = true;
      EXPECT_EQ(r.body, "[\"a\",\"b\"]");
    }
    if (r.method == "GET" && r.path == "/text") {
      EXPECT_EQ(r.Param("k"), "v");
    }
  }
  EXPECT_TRUE(sawPost);
}

TEST_F(HttpTest, TotalTimeoutHoldsForSilentAndDribblingServers) {
  Route silent;
  silent.delaySeconds = 30;
  silent.body = "late";
  server.SetRoute("/silent", silent);
  // 400 pieces of 4 KiB, 50 ms apart: every read is quick, the whole answer takes 20 s.
  Route dribble;
  dribble.streamBytes = 400 * 4096;
  dribble.secondsPerPiece = 0.05;
  server.SetRoute("/dribble", dribble);

  const auto start = std::chrono::steady_clock::now();
  auto a = Http::Get(server.Url("/silent"), 0.3);
  auto b = Http::Get(server.Url("/dribble"), 0.3);
  ASSERT_TRUE(WaitDone(a, 5));
  ASSERT_TRUE(WaitDone(b, 5));
  // Five seconds is far below the 30 s delay and the 20 s stream, so passing means the 0.3 s
  // timeout ended both requests.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  for (const auto& h : {a, b}) {
    EXPECT_TRUE(h->Result().timedOut);
    EXPECT_FALSE(h->Result().Ok());
    EXPECT_NE(h->Result().error.find("timed out"), std::string::npos) << h->Result().error;
  }
}

TEST_F(HttpTest, BodiesOverTheCapAreRefused) {
  Route chunked;  // no length announced: the cap trips while the bytes arrive
  chunked.streamBytes = 1 << 20;
  server.SetRoute("/chunked", chunked);
  Route announced;  // announces 1 GiB: refused from its header, nothing is read
  announced.streamBytes = std::size_t(1) << 30;
  announced.claimLength = true;
  server.SetRoute("/announced", announced);
  Route fits;
  // Exactly the cap of 65536 bytes, which pins the limit as inclusive.
  fits.streamBytes = 64 * 1024;
  server.SetRoute("/fits", fits);

  for (const char* path : {"/chunked", "/announced", "/fits"}) {
    HttpRequest r;
    r.url = server.Url(path);
    r.maxBodyBytes = 64 * 1024;
    r.timeoutSeconds = 10;
    auto h = Http::Send(r);
    ASSERT_TRUE(WaitDone(h)) << path;
    if (std::string(path) == "/fits") {
      EXPECT_TRUE(h->Result().Ok()) << h->Result().error;
      EXPECT_EQ(h->Result().body.size(), 64u * 1024u);
    } else {
      EXPECT_FALSE(h->Result().Ok()) << path;
      // Bytes that arrived before the cap tripped are not handed out as a partial body.
      EXPECT_TRUE(h->Result().body.empty()) << path;
      EXPECT_NE(h->Result().error.find("over 65536 bytes"), std::string::npos) << h->Result().error;
    }
  }
}

TEST_F(HttpTest, RedirectsFollowUpToTheLimitAndOnlyToHttp) {
  auto redirect = [&](const char* from, const std::string& to) {
    Route r;
    r.status = 302;
    r.location = to;
    server.SetRoute(from, r);
  };
  redirect("/r1", "/r2");
  redirect("/r2", server.Url("/final"));
  server.SetBody("/final", "arrived");
  redirect("/loop", "/loop");
  redirect("/tofile", "file:///etc/passwd");

  struct Case {
    const char* path;
    int maxRedirects;
    int status;
    const char* body;
    const char* error;  // part of the error, empty for an answer
  };
  // "/r1" needs two hops, "/r1" to "/r2" to "/final", so a limit of 5 arrives while a limit of 1
  // fails at the second hop.
  const Case cases[] = {
      {"/r1", 5, 200, "arrived", ""},
      {"/r1", 1, 0, "", "more than 1 redirects"},
      {"/r1", 0, 302, "", ""},  // redirects off: the 302 itself
      {"/loop", 5, 0, "", "more than 5 redirects"},
      {"/tofile", 5, 0, "", "not an http or https address"},
  };
  for (const Case& c : cases) {
    HttpRequest r;
    r.url = server.Url(c.path);
    r.maxRedirects = c.maxRedirects;
    auto h = Http::Send(r);
    ASSERT_TRUE(WaitDone(h)) << c.path;
    const HttpResponse& res = h->Result();
    EXPECT_EQ(res.status, c.status) << c.path << " " << c.maxRedirects;
    EXPECT_EQ(res.body, c.body) << c.path;
    if (*c.error) {
      EXPECT_NE(res.error.find(c.error), std::string::npos) << res.error;
    } else {
      EXPECT_TRUE(res.error.empty()) << res.error;
    }
    if (c.maxRedirects == 0) {
      // The location is reported as the server sent it, not resolved to a full address.
      EXPECT_EQ(res.location, "/r2");
    }
  }
}

TEST_F(HttpTest, FailuresEndTheRequestWithAnError) {
  // A closed port, a refused address and a cancelled slow request: each is done, with its reason.
  int closedPort = 0;
  {
    // The server lives only for this block; its port is read first and has no listener once the
    // block ends.
    PromoServer gone;
    closedPort = gone.Port();
  }
  auto refused = Http::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/", 5);
  auto notHttp = Http::Get("gopher://127.0.0.1/", 5);
  // A refused address never reaches the network, so its handle must be done as soon as Get
  // returns.
  EXPECT_TRUE(notHttp->IsDone());
  Route slow;
  slow.delaySeconds = 30;
  server.SetRoute("/slow", slow);
  auto cancelled = Http::Get(server.Url("/slow"), 20);
  cancelled->Cancel();
  ASSERT_TRUE(WaitDone(refused));
  // There is no wait for this handle itself: Cancel must end it long before the 30 s delay or its
  // 20 s timeout.
  EXPECT_TRUE(cancelled->IsDone());
  EXPECT_FALSE(refused->Result().error.empty());
  EXPECT_FALSE(refused->Result().timedOut);
  EXPECT_NE(notHttp->Result().error.find("not an http or https address"), std::string::npos);
  EXPECT_EQ(cancelled->Result().error, "cancelled");
}

}  // namespace
}  // namespace cf
