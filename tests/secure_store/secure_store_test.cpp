#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/secure_store/key_file.h"
#include "platform/secure_store/secure_store.h"
#include "tests/support/scratch_home.h"

namespace quorin::secure_store {
namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SecureStore, RoundTripBindsKeyAndLabel) {
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  auto other = home.root() / "other" / "user.key";
  auto blob = protect(key, bytes("secret token value"), bytes("label-a"));
  ASSERT_TRUE(blob) << blob.error();
  EXPECT_EQ(std::string(blob->begin(), blob->end()).find("secret"), std::string::npos);

  auto plain = unprotect(key, *blob, bytes("label-a"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "secret token value");

  EXPECT_FALSE(unprotect(key, *blob, bytes("label-b")));
  EXPECT_FALSE(unprotect(key, *blob, {}));
  ASSERT_TRUE(protect(other, bytes("x"), {}));  // makes the other key
  EXPECT_FALSE(unprotect(other, *blob, bytes("label-a")));

  auto damaged = *blob;
  damaged[damaged.size() / 2] ^= 0x01;
  EXPECT_FALSE(unprotect(key, damaged, bytes("label-a")));
  Bytes truncated(blob->begin(), blob->end() - 1);
  EXPECT_FALSE(unprotect(key, truncated, bytes("label-a")));
  EXPECT_FALSE(unprotect(key, Bytes(blob->begin(), blob->begin() + 6), bytes("label-a")));
}

TEST(SecureStore, KeyFileIsOwnerOnlyAndStable) {
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  auto first = read_or_create_key(key);
  ASSERT_TRUE(first) << first.error();
  struct stat info {};
  ASSERT_EQ(::stat(key.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  ASSERT_EQ(::stat(key.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  auto again = read_or_create_key(key);
  ASSERT_TRUE(again);
  EXPECT_EQ(*first, *again);
  // No temporary name is left beside the key.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(key.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(SecureStore, RefusesKeyFilesOthersCouldRead) {
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  ASSERT_TRUE(read_or_create_key(key));
  for (mode_t mode : {0640, 0604, 0660, 0644}) {
    ASSERT_EQ(::chmod(key.c_str(), mode), 0);
    EXPECT_FALSE(read_key(key)) << std::oct << mode;
    EXPECT_FALSE(protect(key, bytes("x"), {})) << std::oct << mode;
  }
  ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
  EXPECT_TRUE(read_key(key));

  auto link = home.root() / "keys" / "link.key";
  std::filesystem::create_symlink(key, link);
  EXPECT_FALSE(read_key(link));

  auto short_key = home.root() / "keys" / "short.key";
  { std::ofstream(short_key) << "too short"; }
  ::chmod(short_key.c_str(), 0600);
  EXPECT_FALSE(read_key(short_key));
}

TEST(SecureStore, RefusesAKeyOfAnotherOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the key to another user";
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  ASSERT_TRUE(read_or_create_key(key));
  ASSERT_EQ(::chown(key.c_str(), 65534, 65534), 0);
  auto refused = read_key(key);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("another user"), std::string::npos);
}

TEST(SecureStore, UserKeyPathFollowsTheConfigFolder) {
  testing::ScratchHome home;
  auto path = user_key_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, home.root() / "config" / "quorin-secure-store" / "user.key");
}

}  // namespace
}  // namespace quorin::secure_store
