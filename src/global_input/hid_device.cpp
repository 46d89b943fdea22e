#include "src/global_input/hid_device.h"

#include <algorithm>

#include "base/utf8.h"

namespace quorin::hid_input {

namespace {

namespace hid = input::hid;

constexpr std::size_t max_hats = 8;
constexpr std::size_t probe_limit = 512;
constexpr std::size_t name_units = 127;
constexpr std::size_t name_characters = 64;

std::vector<RelevantByte> every_byte(std::size_t length) {
  std::vector<RelevantByte> all;
  for (std::size_t i = 1; i < length; ++i) all.push_back({static_cast<std::uint16_t>(i), 0xFF});
  return all;
}

void load_report(HidDevice& device, std::span<const std::uint8_t> bytes) {
  std::fill(device.report_buffer.begin(), device.report_buffer.end(), 0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), device.report_buffer.size()), device.report_buffer.begin());
}

std::vector<RelevantByte> probe(HidDevice& device, std::uint8_t id, std::vector<std::uint8_t> report) {
  ReportState baseline = read_report_state(device, id, report);
  std::vector<RelevantByte> relevant;
  for (std::size_t i = 1; i < report.size(); ++i) {
    std::uint8_t mask = 0;
    for (int bit = 0; bit < 8; ++bit) {
      report[i] ^= static_cast<std::uint8_t>(1u << bit);
      if (!(read_report_state(device, id, report) == baseline)) mask |= static_cast<std::uint8_t>(1u << bit);
      report[i] ^= static_cast<std::uint8_t>(1u << bit);
    }
    if (mask) relevant.push_back({static_cast<std::uint16_t>(i), mask});
  }
  return relevant.empty() ? every_byte(report.size()) : relevant;
}

}  // namespace

bool is_game_controller(const hid::DeviceInfo& info) {
  return info.usage_page == hid::generic_desktop_page && (info.usage == 4 || info.usage == 5 || info.usage == 8);
}

std::optional<DeviceCaps> device_caps(hid::HidPlatform& platform, hid::DeviceHandle handle) {
  auto bytes = platform.report_descriptor(handle);
  if (!bytes || bytes->empty()) return std::nullopt;
  auto descriptor = hid::parse_descriptor(*bytes);
  if (!descriptor || descriptor->input_report_length <= 1) return std::nullopt;
  DeviceCaps caps;
  std::uint32_t buttons = 0;
  for (const auto& field : descriptor->inputs) {
    if (field.usage_page == hid::button_page) {
      std::uint32_t size = 1;
      if (field.is_range && field.usage_max >= field.usage_min) size = field.usage_max - field.usage_min + 1u;
      buttons = std::min<std::uint32_t>(buttons + size, 65535);
    } else if (field.usage_page == hid::generic_desktop_page && !field.is_array &&
               field.has_usage(hid::hat_switch_usage) && caps.hats.size() < max_hats) {
      caps.hats.push_back({field.logical_min, field.logical_max, field.link_collection, field.report_size,
                           field.report_id, static_cast<std::uint8_t>(caps.hats.size() + 1)});
    }
  }
  caps.button_count = static_cast<std::uint16_t>(buttons);
  if (caps.button_count == 0 && caps.hats.empty()) return std::nullopt;
  caps.descriptor = std::move(*descriptor);
  return caps;
}

DeviceIdentity identity_of(const std::string& path, const hid::DeviceInfo& info, const DeviceCaps& caps) {
  return {fnv1a(device_key(path)), info.vendor_id, info.product_id, caps.button_count,
          static_cast<std::uint8_t>(caps.hats.size())};
}

ReportState read_report_state(HidDevice& device, std::uint8_t report_id, std::span<const std::uint8_t> bytes) {
  load_report(device, bytes);
  ReportState state;
  state.buttons =
      hid::get_usages(device.caps.descriptor, hid::button_page, 0, device.report_buffer, device.usage_capacity);
  for (const auto& hat : device.caps.hats) {
    if (hat.report_id != report_id) continue;
    auto value = hid::get_usage_value(device.caps.descriptor, hid::generic_desktop_page, hat.link_collection,
                                      hid::hat_switch_usage, device.report_buffer);
    state.hats.push_back(value ? std::int64_t(*value) : -1);
  }
  return state;
}

bool open_device(DeviceBook& book, hid::DeviceHandle handle) {
  for (const auto& device : book.devices) {
    if (device.handle == handle) return true;
  }
  if (std::find(book.rejected.begin(), book.rejected.end(), handle) != book.rejected.end()) return false;
  auto reject = [&] {
    book.rejected.push_back(handle);
    return false;
  };
  auto info = book.platform.device_info(handle);
  if (!info || !is_game_controller(*info)) return reject();
  auto caps = device_caps(book.platform, handle);
  if (!caps) return reject();

  HidDevice device;
  device.path = info->path;
  device.key = device_key(info->path);
  device.handle = handle;
  device.report_length = caps->descriptor.input_report_length;
  device.report_buffer.assign(device.report_length, 0);
  device.usage_capacity = std::max<std::size_t>(1, hid::max_usage_list_length(caps->descriptor, hid::button_page));
  device.caps = std::move(*caps);

  std::vector<std::uint8_t> ids;
  std::vector<std::uint8_t> array_ids;
  for (const auto& field : device.caps.descriptor.inputs) {
    if (field.usage_page != hid::button_page) continue;
    ids.push_back(field.report_id);
    if (field.is_array) array_ids.push_back(field.report_id);
  }
  for (const auto& hat : device.caps.hats) ids.push_back(hat.report_id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

  for (auto id : ids) {
    auto report = hid::initialize_report(device.caps.descriptor, id);
    if (!report) continue;
    ReportLayout layout;
    layout.report_id = id;
    bool array = std::find(array_ids.begin(), array_ids.end(), id) != array_ids.end();
    if (array || report->size() > probe_limit) {
      layout.relevant = every_byte(report->size());
    } else {
      layout.relevant = probe(device, id, std::move(*report));
    }
    layout.snapshot.assign(layout.relevant.size(), 0);
    device.layouts.push_back(std::move(layout));
  }
  if (device.layouts.empty()) return reject();
  if (!book.platform.open_reports(handle)) return reject();

  device.identity = identity_of(device.path, *info, device.caps);
  device.open_tick = book.platform.tick_ms();
  book.identities[device.path] = device.identity;
  book.devices.push_back(std::move(device));
  return true;
}

std::optional<std::string> clean_product_name(std::string_view raw) {
  std::string text = utf8::lossy(raw);
  std::string kept;
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    auto point = utf8::decode(std::string_view(text).substr(at));
    if (!point || point->value == 0) break;
    units += point->value > 0xFFFF ? 2 : 1;
    if (units > name_units) break;
    bool control = point->value <= 0x1F || (point->value >= 0x7F && point->value <= 0x9F);
    if (!control) kept.append(text, at, point->length);
    at += point->length;
  }
  std::string_view trimmed = utf8::trim_white_space(kept);
  std::size_t cut = 0;
  for (std::size_t count = 0; cut < trimmed.size() && count < name_characters; ++count) {
    cut += utf8::sequence_length(trimmed.substr(cut));
  }
  auto name = std::string(utf8::trim_white_space(trimmed.substr(0, cut)));
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> device_product_name(DeviceBook& book, const std::string& path) {
  if (auto cached = book.product_names.find(path); cached != book.product_names.end()) return cached->second;
  std::optional<std::string> name;
  if (auto raw = book.platform.product_string(path)) name = clean_product_name(*raw);
  book.product_names[path] = name;
  return name;
}

}  // namespace quorin::hid_input
