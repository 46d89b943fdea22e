#include "platform/shell/updater/tar.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace quorin::updater {

namespace {

constexpr std::size_t kBlock = 512;

std::string_view field(std::span<const std::uint8_t> header, std::size_t at, std::size_t size) {
  const auto* start = reinterpret_cast<const char*>(header.data() + at);
  const auto* end = std::find(start, start + size, '\0');
  return {start, static_cast<std::size_t>(end - start)};
}

// Octal digits, optionally padded with spaces or NULs after them; nothing else.
std::expected<std::uint64_t, std::string> octal(std::span<const std::uint8_t> header, std::size_t at,
                                                std::size_t size) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  while (i < size && header[at + i] == ' ') ++i;
  const std::size_t first = i;
  for (; i < size && header[at + i] >= '0' && header[at + i] <= '7'; ++i) {
    if (value > (UINT64_MAX >> 3)) return std::unexpected("number too large");
    value = value * 8 + (header[at + i] - '0');
  }
  if (i == first) return std::unexpected("number missing");
  for (; i < size; ++i)
    if (header[at + i] != ' ' && header[at + i] != '\0') return std::unexpected("number malformed");
  return value;
}

bool checksum_holds(std::span<const std::uint8_t> header, std::uint64_t recorded) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : header[i];
  return sum == recorded;
}

// Splits on '/', refusing absolute paths, empty parts and "..": what would leave the tree.
std::expected<std::vector<std::string_view>, std::string> parts_of(std::string_view path) {
  if (path.starts_with('/')) return std::unexpected("absolute path " + std::string(path));
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto end = path.find('/');
    const auto part = path.substr(0, end);
    if (part == "..") return std::unexpected("path outside the tree: " + std::string(path));
    if (!part.empty() && part != ".") parts.push_back(part);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return parts;
}

std::string joined(const std::vector<std::string_view>& parts) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : "/") + std::string(part);
  return out;
}

// A link's target, read from the link's own folder, must stay inside the tree. ".." only leads
// the target: after a name it could climb back out of another link ("up/../.." with up -> ".").
bool stays_inside(const std::vector<std::string_view>& link, std::string_view target) {
  if (target.empty() || target.starts_with('/')) return false;
  long depth = static_cast<long>(link.size()) - 1;
  bool named = false;
  while (!target.empty()) {
    const auto end = target.find('/');
    const auto part = target.substr(0, end);
    if (part == "..") {
      if (named || --depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      named = true;
      ++depth;
    }
    if (end == std::string_view::npos) break;
    target.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

std::expected<std::vector<TarEntry>, std::string> read_tar(std::span<const std::uint8_t> archive) {
  std::vector<TarEntry> entries;
  std::set<std::string> paths;
  std::set<std::string> links;
  std::size_t at = 0;
  for (;;) {
    if (archive.size() - at < kBlock) return std::unexpected("archive ends without its end blocks");
    const auto header = archive.subspan(at, kBlock);
    if (std::ranges::all_of(header, [](std::uint8_t b) { return b == 0; })) break;
    if (field(header, 257, 6) != "ustar" || header[262] != '\0' || header[263] != '0' || header[264] != '0')
      return std::unexpected("not a ustar archive");
    auto recorded = octal(header, 148, 8);
    if (!recorded || !checksum_holds(header, *recorded)) return std::unexpected("header checksum fails");
    auto size = octal(header, 124, 12);
    auto mode = octal(header, 100, 8);
    if (!size || !mode) return std::unexpected("header numbers malformed");
    const std::string prefix(field(header, 345, 155));
    const std::string name(field(header, 0, 100));
    const std::string full = prefix.empty() ? name : prefix + "/" + name;  // the parts below view it
    auto parts = parts_of(full);
    if (!parts) return std::unexpected(parts.error());

    TarEntry entry;
    entry.mode = static_cast<unsigned>(*mode & 0777);
    switch (header[156]) {
      case '0':
      case '\0':
        entry.kind = TarEntry::Kind::file;
        break;
      case '5':
        entry.kind = TarEntry::Kind::folder;
        break;
      case '2':
        entry.kind = TarEntry::Kind::link;
        entry.link_target = std::string(field(header, 157, 100));
        if (!stays_inside(*parts, entry.link_target))
          return std::unexpected("link out of the tree: " + joined(*parts) + " -> " + entry.link_target);
        break;
      case '3':
      case '4':
        return std::unexpected("device file " + joined(*parts));
      default:
        return std::unexpected("entry of kind '" + std::string(1, static_cast<char>(header[156])) + "' in " +
                               joined(*parts));
    }
    const std::size_t body_blocks = (*size + kBlock - 1) / kBlock;
    if (entry.kind != TarEntry::Kind::file && *size != 0) return std::unexpected("non-file entry with data");
    if (body_blocks > (archive.size() - at - kBlock) / kBlock) return std::unexpected("archive cut short");
    entry.data = archive.subspan(at + kBlock, *size);
    at += kBlock * (1 + body_blocks);

    if (parts->empty()) {
      if (entry.kind == TarEntry::Kind::folder) continue;  // the tree's own "./"
      return std::unexpected("entry without a name");
    }
    // Nothing is written through a link: a path below one would land wherever it points.
    for (std::size_t depth = 1; depth < parts->size(); ++depth) {
      const std::vector<std::string_view> above(parts->begin(), parts->begin() + static_cast<long>(depth));
      if (links.contains(joined(above))) return std::unexpected("path through a link: " + joined(*parts));
    }
    entry.path = joined(*parts);
    if (!paths.insert(entry.path).second) return std::unexpected("entry twice: " + entry.path);
    if (entry.kind == TarEntry::Kind::link) links.insert(entry.path);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace quorin::updater
