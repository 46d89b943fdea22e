/*
 * Seals short texts with a key kept in a file and checks when opening them, or the key itself,
 * must be refused. Sealing creates the key on first use, and later calls read the same file, so
 * the tests change that file, its folder, the label or the sealed bytes between two calls. Access
 * rules are tried one at a time, with the rest left valid, so that a refusal has a single cause.
 * Creation is also run with replaced system calls, to reach file systems without hard links and a
 * race with another writer. Each test works in its own scratch home.
 */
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

// The span borrows the text and owns nothing, so the text must outlive the call; the tests pass
// literals.
std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SecureStore, RoundTripBindsKeyAndLabel) {
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  auto other = home.root() / "other" / "user.key";
  auto blob = protect(key, bytes("secret token value"), bytes("label-a"));
  ASSERT_TRUE(blob) << blob.error();
  // Looks for a piece of the plain text, which would show through if the data were merely wrapped.
  EXPECT_EQ(std::string(blob->begin(), blob->end()).find("secret"), std::string::npos);

  auto plain = unprotect(key, *blob, bytes("label-a"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(std::string(plain->begin(), plain->end()), "secret token value");

  EXPECT_FALSE(unprotect(key, *blob, bytes("label-b")));
  // An empty label is a label like any other and does not open data sealed under "label-a".
  EXPECT_FALSE(unprotect(key, *blob, {}));
  ASSERT_TRUE(protect(other, bytes("x"), {}));  // makes the other key
  // The other key exists by now, so this refusal comes from the wrong key and not from a missing
  // one.
  EXPECT_FALSE(unprotect(other, *blob, bytes("label-a")));

  auto damaged = *blob;
  // Flips a single bit in the middle; altered data must be refused, not returned as a changed
  // text.
  damaged[damaged.size() / 2] ^= 0x01;
  EXPECT_FALSE(unprotect(key, damaged, bytes("label-a")));
  Bytes truncated(blob->begin(), blob->end() - 1);
  EXPECT_FALSE(unprotect(key, truncated, bytes("label-a")));
  // Six bytes test the length handling: the input ends long before the sealed text does.
  EXPECT_FALSE(unprotect(key, Bytes(blob->begin(), blob->begin() + 6), bytes("label-a")));
}

TEST(SecureStore, KeyFileIsOwnerOnlyAndStable) {
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  // The test makes neither the folder nor the file, so both modes checked below are set by this
  // call.
  auto first = read_or_create_key(key);
  ASSERT_TRUE(first) << first.error();
  struct stat info {};
  ASSERT_EQ(::stat(key.c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  ASSERT_EQ(::stat(key.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The second call must return the stored key; a new one would make everything sealed earlier
  // unreadable.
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
  // Group or other access is enough for refusal: 0604 gives nothing to the group, and 0640 nothing
  // to others.
  for (mode_t mode : {0640, 0604, 0660, 0644}) {
    ASSERT_EQ(::chmod(key.c_str(), mode), 0);
    EXPECT_FALSE(read_key(key)) << std::oct << mode;
    // Sealing fails too and does not quietly replace the key, which would cut off older data.
    EXPECT_FALSE(protect(key, bytes("x"), {})) << std::oct << mode;
  }
  ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
  // The same file works once its mode is restored, so the refusals left it in place.
  EXPECT_TRUE(read_key(key));

  auto link = home.root() / "keys" / "link.key";
  std::filesystem::create_symlink(key, link);
  // The target is a valid key with the right mode, so the link itself is the reason for refusal.
  EXPECT_FALSE(read_key(link));

  // Nine bytes where a key has 32; the mode is set to 0600 so that the length is what remains
  // wrong.
  auto short_key = home.root() / "keys" / "short.key";
  { std::ofstream(short_key) << "too short"; }
  ::chmod(short_key.c_str(), 0600);
  EXPECT_FALSE(read_key(short_key));
}

TEST(SecureStore, RefusesAKeyFolderOthersCouldEnter) {
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  auto blob = protect(key, bytes("x"), {});
  ASSERT_TRUE(blob) << blob.error();
  // The key file keeps its own mode throughout. 0711 does not even let others list the folder, yet
  // it is refused, since entering is enough to reach a known name.
  for (mode_t mode : {0750, 0705, 0711, 0755, 0777}) {
    ASSERT_EQ(::chmod(key.parent_path().c_str(), mode), 0);
    EXPECT_FALSE(read_key(key)) << std::oct << mode;
    EXPECT_FALSE(read_or_create_key(key)) << std::oct << mode;
    EXPECT_FALSE(unprotect(key, *blob, {})) << std::oct << mode;
    EXPECT_FALSE(protect(key, bytes("x"), {})) << std::oct << mode;
  }
  ASSERT_EQ(::chmod(key.parent_path().c_str(), 0700), 0);
  EXPECT_TRUE(unprotect(key, *blob, {}));

  auto alias = home.root() / "alias";
  // The folder behind the alias is acceptable by itself; reaching it through a link is not, for
  // reading or for creating.
  std::filesystem::create_directory_symlink(key.parent_path(), alias);
  EXPECT_FALSE(read_key(alias / "user.key"));
  EXPECT_FALSE(read_or_create_key(alias / "user.key"));
}

// A fixed pattern, so a test can tell whose key ended up in the file.
Key rival_key() {
  Key key{};
  key.fill(0xA5);
  return key;
}

int refuse_with_eperm(int, const char*, const char*) {
  errno = EPERM;
  return -1;
}
int refuse_with_enotsup(int, const char*, const char*) {
  errno = ENOTSUP;
  return -1;
}
// EINVAL is how a file system reports that it does not know the no-replace flag of a rename.
int refuse_with_einval(int, const char*, const char*) {
  errno = EINVAL;
  return -1;
}
// Another process puts its key in place first, then this file system refuses hard links.
int rival_first_then_eperm(int folder, const char*, const char* to) {
  // O_EXCL makes this fail if the name is already taken, and the write check below would then show
  // it, so the rival is certain to be first.
  int fd = ::openat(folder, to, O_WRONLY | O_CREAT | O_EXCL, 0600);
  const Key key = rival_key();
  EXPECT_EQ(::write(fd, key.data(), key.size()), static_cast<ssize_t>(key.size()));
  ::close(fd);
  // The refusal comes after the rival's file is in place, so the fallback has to find the name
  // occupied.
  return refuse_with_eperm(folder, nullptr, nullptr);
}

TEST(SecureStore, KeyIsCreatedWhereHardLinksAreRefusedAndTheFirstWriterWins) {
  // The real rename serves the cases in which hard links alone are refused.
  const auto rename_noreplace = system_place_calls().rename_noreplace;
  struct Case {
    const char* name;
    PlaceCalls calls;
    bool rival;
  };
  const Case cases[] = {
      {"no hard links", {refuse_with_eperm, rename_noreplace}, false},
      {"no hard links nor no-replace rename", {refuse_with_enotsup, refuse_with_einval}, false},
      {"rival first, no hard links", {rival_first_then_eperm, rename_noreplace}, true},
      {"rival first, no hard links nor no-replace rename", {rival_first_then_eperm, refuse_with_einval}, true},
  };
  for (const auto& c : cases) {
    // A new home for each case, or the key of the case before would simply be read back.
    testing::ScratchHome home;
    auto path = home.root() / "keys" / "user.key";
    auto key = read_or_create_key(path, c.calls);
    ASSERT_TRUE(key) << c.name << ": " << key.error();
    // Checked in both directions: with a rival the caller gets the rival's key, without one it
    // must get its own.
    EXPECT_EQ(*key == rival_key(), c.rival) << c.name;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
    // Reads from disk without creating, to prove that the returned key is the stored one. Data
    // sealed with any other key could not be opened on the next run.
    auto again = read_key(path);
    ASSERT_TRUE(again) << c.name;
    EXPECT_EQ(*again, *key) << c.name;
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path())) ++entries;
    EXPECT_EQ(entries, 1) << c.name;
  }
}

TEST(SecureStore, RefusesAKeyOfAnotherOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the key to another user";
  testing::ScratchHome home;
  auto key = home.root() / "keys" / "user.key";
  ASSERT_TRUE(read_or_create_key(key));
  // The mode stays 0600 and root could read the file anyway, so the refusal comes from the owner
  // check.
  ASSERT_EQ(::chown(key.c_str(), 65534, 65534), 0);
  auto refused = read_key(key);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("another user"), std::string::npos);

  // The file is given back first, so that the folder's owner is the one thing wrong below.
  ASSERT_EQ(::chown(key.c_str(), ::geteuid(), ::getegid()), 0);
  ASSERT_TRUE(read_key(key));
  ASSERT_EQ(::chown(key.parent_path().c_str(), 65534, 65534), 0);
  auto foreign_folder = read_key(key);
  ASSERT_FALSE(foreign_folder);
  EXPECT_NE(foreign_folder.error().find("another user"), std::string::npos);
  EXPECT_FALSE(read_or_create_key(key));
}

TEST(SecureStore, UserKeyPathFollowsTheConfigFolder) {
  testing::ScratchHome home;
  auto path = user_key_path();
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, home.root() / "config" / "quorin-secure-store" / "user.key");
}

}  // namespace
}  // namespace quorin::secure_store
