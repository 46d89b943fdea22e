#include "platform/input/hid_descriptor.h"

#include <algorithm>
#include <array>
#include <map>

namespace quorin::input::hid {

namespace {

constexpr std::size_t max_fields = 1024;
constexpr std::size_t max_local_usages = 1024;
constexpr std::size_t max_depth = 32;
constexpr std::size_t max_pushes = 16;
constexpr std::uint32_t max_report_bits = (max_report_bytes - 1) * 8;

struct Globals {
  std::uint16_t usage_page = 0;
  std::int32_t logical_min = 0;
  std::int32_t logical_max = 0;
  std::uint32_t report_size = 0;
  std::uint32_t report_count = 0;
  std::uint8_t report_id = 0;
};

struct Usage {
  std::optional<std::uint16_t> page;  // extended usages carry their own page
  std::uint16_t id = 0;
};

struct Locals {
  std::vector<Usage> usages;
  std::optional<Usage> minimum;
  std::optional<Usage> maximum;
};

std::uint32_t unsigned_data(std::span<const std::uint8_t> data) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < data.size(); ++i) value |= std::uint32_t(data[i]) << (8 * i);
  return value;
}

std::int32_t signed_data(std::span<const std::uint8_t> data) {
  std::uint32_t value = unsigned_data(data);
  if (data.empty() || data.size() == 4) return static_cast<std::int32_t>(value);
  std::uint32_t sign = 1u << (8 * data.size() - 1);
  return static_cast<std::int32_t>((value ^ sign) - sign);
}

Usage usage_of(std::span<const std::uint8_t> data) {
  std::uint32_t value = unsigned_data(data);
  if (data.size() == 4) return Usage{static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value)};
  return Usage{std::nullopt, static_cast<std::uint16_t>(value)};
}

std::uint32_t read_bits(std::span<const std::uint8_t> report, std::uint32_t offset, std::uint16_t size) {
  std::uint32_t value = 0;
  for (std::uint16_t bit = 0; bit < size; ++bit) {
    std::uint32_t at = offset + bit;
    if (at / 8 >= report.size()) break;
    if (report[at / 8] & (1u << (at % 8))) value |= 1u << bit;
  }
  return value;
}

bool reads_collection(const Field& field, std::uint16_t link_collection) {
  return link_collection == 0 || field.link_collection == link_collection;
}

class Parser {
 public:
  std::expected<Descriptor, std::string> run(std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::uint8_t prefix = bytes[at];
      if (prefix == 0xFE) {  // long item: size, tag, data
        if (at + 2 >= bytes.size()) return std::unexpected("cut-short long item");
        std::size_t length = std::size_t(3) + bytes[at + 1];
        if (at + length > bytes.size()) return std::unexpected("cut-short long item");
        at += length;
        continue;
      }
      static constexpr std::array<std::size_t, 4> sizes{0, 1, 2, 4};
      std::size_t size = sizes[prefix & 0x03];
      if (at + 1 + size > bytes.size()) return std::unexpected("cut-short item");
      auto data = bytes.subspan(at + 1, size);
      at += 1 + size;
      auto status = item((prefix >> 2) & 0x03, prefix >> 4, data);
      if (!status) return std::unexpected(status.error());
    }
    if (depth_ != 0) return std::unexpected("a collection is not closed");
    std::sort(result_.report_ids.begin(), result_.report_ids.end());
    result_.report_ids.erase(std::unique(result_.report_ids.begin(), result_.report_ids.end()),
                             result_.report_ids.end());
    for (const auto& [id, bits] : bits_) {
      result_.input_report_length = std::max<std::size_t>(result_.input_report_length, (bits + 7) / 8);
    }
    return std::move(result_);
  }

 private:
  std::expected<void, std::string> item(int type, int tag, std::span<const std::uint8_t> data) {
    switch (type) {
      case 0:
        return main_item(tag, data);
      case 1:
        return global_item(tag, data);
      case 2:
        return local_item(tag, data);
      default:
        return {};  // reserved
    }
  }

  std::expected<void, std::string> main_item(int tag, std::span<const std::uint8_t> data) {
    switch (tag) {
      case 0x8: {  // Input
        auto status = input(unsigned_data(data));
        locals_ = {};
        return status;
      }
      case 0xA: {  // Collection
        if (depth_ >= max_depth) return std::unexpected("collections nest too deep");
        std::uint8_t kind = data.empty() ? 0 : data[0];
        if (depth_ == 0 && kind == 1 && !seen_application_) {
          seen_application_ = true;
          Usage first = locals_.usages.empty() ? locals_.minimum.value_or(Usage{}) : locals_.usages.front();
          result_.usage_page = first.page.value_or(globals_.usage_page);
          result_.usage = first.id;
        }
        auto number = static_cast<std::uint16_t>(collections_);
        ++collections_;
        stack_[depth_++] = number;
        locals_ = {};
        return {};
      }
      case 0xC:  // End Collection
        if (depth_ == 0) return std::unexpected("an end of collection without its start");
        --depth_;
        locals_ = {};
        return {};
      default:  // Output, Feature
        locals_ = {};
        return {};
    }
  }

  std::expected<void, std::string> global_item(int tag, std::span<const std::uint8_t> data) {
    switch (tag) {
      case 0x0:
        globals_.usage_page = static_cast<std::uint16_t>(unsigned_data(data));
        break;
      case 0x1:
        globals_.logical_min = signed_data(data);
        break;
      case 0x2:
        globals_.logical_max = signed_data(data);
        break;
      case 0x7:
        globals_.report_size = unsigned_data(data);
        break;
      case 0x8: {
        std::uint32_t id = unsigned_data(data);
        if (id == 0 || id > 0xFF) return std::unexpected("a report id outside 1 to 255");
        globals_.report_id = static_cast<std::uint8_t>(id);
        break;
      }
      case 0x9:
        globals_.report_count = unsigned_data(data);
        break;
      case 0xA:
        if (pushed_.size() >= max_pushes) return std::unexpected("too many pushes");
        pushed_.push_back(globals_);
        break;
      case 0xB:
        if (pushed_.empty()) return std::unexpected("a pop without a push");
        globals_ = pushed_.back();
        pushed_.pop_back();
        break;
      default:
        break;  // physical range, units
    }
    return {};
  }

  std::expected<void, std::string> local_item(int tag, std::span<const std::uint8_t> data) {
    switch (tag) {
      case 0x0:
        if (locals_.usages.size() >= max_local_usages) return std::unexpected("too many usages");
        locals_.usages.push_back(usage_of(data));
        break;
      case 0x1:
        locals_.minimum = usage_of(data);
        break;
      case 0x2:
        locals_.maximum = usage_of(data);
        break;
      default:
        break;
    }
    return {};
  }

  std::expected<void, std::string> input(std::uint32_t flags) {
    if (globals_.report_size == 0 || globals_.report_count == 0) return {};
    if (globals_.report_size > 32) return std::unexpected("a field wider than 32 bits");
    std::uint32_t& bits = bits_.try_emplace(globals_.report_id, 8).first->second;
    std::uint64_t width = std::uint64_t(globals_.report_size) * globals_.report_count;
    if (bits + width > max_report_bits + 8) return std::unexpected("a report longer than the limit");
    Field field;
    field.report_id = globals_.report_id;
    field.bit_offset = bits;
    field.report_size = static_cast<std::uint16_t>(globals_.report_size);
    field.report_count = static_cast<std::uint16_t>(globals_.report_count);
    bits += static_cast<std::uint32_t>(width);
    if (flags & 0x01) return {};  // constant: padding
    if (result_.inputs.size() >= max_fields) return std::unexpected("too many fields");
    field.is_array = (flags & 0x02) == 0;
    field.logical_min = globals_.logical_min;
    field.logical_max = globals_.logical_max;
    field.link_collection = depth_ == 0 ? 0 : stack_[depth_ - 1];
    field.usage_page = globals_.usage_page;
    if (locals_.minimum && locals_.maximum) {
      field.is_range = true;
      field.usage_page = locals_.minimum->page.value_or(globals_.usage_page);
      field.usage_min = locals_.minimum->id;
      field.usage_max = locals_.maximum->id;
    } else if (!locals_.usages.empty()) {
      field.usage_page = locals_.usages.front().page.value_or(globals_.usage_page);
      for (const auto& usage : locals_.usages) field.usages.push_back(usage.id);
    } else {
      return {};  // no usage: nothing to read
    }
    result_.report_ids.push_back(field.report_id);
    result_.inputs.push_back(std::move(field));
    return {};
  }

  Descriptor result_;
  Globals globals_;
  std::vector<Globals> pushed_;
  Locals locals_;
  std::array<std::uint16_t, max_depth> stack_{};
  std::size_t depth_ = 0;
  std::size_t collections_ = 0;
  bool seen_application_ = false;
  std::map<std::uint8_t, std::uint32_t> bits_;  // next free bit of each report
};

}  // namespace

bool Field::has_usage(std::uint16_t usage) const {
  if (is_range) return usage_min <= usage && usage <= usage_max;
  return std::find(usages.begin(), usages.end(), usage) != usages.end();
}

std::optional<std::uint16_t> Field::usage_at(std::size_t index) const {
  if (is_range) {
    if (usage_max < usage_min || index > std::size_t(usage_max - usage_min)) return std::nullopt;
    return static_cast<std::uint16_t>(usage_min + index);
  }
  if (usages.empty()) return std::nullopt;
  if (is_array && index >= usages.size()) return std::nullopt;
  return usages[std::min(index, usages.size() - 1)];
}

std::expected<Descriptor, std::string> parse_descriptor(std::span<const std::uint8_t> bytes) {
  return Parser{}.run(bytes);
}

std::optional<std::vector<std::uint8_t>> initialize_report(const Descriptor& descriptor, std::uint8_t report_id) {
  if (!std::binary_search(descriptor.report_ids.begin(), descriptor.report_ids.end(), report_id)) return std::nullopt;
  std::vector<std::uint8_t> report(descriptor.input_report_length, 0);
  if (!report.empty()) report[0] = report_id;
  return report;
}

std::vector<std::uint16_t> get_usages(const Descriptor& descriptor, std::uint16_t page, std::uint16_t link_collection,
                                      std::span<const std::uint8_t> report, std::size_t capacity) {
  std::vector<std::uint16_t> pressed;
  if (report.empty()) return pressed;
  for (const auto& field : descriptor.inputs) {
    if (field.report_id != report[0] || field.usage_page != page || !reads_collection(field, link_collection)) continue;
    for (std::uint16_t slot = 0; slot < field.report_count && pressed.size() < capacity; ++slot) {
      std::uint32_t value =
          read_bits(report, field.bit_offset + std::uint32_t(slot) * field.report_size, field.report_size);
      std::optional<std::uint16_t> usage;
      if (field.is_array) {
        auto index = static_cast<std::int64_t>(value) - field.logical_min;
        if (field.logical_min > field.logical_max || index < 0 || value > std::uint32_t(INT32_MAX) ||
            static_cast<std::int64_t>(value) > field.logical_max) {
          continue;
        }
        usage = field.usage_at(static_cast<std::size_t>(index));
      } else if (value != 0) {
        usage = field.usage_at(slot);
      }
      if (usage && *usage != 0) pressed.push_back(*usage);
    }
  }
  return pressed;
}

std::size_t max_usage_list_length(const Descriptor& descriptor, std::uint16_t page) {
  std::size_t length = 0;
  for (const auto& field : descriptor.inputs) {
    if (field.usage_page == page) length += field.report_count;
  }
  return length;
}

std::optional<std::uint32_t> get_usage_value(const Descriptor& descriptor, std::uint16_t page,
                                             std::uint16_t link_collection, std::uint16_t usage,
                                             std::span<const std::uint8_t> report) {
  if (report.empty()) return std::nullopt;
  for (const auto& field : descriptor.inputs) {
    if (field.is_array || field.report_id != report[0] || field.usage_page != page ||
        !reads_collection(field, link_collection) || !field.has_usage(usage)) {
      continue;
    }
    std::size_t slot = 0;
    if (field.is_range) {
      slot = usage - field.usage_min;
    } else {
      slot =
          static_cast<std::size_t>(std::find(field.usages.begin(), field.usages.end(), usage) - field.usages.begin());
    }
    if (slot >= field.report_count) slot = field.report_count - 1;
    std::uint32_t end = field.bit_offset + std::uint32_t(slot + 1) * field.report_size;
    if ((end + 7) / 8 > report.size()) return std::nullopt;
    return read_bits(report, field.bit_offset + std::uint32_t(slot) * field.report_size, field.report_size);
  }
  return std::nullopt;
}

}  // namespace quorin::input::hid
