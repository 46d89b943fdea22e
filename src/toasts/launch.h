#pragma once
// The launch argument a toast carries for its click, and its strict inverse: the argument may come
// from another process, so the parser accepts only what `launch_argument` could have written.
#include <optional>
#include <string>
#include <string_view>

#include "records/page_events.h"

namespace quorin::toasts {

inline constexpr std::string_view launch_prefix = "quorin-toast?";
inline constexpr std::size_t parsed_tag_limit = 256;

// "quorin-toast?id=…&tag=…&session=…&url=…", every value percent-encoded.
std::string launch_argument(const records::ToastClick& click);
// None for anything that is not such an argument; over-long fields come back empty.
std::optional<records::ToastClick> parse_launch_argument(std::string_view text);

}  // namespace quorin::toasts
