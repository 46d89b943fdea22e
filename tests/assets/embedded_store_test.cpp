// The store compiled into the program against the web build output it was generated from.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "src/lib/assets/store.h"

namespace fs = std::filesystem;
using namespace quorin::assets;

namespace {

fs::path web_out() {
  const char* dir = std::getenv("QUORIN_BINARY_DIR");
  return dir == nullptr ? fs::path() : fs::path(dir) / "web";
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::pair<std::string, fs::path>> web_files() {
  std::vector<std::pair<std::string, fs::path>> files;
  for (const auto& entry : fs::recursive_directory_iterator(web_out())) {
    if (entry.is_regular_file()) {
      files.emplace_back("/" + entry.path().lexically_relative(web_out()).generic_string(), entry.path());
    }
  }
  return files;
}

// Computed here with OpenSSL directly, not with the generator's helper.
std::string sha256_source(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char b64[64];
  const int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), static_cast<std::size_t>(n)) + "'";
}

class EmbeddedStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(web_out())) GTEST_FAIL() << "no web build output at " << web_out();
  }
};

TEST_F(EmbeddedStore, EveryBuiltFileComesBackByteForByte) {
  const auto files = web_files();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(embedded().assets.entries.size(), files.size());
  for (const auto& [key, path] : files) {
    const auto bytes = get(embedded(), key);
    ASSERT_TRUE(bytes.has_value()) << key;
    const std::string expected = read(path);
    EXPECT_EQ(*bytes, std::vector<std::uint8_t>(expected.begin(), expected.end())) << key;
  }
}

TEST_F(EmbeddedStore, AbsentAndCaseChangedKeysAreNotFound) {
  ASSERT_TRUE(get(embedded(), "/index.html").has_value());
  for (std::string_view key : {"/INDEX.HTML", "/Index.html", "index.html", "/index.htm", "/nope.js", "", "/"}) {
    EXPECT_FALSE(get(embedded(), key).has_value()) << key;
  }
}

TEST_F(EmbeddedStore, GlobalHashesAreTheScriptFilesDigests) {
  std::multiset<std::string> expected;
  for (const auto& [key, path] : web_files()) {
    if (key.ends_with(".js")) expected.insert(sha256_source(read(path)));
  }
  ASSERT_FALSE(expected.empty());
  std::multiset<std::string> actual;
  for (std::string_view hash : embedded().global_hashes) {
    EXPECT_EQ(hash.size(), 53u);
    actual.emplace(hash);
  }
  EXPECT_EQ(actual, expected);
}

TEST_F(EmbeddedStore, EveryPageGetsGlobalHashesThenItsOwn) {
  const auto& global = embedded().global_hashes;
  std::size_t pages = 0;
  for (const auto& [key, path] : web_files()) {
    if (!key.ends_with(".html")) continue;
    ++pages;
    const PageHashes* page = find(embedded().pages, key);
    ASSERT_NE(page, nullptr) << key;
    std::vector<std::string_view> expected(global.begin(), global.end());
    expected.insert(expected.end(), page->hashes.begin(), page->hashes.end());
    EXPECT_EQ(csp_hashes(embedded(), key), expected) << key;
  }
  EXPECT_EQ(embedded().pages.entries.size(), pages);
}

TEST_F(EmbeddedStore, IndexPageInlineScriptsAreHashedInDocumentOrder) {
  const std::string html = std::regex_replace(read(web_out() / "index.html"), std::regex(R"(<!--[\s\S]*?-->)"), "");
  std::vector<std::string> expected;
  const std::regex script(R"(<script(\s[^>]*)?>([\s\S]*?)</script>)", std::regex::icase);
  for (std::sregex_iterator it(html.begin(), html.end(), script), end; it != end; ++it) {
    if (std::regex_search((*it)[1].str(), std::regex(R"(\bsrc\s*=)", std::regex::icase))) continue;
    expected.push_back(sha256_source((*it)[2].str()));
  }
  ASSERT_FALSE(expected.empty());
  const PageHashes* page = find(embedded().pages, "/index.html");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(std::vector<std::string>(page->hashes.begin(), page->hashes.end()), expected);
}

TEST_F(EmbeddedStore, OfflinePageHasOnlyGlobalHashes) {
  const auto& global = embedded().global_hashes;
  EXPECT_EQ(csp_hashes(embedded(), "/offline.html"), std::vector<std::string_view>(global.begin(), global.end()));
}

}  // namespace
