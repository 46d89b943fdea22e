#pragma once
// Our reader of HID report descriptors: the input fields of every report, in the shape the
// matcher asks about (report ids, link collections, usage ranges, array or variable, logical
// ranges), and the queries over one report: pressed usages of a page and one usage's raw value.
// Descriptors and reports come from devices: every length and offset is checked.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorin::input::hid {

inline constexpr std::uint16_t generic_desktop_page = 0x01;
inline constexpr std::uint16_t button_page = 0x09;
inline constexpr std::uint16_t hat_switch_usage = 0x39;

// Report buffers hold the report id in byte 0 (0 for devices without ids), the fields after it.
inline constexpr std::size_t max_report_bytes = 4096;

struct Field {
  std::uint8_t report_id = 0;
  std::uint16_t usage_page = 0;
  // Either a range of usages or a list, one per slot (the last one repeats for further slots).
  bool is_range = false;
  std::uint16_t usage_min = 0;
  std::uint16_t usage_max = 0;
  std::vector<std::uint16_t> usages;
  bool is_array = false;          // slots carry usage indices instead of one bit or value per usage
  std::uint32_t bit_offset = 0;   // from the start of the buffer, report id byte included
  std::uint16_t report_size = 0;  // bits per slot, 1 to 32
  std::uint16_t report_count = 0;
  std::int32_t logical_min = 0;
  std::int32_t logical_max = 0;
  std::uint16_t link_collection = 0;

  // Whether the field names the usage (a range holding it, or it in the list).
  bool has_usage(std::uint16_t usage) const;
  // The usage of slot `index` of a variable field, or of array value `index - logical_min`.
  std::optional<std::uint16_t> usage_at(std::size_t index) const;
};

struct Descriptor {
  std::uint16_t usage_page = 0;  // of the first application collection
  std::uint16_t usage = 0;
  std::vector<Field> inputs;             // in descriptor order
  std::vector<std::uint8_t> report_ids;  // of the input reports, ascending, each once
  std::size_t input_report_length = 0;   // the longest input report, id byte included
};

std::expected<Descriptor, std::string> parse_descriptor(std::span<const std::uint8_t> bytes);

// The report of this id with every field zero, or none when the descriptor has no such input.
std::optional<std::vector<std::uint8_t>> initialize_report(const Descriptor& descriptor, std::uint8_t report_id);

// Usages of `page` pressed in the report (byte 0 names the report); link collection 0 reads every
// collection. At most `capacity` usages, in field order.
std::vector<std::uint16_t> get_usages(const Descriptor& descriptor, std::uint16_t page, std::uint16_t link_collection,
                                      std::span<const std::uint8_t> report, std::size_t capacity);
// How many usages of `page` one report can carry at most.
std::size_t max_usage_list_length(const Descriptor& descriptor, std::uint16_t page);
// The raw (unsigned) value of a variable usage in the report, or none.
std::optional<std::uint32_t> get_usage_value(const Descriptor& descriptor, std::uint16_t page,
                                             std::uint16_t link_collection, std::uint16_t usage,
                                             std::span<const std::uint8_t> report);

}  // namespace quorin::input::hid
