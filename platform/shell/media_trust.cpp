/*
 * Decides whether a server certificate rejected for an unknown authority may be accepted after
 * all, for a host the setting lists. Checks on the setting and the problem come first; then
 * OpenSSL verifies the presented chain anew, with the setting's CA file as the only source of
 * anchors. Any step that fails answers false.
 */
#include "platform/shell/media_trust.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <memory>

namespace quorin::shell {

namespace {

struct StoreFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct ContextFree {
  void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

std::unique_ptr<X509, CertificateFree> parse(const Bytes& der) {
  const unsigned char* at = der.data();
  auto certificate = std::unique_ptr<X509, CertificateFree>(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
  // d2i_X509 moves `at` past what it read, so bytes left over after the certificate reject the
  // entry.
  if (certificate && at != der.data() + der.size()) return nullptr;
  return certificate;
}

bool is_address(const std::string& host) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

}  // namespace

bool admit_media_room_certificate(const MediaRoomSetting& setting, const CertificateProblem& problem) {
  if (!problem.unknown_authority || !setting.ca_file || problem.chain.empty() || problem.host.empty()) return false;
  // Port 8443 on media.lan must be listed as "media.lan:8443"; port 443 or a negative one as plain
  // "media.lan".
  const auto named =
      problem.port < 0 || problem.port == 443 ? problem.host : problem.host + ":" + std::to_string(problem.port);
  if (std::ranges::find(setting.hosts, named) == setting.hosts.end()) return false;

  std::unique_ptr<X509_STORE, StoreFree> anchors(X509_STORE_new());
  if (!anchors || X509_STORE_load_file(anchors.get(), setting.ca_file->c_str()) != 1) return false;
  auto peer = parse(problem.chain.front());
  std::unique_ptr<STACK_OF(X509), StackFree> rest(sk_X509_new_null());
  if (!peer || !rest) return false;
  for (std::size_t i = 1; i < problem.chain.size(); ++i) {
    auto certificate = parse(problem.chain[i]);
    // The stack owns the certificate only once the push succeeds: releasing earlier would leak on
    // failure, not releasing would free it twice.
    if (!certificate || sk_X509_push(rest.get(), certificate.get()) == 0) return false;
    (void)certificate.release();
  }
  // The context borrows the store, peer and stack, so it is declared last and destroyed first.
  std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
  if (!context || X509_STORE_CTX_init(context.get(), anchors.get(), peer.get(), rest.get()) != 1) return false;
  auto* parameters = X509_STORE_CTX_get0_param(context.get());
  // The file's certificate is the anchor even when it is itself an intermediate.
  X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
  X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
  // Addresses and names are matched against different certificate entries. The result is kept
  // because verification without an expected host would accept a certificate issued for another
  // one.
  const bool named_for_host =
      is_address(problem.host)
          ? X509_VERIFY_PARAM_set1_ip_asc(parameters, problem.host.c_str()) == 1
          : X509_VERIFY_PARAM_set1_host(parameters, problem.host.c_str(), problem.host.size()) == 1;
  return named_for_host && X509_verify_cert(context.get()) == 1;
}

}  // namespace quorin::shell
