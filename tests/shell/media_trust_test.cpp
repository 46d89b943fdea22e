// The page leg's way past the engine's refusal of a local media room's private certificate.
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/shell/media_trust.h"

namespace quorin::shell {
namespace {

namespace fs = std::filesystem;

// Two certificate authorities, each with a room certificate for localhost and 127.0.0.1, made
// with the openssl tool once for the suite.
class MediaTrust : public ::testing::Test {
 protected:
  // gtest calls this once, before the first test of the suite and without a test object, which is
  // why the folder and the helpers are static. An openssl command that fails gives a non-zero
  // status, and ASSERT_EQ then leaves the function.
  static void SetUpTestSuite() {
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("quorin-media-trust-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::FILE* ext = std::fopen((dir / "room.ext").c_str(), "w");
    // The name and the address are both listed because the tests ask for both. elsewhere.test is
    // left out, and a refusal case depends on that.
    std::fputs("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n", ext);
    std::fclose(ext);
    for (const std::string name : {"ours", "theirs"}) {
      // In the first round at("ca.pem") gives <dir>/ours-ca.pem. der_of and ours() rely on this
      // naming pattern.
      const auto at = [&](const std::string& file) { return (dir / (name + "-" + file)).string(); };
      const std::string quiet = " >/dev/null 2>&1";
      // Makes a self-signed authority that is marked as able to sign certificates; the room
      // certificate is signed with it below.
      ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
                             at("ca.key") + " -out " + at("ca.pem") + " -days 2 -subj /CN=" + name +
                             " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign" + quiet)
                                .c_str()),
                0);
      // Makes the room's key and its signing request. The host names are not in the request; they
      // come from room.ext in the next command.
      ASSERT_EQ(std::system(("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
                             at("room.key") + " -out " + at("room.csr") + " -subj /CN=room" + quiet)
                                .c_str()),
                0);
      // Signed by the authority of the same round, so the two room certificates cover the same
      // hosts and differ in who vouches for them.
      ASSERT_EQ(std::system(("openssl x509 -req -in " + at("room.csr") + " -CA " + at("ca.pem") + " -CAkey " +
                             at("ca.key") + " -CAcreateserial -out " + at("room.pem") + " -days 2 -extfile " +
                             (dir / "room.ext").string() + quiet)
                                .c_str()),
                0);
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  // Turns a PEM file into the DER bytes a chain is made of. Given a null pointer, i2d_X509
  // allocates the buffer itself, so it is copied and then released with OPENSSL_free. EXPECT is
  // used because ASSERT does not compile in a function that returns a value.
  static Bytes der_of(const std::string& file) {
    std::FILE* in = std::fopen((dir / file).c_str(), "r");
    EXPECT_NE(in, nullptr) << file;
    if (!in) return {};
    X509* certificate = PEM_read_X509(in, nullptr, nullptr, nullptr);
    std::fclose(in);
    unsigned char* out = nullptr;
    const int size = i2d_X509(certificate, &out);
    Bytes der(out, out + std::max(size, 0));
    OPENSSL_free(out);
    X509_free(certificate);
    return der;
  }
  // elsewhere.test is listed although no certificate names it, so a test can tell "host is listed"
  // from "certificate is made for that host".
  static MediaRoomSetting ours(std::vector<std::string> hosts = {"localhost", "127.0.0.1", "elsewhere.test"}) {
    return {std::move(hosts), (dir / "ours-ca.pem").string()};
  }
  // The default port of -1 matches a host listed without a port. The fixed true says that the
  // unknown authority is the engine's only objection.
  static CertificateProblem problem(std::string host, std::vector<Bytes> chain, int port = -1) {
    return {std::move(host), port, true, std::move(chain)};
  }

  // Filled by SetUpTestSuite and read by the static helpers, so they work only from within the
  // suite's tests.
  static inline fs::path dir;
};

// The room certificate alone is enough, since the authority is read from the named file; sending
// it along does no harm. A host listed without a port covers -1 and 443, while "localhost:7443"
// admits a request on 7443.
TEST_F(MediaTrust, AListedHostWhoseChainEndsInTheNamedCertificateIsAdmitted) {
  const auto room = der_of("ours-room.pem");
  EXPECT_TRUE(admit_media_room_certificate(ours(), problem("localhost", {room})));
  EXPECT_TRUE(admit_media_room_certificate(ours(), problem("localhost", {room, der_of("ours-ca.pem")}, 443)));
  EXPECT_TRUE(admit_media_room_certificate(ours(), problem("127.0.0.1", {room})));
  EXPECT_TRUE(admit_media_room_certificate(ours({"localhost:7443"}), problem("localhost", {room}, 7443)));
}

// A row departs from the admitted cases in one respect, so a failure points to the rule that gave
// way.
TEST_F(MediaTrust, EverythingElseKeepsTheEnginesRefusal) {
  const auto room = der_of("ours-room.pem");
  const auto foreign = der_of("theirs-room.pem");
  struct Case {
    const char* what;
    MediaRoomSetting setting;
    CertificateProblem problem;
  };
  // Adding our authority to a foreign chain must not help, because it did not sign that room
  // certificate. The row with the extra objection is written out in full because problem() always
  // sets that field to true.
  const Case cases[] = {
      {"host not listed", ours({"media.test"}), problem("localhost", {room})},
      {"listed on another port", ours({"localhost:7443"}), problem("localhost", {room})},
      {"wss's own port listed, another asked", ours({"localhost"}), problem("localhost", {room}, 7443)},
      {"chain ending in another authority", ours(), problem("localhost", {foreign})},
      {"another authority's chain through our certificate", ours(),
       problem("localhost", {foreign, der_of("ours-ca.pem")})},
      {"certificate not made for that host", ours(), problem("elsewhere.test", {room})},
      {"no certificate file named", {{"localhost"}, std::nullopt}, problem("localhost", {room})},
      {"certificate file unreadable", {{"localhost"}, (dir / "missing.pem").string()}, problem("localhost", {room})},
      {"an objection besides the authority", ours(), {"localhost", -1, false, {room}}},
      {"empty chain", ours(), problem("localhost", {})},
      {"unreadable certificate", ours(), problem("localhost", {Bytes{0x30, 0x03, 0x01}})},
      {"trailing bytes after the certificate", ours(), problem("localhost", {[&] {
                                                                 // The certificate in front of the extra zero is
                                                                 // still whole, so the refusal has to come from the
                                                                 // leftover byte.
                                                                 auto padded = room;
                                                                 padded.push_back(0);
                                                                 return padded;
                                                               }()})},
  };
  for (const auto& c : cases) EXPECT_FALSE(admit_media_room_certificate(c.setting, c.problem)) << c.what;
}

}  // namespace
}  // namespace quorin::shell
