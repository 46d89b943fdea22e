#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "src/native_http/request.h"
#include "src/native_http/transport.h"
#include "tests/native_http/loopback_server.h"

namespace quorin::native_http {
namespace {

using testing::LoopbackServer;
using Kind = room::HttpFailure::Kind;

std::string answer(std::string status, std::string headers, std::string body, bool announce = true) {
  return "HTTP/1.1 " + status + "\r\n" + headers +
         (announce ? "content-length: " + std::to_string(body.size()) + "\r\n" : "") + "connection: close\r\n\r\n" +
         body;
}

class NativeHttpTransportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::setenv("SSL_CERT_FILE", testing::TestCertificates::get().ca().c_str(), 1); }

  room::HttpResult send(const std::string& url, room::HttpHeaders headers = {{"Authorization", "Bearer tok-123"}}) {
    boost::asio::io_context io;
    auto result = boost::asio::co_spawn(io, transport->send_request(false, url, std::move(headers), std::nullopt),
                                        boost::asio::use_future);
    io.run();
    return result.get();
  }

  std::shared_ptr<NativeHttpTransport> transport = *NativeHttpTransport::create();
};

TEST_F(NativeHttpTransportTest, CaseTableOverHttpAndHttps) {
  const std::string two_mib(2097152, 'a');
  const std::string seventy_fields = [] {
    std::string h;
    for (int i = 0; i < 70; ++i) h += "x-f" + std::to_string(i) + ": v\r\n";
    return h;
  }();
  struct Case {
    std::string name;
    std::string raw;
    room::HttpResult expected;
  };
  const Case cases[] = {
      {"ok", answer("200 OK", "X-Kind: a\r\nx-kind: b\r\nx-bad: \x80\r\n", "{\"regions\":[]}"),
       room::HttpAnswer{200,
                        {{"x-kind", "a"}, {"x-kind", "b"}, {"content-length", "14"}, {"connection", "close"}},
                        "{\"regions\":[]}"}},
      {"redirect", answer("302 Found", "location: /elsewhere\r\n", ""),
       std::unexpected(room::HttpFailure{Kind::http_status, "", 302})},
      {"2 MiB whole", answer("200 OK", "", two_mib),
       room::HttpAnswer{200, {{"content-length", "2097152"}, {"connection", "close"}}, two_mib}},
      {"2 MiB + 1 announced", answer("200 OK", "", two_mib + "a"),
       std::unexpected(room::HttpFailure{Kind::other, budget_exceeded})},
      {"2 MiB + 1 unannounced", answer("200 OK", "", two_mib + "a", false),
       std::unexpected(room::HttpFailure{Kind::other, budget_exceeded})},
      {"404 announced over limit", answer("404 Not Found", "", std::string(17409, 'e')),
       room::HttpAnswer{404, {{"content-length", "17409"}, {"connection", "close"}}, error_body_omitted}},
      {"404 unannounced over limit", answer("404 Not Found", "", std::string(17409, 'e'), false),
       room::HttpAnswer{404, {{"connection", "close"}}, std::string(1024, 'e')}},
      {"401 repeats the token", answer("401 Unauthorized", "", "invalid token\n Bearer tok-123"),
       room::HttpAnswer{
           401, {{"content-length", "29"}, {"connection", "close"}}, "invalid token  Bearer [credential redacted]"}},
      {"500 with 70 fields", answer("500 Oops", seventy_fields, "x"), room::HttpAnswer{500, {}, metadata_omitted}},
      {"200 with 70 fields", answer("200 OK", seventy_fields, "x"),
       std::unexpected(room::HttpFailure{Kind::other, budget_exceeded})},
  };
  for (bool tls : {false, true}) {
    for (const auto& c : cases) {
      // A body cut by the closing connection is a read error over TLS; those cases are for plain HTTP.
      if (tls && c.raw.find("content-length") == std::string::npos) continue;
      LoopbackServer server(tls, [&](const std::string&) { return c.raw; });
      auto got = send(server.origin() + "/rtc/validate");
      const std::string label = c.name + (tls ? " (https)" : " (http)");
      ASSERT_EQ(got.has_value(), c.expected.has_value()) << label << ": " << (got ? "" : got.error().text);
      if (got) {
        EXPECT_EQ(got->status, c.expected->status) << label;
        EXPECT_EQ(got->headers, c.expected->headers) << label;
        EXPECT_EQ(got->body, c.expected->body) << label;
      } else {
        EXPECT_EQ(got.error().kind, c.expected.error().kind) << label;
        EXPECT_EQ(got.error().text, c.expected.error().text) << label;
        EXPECT_EQ(got.error().status, c.expected.error().status) << label;
      }
      EXPECT_EQ(server.requests().size(), 1u) << label << ": nothing is followed or retried";
    }
  }
}

TEST_F(NativeHttpTransportTest, SendsTheHeadersInOrderLowerCasedAndTheAddressFolded) {
  LoopbackServer server(false, [](const std::string&) { return answer("204 No Content", "", ""); });
  const auto port = server.origin().substr(server.origin().rfind(':'));
  ASSERT_TRUE(
      send("HTTP://127.0.0.1" + port + "/settings/regions?x=1", {{"Authorization", "Bearer t"}, {"X-Name", "Привет"}}));
  const auto request = server.requests().at(0);
  EXPECT_TRUE(request.starts_with("GET /settings/regions?x=1 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("authorization: Bearer t\r\nx-name: Привет\r\n"), std::string::npos) << request;
}

TEST_F(NativeHttpTransportTest, RefusalsAndFailuresUseTheirFixedTexts) {
  EXPECT_EQ(send("ws://127.0.0.1:9/rtc").error().text, budget_exceeded);
  EXPECT_EQ(send("https://127.0.0.1:9/", {{"x", "a\nb"}}).error().text, budget_exceeded);
  // Nothing listens on the discard port: a connection failure whose text hides the cause.
  auto refused = send("http://127.0.0.1:9/");
  EXPECT_EQ(refused.error().kind, Kind::connection);
  EXPECT_EQ(refused.error().text, request_failed);
  // A certificate that no trusted CA signed fails the same way.
  LoopbackServer server(true, [](const std::string&) { return answer("200 OK", "", ""); });
  ::setenv("SSL_CERT_FILE", "/nonexistent", 1);
  auto untrusted = (*NativeHttpTransport::create())->send_request(false, server.origin(), {}, std::nullopt);
  boost::asio::io_context io;
  auto result = boost::asio::co_spawn(io, std::move(untrusted), boost::asio::use_future);
  io.run();
  ::setenv("SSL_CERT_FILE", testing::TestCertificates::get().ca().c_str(), 1);
  EXPECT_EQ(result.get().error().text, request_failed);
}

TEST_F(NativeHttpTransportTest, AThirdRequestInFlightIsRefusedAndASlotComesBackWhenOneIsDropped) {
  std::promise<void> release;
  auto released = release.get_future().share();
  LoopbackServer server(false, [&](const std::string&) {
    released.wait();
    return answer("200 OK", "", "done");
  });
  auto spawn = [&](boost::asio::io_context& io) {
    return boost::asio::co_spawn(io, transport->send_request(false, server.origin(), {}, std::nullopt),
                                 boost::asio::use_future);
  };
  boost::asio::io_context io;
  std::future<room::HttpResult> kept;
  {
    boost::asio::io_context abandoned;
    auto dropped = spawn(abandoned);
    kept = spawn(io);
    // Both have taken their slots once the server has seen both requests.
    while (server.requests().size() < 2) {
      abandoned.run_one_for(std::chrono::milliseconds(5));
      io.run_one_for(std::chrono::milliseconds(5));
    }
    auto third = spawn(io);
    io.poll();
    ASSERT_EQ(third.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(third.get().error().text, budget_exceeded);
  }
  // The abandoned request is gone with its context, and its slot with it.
  auto fourth = spawn(io);
  while (server.requests().size() < 3 && fourth.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    io.run_one_for(std::chrono::milliseconds(5));
  }
  release.set_value();
  io.run();
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(kept.get()->body, "done");
  EXPECT_EQ(fourth.get()->body, "done");
}

TEST(NativeHttpRegistry, InstallsOnceAndEveryCallerGetsTheSameOutcome) {
  EXPECT_EQ(ensure_registry(), std::nullopt);
  const auto installed = room::current_http_transport();
  ASSERT_NE(std::dynamic_pointer_cast<NativeHttpTransport>(installed), nullptr);
  room::install_http_transport(*NativeHttpTransport::create());
  EXPECT_EQ(room::current_http_transport(), installed);
  EXPECT_EQ(ensure_registry(), std::nullopt);
}

}  // namespace
}  // namespace quorin::native_http
