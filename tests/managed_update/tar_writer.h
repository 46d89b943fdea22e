#pragma once
// Makes ustar archives for the tests, bad ones included: any path, kind, link target and mode.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quorin::updater::testing {

struct TarItem {
  std::string path;
  char kind = '0';  // '0' file, '5' folder, '2' link, '3' character device, ...
  std::string data_or_target;
  unsigned mode = 0644;
};

inline std::vector<std::uint8_t> tar_of(const std::vector<TarItem>& items) {
  std::vector<std::uint8_t> out;
  for (const auto& item : items) {
    std::uint8_t header[512] = {};
    auto put = [&](std::size_t at, const std::string& text) { std::memcpy(header + at, text.data(), text.size()); };
    auto octal = [&](std::size_t at, std::size_t size, unsigned long long value) {
      char text[24];
      std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(size - 1), value);
      std::memcpy(header + at, text, size - 1);
    };
    const bool file = item.kind == '0';
    put(0, item.path.substr(0, 100));
    octal(100, 8, item.mode);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, file ? item.data_or_target.size() : 0);
    octal(136, 12, 0);
    header[156] = static_cast<std::uint8_t>(item.kind);
    if (item.kind == '2') put(157, item.data_or_target);
    put(257, std::string("ustar\0", 6));
    put(263, "00");
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (auto byte : header) sum += byte;
    char text[8];
    std::snprintf(text, sizeof text, "%06o", sum);
    std::memcpy(header + 148, text, 7);
    out.insert(out.end(), header, header + 512);
    if (file) {
      out.insert(out.end(), item.data_or_target.begin(), item.data_or_target.end());
      out.resize(out.size() + (512 - item.data_or_target.size() % 512) % 512, 0);
    }
  }
  out.resize(out.size() + 1024, 0);
  return out;
}

// A program that answers the version query with `version` (and, started otherwise, says it ran).
inline std::string answering(const std::string& version) { return "#!/bin/sh\necho " + version + "\n"; }

}  // namespace quorin::updater::testing
