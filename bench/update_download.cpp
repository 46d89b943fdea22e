// The updater's download and verification of a 64 MiB package from a local HTTPS server, against a
// bare Beast GET of the same bytes plus a bare OpenSSL check of the same signature, in the same run.
// Prints the median of each over the rounds and their ratio; the goal is at most 1.2. Exits 1 when
// the goal is missed, 2 when a road did not deliver the package.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "platform/shell/updater/minisign.h"
#include "tests/managed_update/release_fixture.h"

namespace {

using namespace std::chrono_literals;
using Wall = std::chrono::steady_clock;
namespace http = boost::beast::http;

constexpr std::size_t kPackage = 64u << 20;
constexpr int kRounds = 11;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The plain road: one GET with Beast over OpenSSL, the whole body in memory.
std::vector<std::uint8_t> bare_get(quorin::updater::testing::HttpsServer& server, const std::string& ca) {
  boost::asio::io_context io;
  boost::asio::ssl::context tls(boost::asio::ssl::context::tls_client);
  tls.add_certificate_authority(boost::asio::buffer(ca));
  tls.set_verify_mode(boost::asio::ssl::verify_peer);
  boost::beast::ssl_stream<boost::beast::tcp_stream> stream(io, tls);
  stream.set_verify_callback(boost::asio::ssl::host_name_verification("127.0.0.1"));
  boost::asio::ip::tcp::resolver resolver(io);
  const auto port = server.url("").substr(std::string("https://127.0.0.1:").size());
  boost::beast::get_lowest_layer(stream).connect(resolver.resolve("127.0.0.1", port));
  stream.handshake(boost::asio::ssl::stream_base::client);
  http::request<http::empty_body> get{http::verb::get, "/pkg.bin", 11};
  get.set(http::field::host, "127.0.0.1");
  http::write(stream, get);
  boost::beast::flat_buffer buffer;
  http::response_parser<http::vector_body<std::uint8_t>> parser;
  parser.body_limit(boost::none);
  http::read(stream, buffer, parser);
  return std::move(parser.get().body());
}

// The plain check: OpenSSL's Ed25519 over the bytes, then over the signature and its trusted comment.
bool bare_verify(const std::string& public_key_text, const std::string& signature_text,
                 const std::vector<std::uint8_t>& bytes) {
  using quorin::updater::minisign::decode_base64;
  auto line = [](const std::string& text, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
  };
  const auto key = *decode_base64(line(public_key_text, 1));
  const auto signature = decode_base64(line(signature_text, 1))->substr(10);
  const auto comment = line(signature_text, 2).substr(std::string("trusted comment: ").size());
  const auto global = *decode_base64(line(signature_text, 3));
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(key.data()) + 10, 32);
  auto holds = [pkey](const std::string& sig, const unsigned char* message, std::size_t size) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, pkey);
    const bool ok =
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(), message, size) == 1;
    EVP_MD_CTX_free(context);
    return ok;
  };
  const std::string signed_comment = signature + comment;
  const bool ok = holds(signature, bytes.data(), bytes.size()) &&
                  holds(global, reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size());
  EVP_PKEY_free(pkey);
  return ok;
}

}  // namespace

int main() {
  using namespace quorin::updater;
  testing::Releases releases;
  std::string package(kPackage, '\0');
  for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>((i * 2654435761u) >> 13);
  releases.publish("1.1.0", package, testing::Route{200, "", std::nullopt, 64});
  Settings settings = releases.settings();
  settings.clock = &steady_clock();
  auto updater = std::move(*build_updater(settings, 10s));
  auto update = **updater->check();
  const std::string public_key = releases.key.public_key_text();
  const std::string ca = testing::HttpsServer::ca_pem();

  std::vector<double> bare_ms, updater_ms;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Wall::now();
    auto bytes = bare_get(releases.server, ca);
    if (bytes.size() != kPackage || !bare_verify(public_key, update.signature, bytes)) return 2;
    bare_ms.push_back(std::chrono::duration<double, std::milli>(Wall::now() - start).count());

    start = Wall::now();
    std::size_t chunks = 0;
    DownloadHooks hooks{[](const std::function<void()>&) { return true; },
                        [&](std::size_t, std::optional<std::uint64_t>) { ++chunks; }, [] {}};
    auto got = updater->download(update, hooks, 60s);
    if (!got || got->size() != kPackage) return 2;
    updater_ms.push_back(std::chrono::duration<double, std::milli>(Wall::now() - start).count());
  }
  const double bare = median(bare_ms);
  const double ours = median(updater_ms);
  std::printf("update download of 64 MiB with verification, median of %d rounds\n", kRounds);
  std::printf("  bare Beast GET + OpenSSL check: %8.1f ms\n", bare);
  std::printf("  updater download:               %8.1f ms\n", ours);
  std::printf("  ratio: %.3f (goal <= 1.2)\n", ours / bare);
  return ours / bare <= 1.2 ? 0 : 1;
}
