// Turns the web build output into the embedded asset store: one brotli stream per file in a binary
// blob pulled in by the assembler, and a C++ source with the perfect-hash tables and policy hashes.
//   asset_gen WEB_OUT OUT_DIR [QUALITY]   (brotli quality 0-11, 11 when not given)
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/asset_gen/chd.h"
#include "tools/asset_gen/inline_scripts.h"
#include "tools/asset_gen/script_hash.h"

namespace fs = std::filesystem;
using namespace quorin;

namespace {

constexpr std::uint64_t map_key = 0xd934eb7ae0631601ULL;

struct WebFile {
  std::string key;  // "/" + path relative to the output root
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> compressed;
};

std::expected<std::vector<unsigned char>, std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot open " + path.string());
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected("cannot read " + path.string());
  return bytes;
}

std::expected<std::vector<WebFile>, std::string> collect(const fs::path& root) {
  std::vector<WebFile> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto bytes = read_file(it->path());
    if (!bytes) return std::unexpected(bytes.error());
    files.push_back({"/" + it->path().lexically_relative(root).generic_string(), std::move(*bytes), {}});
  }
  if (ec) return std::unexpected("cannot walk " + root.string() + ": " + ec.message());
  std::sort(files.begin(), files.end(), [](const WebFile& a, const WebFile& b) { return a.key < b.key; });
  return files;
}

bool compress(WebFile& file, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(file.bytes.size());
  if (size == 0) return false;
  file.compressed.resize(size);
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, file.bytes.size(), file.bytes.data(),
                             &size, file.compressed.data())) {
    return false;
  }
  file.compressed.resize(size);
  return true;
}

// The best quality is slow; the files are independent, so every core takes its share.
std::expected<void, std::string> compress_all(std::vector<WebFile>& files, int quality) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const unsigned workers =
      std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(files.size())));
  {
    std::vector<std::jthread> pool;
    for (unsigned w = 0; w < workers; ++w) {
      pool.emplace_back([&] {
        for (std::size_t i; (i = next++) < files.size();) {
          if (!compress(files[i], quality)) failed = true;
        }
      });
    }
  }
  if (failed) return std::unexpected(std::string("brotli compression failed"));
  return {};
}

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

// A C++ literal for any bytes: octal escapes never run into the next character.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"sv";
}

void write_displacements(std::ostream& out, std::string_view name,
                         const std::vector<assets::Displacement>& displacements) {
  out << "constexpr Displacement " << name << "[] = {\n";
  for (const auto& d : displacements) out << "    {" << d.d1 << "u, " << d.d2 << "u},\n";
  out << "};\n";
}

// Entries in slot order: entry i is the one whose key the lookup sends to slot i.
template <class T>
std::vector<const T*> by_slot(const std::vector<T>& items, const asset_gen::ChdLayout& layout) {
  std::vector<const T*> slots(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) slots[layout.slot_of_key[i]] = &items[i];
  return slots;
}

struct Page {
  std::string key;
  std::vector<std::string> hashes;
};

std::expected<void, std::string> write_outputs(const fs::path& out_dir, const std::vector<WebFile>& files) {
  std::vector<std::string_view> asset_keys;
  std::vector<std::string> global_hashes;
  std::vector<Page> pages;
  for (const auto& file : files) {
    asset_keys.push_back(file.key);
    if (ends_with(file.key, ".js")) global_hashes.push_back(asset_gen::script_hash(file.bytes));
    if (ends_with(file.key, ".html")) {
      Page page{file.key, {}};
      const std::string_view html(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
      for (const std::string& script : asset_gen::inline_scripts(html)) {
        page.hashes.push_back(asset_gen::script_hash(script));
      }
      pages.push_back(std::move(page));
    }
  }
  std::vector<std::string_view> page_keys;
  for (const auto& page : pages) page_keys.push_back(page.key);

  auto asset_layout = asset_gen::build_chd(map_key, asset_keys);
  if (!asset_layout) return std::unexpected("asset index: " + asset_layout.error());
  auto page_layout = asset_gen::build_chd(map_key, page_keys);
  if (!page_layout) return std::unexpected("page index: " + page_layout.error());

  fs::create_directories(out_dir);
  const fs::path blob_path = out_dir / "asset_data.bin";
  std::vector<std::size_t> offsets(files.size());
  std::size_t total = 0;
  {
    std::ofstream blob(blob_path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < files.size(); ++i) {
      offsets[i] = total;
      blob.write(reinterpret_cast<const char*>(files[i].compressed.data()),
                 static_cast<std::streamsize>(files[i].compressed.size()));
      total += files[i].compressed.size();
    }
    if (!blob) return std::unexpected("cannot write " + blob_path.string());
  }
  {
    std::ofstream s(out_dir / "asset_data.S", std::ios::trunc);
    // One trailing byte keeps the symbol non-empty when the build has no files.
    s << "  .section .rodata.quorin_assets,\"a\",@progbits\n"
      << "  .globl quorin_asset_data\n"
      << "  .type quorin_asset_data, @object\n"
      << "  .balign 16\n"
      << "quorin_asset_data:\n"
      << "  .incbin \"" << blob_path.string() << "\"\n"
      << "  .byte 0\n"
      << "  .size quorin_asset_data, . - quorin_asset_data\n"
      << "  .section .note.GNU-stack,\"\",@progbits\n";
    if (!s) return std::unexpected(std::string("cannot write asset_data.S"));
  }

  std::ofstream cpp(out_dir / "asset_tables.cpp", std::ios::trunc);
  cpp << "// Generated from the web build output by asset_gen.\n"
      << "#include \"src/lib/assets/store.h\"\n\n"
      << "using namespace std::string_view_literals;\n\n"
      << "extern \"C\" const std::uint8_t quorin_asset_data[" << total + 1 << "];\n\n"
      << "namespace quorin::assets {\nnamespace {\n\n"
      << "constexpr std::uint64_t map_key = 0x" << std::hex << map_key << std::dec << "ULL;\n\n";

  write_displacements(cpp, "asset_displacements", asset_layout->displacements);
  const auto asset_slots = by_slot(files, *asset_layout);
  if (!files.empty()) {
    cpp << "constexpr Asset asset_entries[] = {\n";
    for (const WebFile* file : asset_slots) {
      const std::size_t i = static_cast<std::size_t>(file - files.data());
      cpp << "    {" << literal(file->key) << ", quorin_asset_data + " << offsets[i] << ", " << file->compressed.size()
          << ", " << file->bytes.size() << "},\n";
    }
    cpp << "};\n";
  }
  if (!global_hashes.empty()) {
    cpp << "constexpr std::string_view global_hashes[] = {\n";
    for (const auto& hash : global_hashes) cpp << "    " << literal(hash) << ",\n";
    cpp << "};\n";
  }
  write_displacements(cpp, "page_displacements", page_layout->displacements);
  const auto page_slots = by_slot(pages, *page_layout);
  for (std::size_t slot = 0; slot < page_slots.size(); ++slot) {
    if (page_slots[slot]->hashes.empty()) continue;
    cpp << "constexpr std::string_view page_" << slot << "[] = {";
    for (const auto& hash : page_slots[slot]->hashes) cpp << literal(hash) << ", ";
    cpp << "};\n";
  }
  if (!pages.empty()) {
    cpp << "constexpr PageHashes page_entries[] = {\n";
    for (std::size_t slot = 0; slot < page_slots.size(); ++slot) {
      cpp << "    {" << literal(page_slots[slot]->key) << ", ";
      if (page_slots[slot]->hashes.empty()) {
        cpp << "{}";
      } else {
        cpp << "page_" << slot;
      }
      cpp << "},\n";
    }
    cpp << "};\n";
  }
  const auto span_or_empty = [](bool present, std::string_view name) {
    return present ? std::string(name) : std::string("{}");
  };
  cpp << "\nconstexpr Store store{\n"
      << "    {map_key, asset_displacements, " << span_or_empty(!files.empty(), "asset_entries") << "},\n"
      << "    " << span_or_empty(!global_hashes.empty(), "global_hashes") << ",\n"
      << "    {map_key, page_displacements, " << span_or_empty(!pages.empty(), "page_entries") << "},\n"
      << "};\n\n"
      << "}  // namespace\n\n"
      << "const Store& embedded() { return store; }\n\n"
      << "}  // namespace quorin::assets\n";
  if (!cpp) return std::unexpected(std::string("cannot write asset_tables.cpp"));
  std::cout << "asset_gen: " << files.size() << " files, " << total << " compressed bytes, " << global_hashes.size()
            << " script hashes, " << pages.size() << " pages\n";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: asset_gen WEB_OUT OUT_DIR [QUALITY]\n";
    return 2;
  }
  int quality = BROTLI_MAX_QUALITY;
  if (argc == 4) {
    const std::string_view text = argv[3];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), quality);
    if (error != std::errc() || end != text.data() + text.size() || quality < BROTLI_MIN_QUALITY ||
        quality > BROTLI_MAX_QUALITY) {
      std::cerr << "asset_gen: the quality is a whole number from 0 to 11, not \"" << text << "\"\n";
      return 2;
    }
  }
  auto files = collect(argv[1]);
  if (!files) {
    std::cerr << "asset_gen: " << files.error() << "\n";
    return 1;
  }
  if (auto ok = compress_all(*files, quality); !ok) {
    std::cerr << "asset_gen: " << ok.error() << "\n";
    return 1;
  }
  if (auto ok = write_outputs(argv[2], *files); !ok) {
    std::cerr << "asset_gen: " << ok.error() << "\n";
    return 1;
  }
  return 0;
}
