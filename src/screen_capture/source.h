#pragma once
// Source ids ("screen:" or "window:" and a signed 64-bit number) and the prepared capture source:
// its item, and for a window the owner process as it was when sharing began.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/capture/capture.h"
#include "platform/desktop/process.h"
#include "src/screen_capture/platform.h"

namespace quorin::screen_capture {

inline constexpr char kSourceClosed[] = "источник закрыт";

std::expected<capture::SourceRef, std::string> parse_source_id(std::string_view id);

struct CaptureSource {
  std::shared_ptr<desktop::Process> owner;  // windows only
  std::string source_id;
  std::optional<std::uint32_t> window_pid;  // windows only
  std::shared_ptr<capture::Item> item;
};

std::expected<std::shared_ptr<capture::Item>, std::string> create_capture_item(capture::Device& device,
                                                                               std::string_view id);
std::expected<std::shared_ptr<CaptureSource>, std::string> prepare_source(Platform& platform, capture::Device& device,
                                                                          std::string_view id,
                                                                          std::optional<std::uint32_t> page_pid);
// Still the chosen source, and alive: "источник закрыт" otherwise.
std::expected<void, std::string> check_source(Platform& platform, capture::Device& device, const CaptureSource& source,
                                              std::string_view id, std::optional<std::uint32_t> page_pid);
bool source_exists(Platform& platform, capture::Device& device, capture::SourceRef ref);

}  // namespace quorin::screen_capture
