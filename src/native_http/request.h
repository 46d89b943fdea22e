#pragma once
// A request of the media-room client as it hands it over, and the same request once it has passed
// every check and is ready to be sent.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/url.h"

namespace quorin::native_http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  bool post = false;
  std::string url;
  HeaderList headers;
  std::optional<std::string> body;
};

struct OutgoingHeader {
  std::string name;  // lower case
  std::string value;
  bool sensitive = false;
};

struct AdmittedRequest {
  bool post = false;
  config::Url url;
  std::vector<OutgoingHeader> headers;
  std::optional<std::string> body;
  // The credentials the request carries, replaced wherever a refusing answer repeats them.
  std::vector<std::string> credentials;
};

inline constexpr char budget_exceeded[] = "native SDK HTTP budget exceeded";

// The length limits, the address and the header fields, in that order; every refusal is
// `budget_exceeded`.
std::optional<AdmittedRequest> admit(Request request);

// "authorization", "proxy-authorization" and "cookie", in any ASCII case.
bool is_sensitive_header(std::string_view name);

// The values of the authorization fields without their scheme word, in header order.
std::vector<std::string> credential_values(const HeaderList& headers);

}  // namespace quorin::native_http
