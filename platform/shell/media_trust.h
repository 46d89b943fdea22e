#pragma once
// Which media rooms a development or test run names (hosts and the certificate of its local room),
// and the one certificate refusal of the browser engine that this setting may overturn: a room of
// a listed host whose certificate chain the engine does not know, but which ends in that
// certificate.
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/types.h"

namespace quorin::shell {

struct MediaRoomSetting {
  std::vector<std::string> hosts;  // lower-case, "host" for wss's own port, else "host:port"
  std::optional<std::string> ca_file;
};

// What the engine reports of a refused certificate.
struct CertificateProblem {
  std::string host;                // lower-case
  int port = -1;                   // -1: the scheme's own (443)
  bool unknown_authority = false;  // the only refusal a private certificate authority causes
  std::vector<Bytes> chain;        // DER, the peer's own certificate first
};

// True only when the host is listed, the setting names a certificate file, the engine's sole
// objection is the unknown authority, and the chain verifies for that host with the file's
// certificates as its only anchors.
bool admit_media_room_certificate(const MediaRoomSetting& setting, const CertificateProblem& problem);

}  // namespace quorin::shell
