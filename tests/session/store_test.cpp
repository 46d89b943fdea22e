/*
 * Writes the session token and the account vault through the store and checks what is on disk and
 * what the next read returns. Files are sealed with the user's key, and a batch replaces or
 * removes several of them as one unit, using tmp and bak siblings on the way. Failures are forced
 * by a key with loose permissions, by folders standing where a sibling should go, and by killing
 * the writer between steps. After each failure the readers must return one complete set, old or
 * new, and no sibling may remain. Tests that pass a DownloadState also follow its entry number,
 * which moves on with token writes.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/secure_store/key_file.h"
#include "platform/secure_store/secure_store.h"
#include "src/lib/session/store.h"
#include "src/lib/session/vault.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_home.h"

namespace quorin::session {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Reads raw bytes with no unsealing; a file that cannot be opened gives an empty string.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Every file under the folder, as text, for "nothing readable in the clear" checks.
std::string everything_on_disk(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) all += file_text(entry.path());
  }
  return all;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory order is unspecified, so the names are sorted before tests compare them with a fixed
  // list.
  std::ranges::sort(names);
  return names;
}

// Member order matters: the scratch home must be in place before the paths are worked out, and the
// folder is taken from the token path.
class SessionStore : public ::testing::Test {
 protected:
  testing::ScratchHome home;
  std::filesystem::path token = *token_path();
  std::filesystem::path vault = *vault_path();
  std::filesystem::path folder = token.parent_path();
};

TEST_F(SessionStore, PathsLiveInTheApplicationDataFolder) {
  EXPECT_EQ(token.filename(), "session.token");
  EXPECT_EQ(vault.filename(), "accounts.vault");
  EXPECT_EQ(folder, home.root() / "data" / "ru.dravonite.quoval");
  // The sibling swaps the extension, so session.token gives session.tmp. The stems differ, so the
  // siblings of the two files cannot collide.
  EXPECT_EQ(sibling(token, "tmp").filename(), "session.tmp");
  EXPECT_EQ(sibling(vault, "bak").filename(), "accounts.bak");
}

TEST_F(SessionStore, TokenIsNeverOnDiskInTheClear) {
  const std::string secret = "tok-Secret-0123456789";
  const std::string secret_vault = "{\"accounts\":[\"VaultSecret\"]}";
  downloads::DownloadState downloads;
  write_token(&downloads, bytes_of(secret));
  // A new state starts at 1, and the token write moves it to 2.
  EXPECT_EQ(downloads.entry.load(), 2u);
  ASSERT_TRUE(write_file_atomic({{vault, bytes_of(secret_vault)}}));
  EXPECT_EQ(read_token(nullptr), secret);
  EXPECT_EQ(read_vault(), secret_vault);
  auto disk = everything_on_disk(home.root());
  // Both texts contain "Secret", so one search over the whole home, the key folder included,
  // covers them both.
  EXPECT_EQ(disk.find("Secret"), std::string::npos);
  // A finished write leaves no tmp or bak behind.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"accounts.vault", "session.token"}));
}

TEST_F(SessionStore, PlainTokenIsReturnedAndSealedOnTheSameRead) {
  const std::string token_text = "abcdefghijklmnop";  // 16 bytes
  // Plain text padded with white space, which the read trims before it judges the form. At 16
  // bytes the token is just long enough to be sealed; 15 is too short in the next test.
  put_file(token, "  " + token_text + "\n");
  downloads::DownloadState downloads;
  EXPECT_EQ(read_token(&downloads), token_text);
  EXPECT_EQ(file_text(token).find(token_text), std::string::npos);
  EXPECT_EQ(read_token(nullptr), token_text);
  // The sealing read counts as a token write, so the entry goes from 1 to 2. The second read was
  // given no state to move.
  EXPECT_EQ(downloads.entry.load(), 2u);
}

TEST_F(SessionStore, MalformedPlainTokensAreReturnedButLeftAsTheyAre) {
  // One fault each: an inner space, 15 bytes, 4097 bytes, and a letter outside ASCII. They are
  // returned to the caller but are not taken as tokens worth sealing.
  for (std::string text : {std::string("abcdefg ijklmnopq"), std::string(15, 'a'), std::string(4097, 'b'),
                           std::string("abcdefghijklmnop\xd0\xb9")}) {
    // The padding ends in a no-break space, so trimming covers more than ASCII white space.
    put_file(token, "\t" + text + " \u00a0");
    EXPECT_EQ(read_token(nullptr), text);
    EXPECT_EQ(file_text(token), "\t" + text + " \u00a0");
  }
}

TEST_F(SessionStore, FileSealedWithoutTheLabelReadsAndStays) {
  auto key = secure_store::user_key_path();
  ASSERT_TRUE(key);
  // Sealed with the right key but an empty label. Such a file still opens, and the read does not
  // seal it again under the label.
  auto blob = secure_store::protect(*key, bytes_of("unlabelled-token-value"), {});
  ASSERT_TRUE(blob);
  put_file(token, std::string(blob->begin(), blob->end()));
  EXPECT_EQ(read_token(nullptr), "unlabelled-token-value");
  EXPECT_EQ(file_text(token), std::string(blob->begin(), blob->end()));
}

TEST_F(SessionStore, InvalidUtf8ReadsAsEmpty) {
  put_file(vault, "\xff\xfe\x80 vault");
  EXPECT_EQ(read_vault(), "");
  // The first byte of a two-byte UTF-8 character with its second missing.
  put_file(token, "\xc3");
  EXPECT_EQ(read_token(nullptr), "");
  EXPECT_EQ(read_token(nullptr), "");  // absent now or not, still empty
}

TEST_F(SessionStore, UnopenableSealedFilesReadAsAbsentAndAreReportedWithoutContent) {
  const std::string secret = "TopSecretToken-1234567890";
  auto other_key = home.root() / "elsewhere" / "user.key";
  // Uses the store's own label, so the key is the one thing that does not fit.
  auto foreign = secure_store::protect(
      other_key, bytes_of(secret),
      {reinterpret_cast<const std::uint8_t*>(session_vault::label.data()), session_vault::label.size()});
  ASSERT_TRUE(foreign);
  write_token(nullptr, bytes_of(secret));
  // A genuine sealed file, taken as raw bytes and cut short for two of the cases.
  auto own = file_text(token);

  struct Case {
    std::string name;
    std::string content;
  };
  std::vector<Case> cases{{"another key", std::string(foreign->begin(), foreign->end())},
                          {"truncated", own.substr(0, own.size() - 5)},
                          {"header only", own.substr(0, 4)}};
  for (const auto& c : cases) {
    // A new capture for each case, so messages from an earlier one cannot satisfy the checks.
    testing::LogCapture log;
    put_file(token, c.content);
    put_file(vault, c.content);
    EXPECT_EQ(read_token(nullptr), "") << c.name;
    EXPECT_EQ(read_vault(), "") << c.name;
    auto text = log.all();
    // The log must name the file that failed, but never carry its content.
    EXPECT_NE(text.find("[сеанс]"), std::string::npos) << c.name;
    EXPECT_NE(text.find("session.token"), std::string::npos) << c.name;
    EXPECT_EQ(text.find("TopSecret"), std::string::npos) << c.name;
    EXPECT_EQ(file_text(token), c.content) << c.name;  // never taken for plain text nor rewritten
  }
}

TEST_F(SessionStore, EmptyTokenWriteRemovesTheFileAndStillMovesTheEntryOn) {
  write_token(nullptr, bytes_of("some-token-value-xyz"));
  ASSERT_TRUE(std::filesystem::exists(token));
  downloads::DownloadState downloads;
  write_token(&downloads, {});
  EXPECT_FALSE(std::filesystem::exists(token));
  // Removing the token also moves the entry on, since signing out changes the session as much as
  // signing in does.
  EXPECT_EQ(downloads.entry.load(), 2u);
  write_token(&downloads, {});  // already absent: ignored
  EXPECT_EQ(downloads.entry.load(), 3u);
  // An entry of zero is left at zero by a token write, where any other value here went up by one.
  downloads.entry = 0;
  write_token(&downloads, {});
  EXPECT_EQ(downloads.entry.load(), 0u);
}

TEST_F(SessionStore, FailedEncryptionKeepsTheEarlierFiles) {
  write_token(nullptr, bytes_of("earlier-token-value"));
  ASSERT_TRUE(write_file_atomic({{vault, bytes_of("earlier vault")}}));
  // A key that others may read is refused, so nothing can be sealed.
  auto key = *secure_store::user_key_path();
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
  testing::LogCapture log;
  write_token(nullptr, bytes_of("later-token-value-1"));
  // The removal of the vault comes first in the batch, yet the vault must survive. Everything
  // therefore has to be sealed before the first file is touched.
  EXPECT_FALSE(write_file_atomic({{vault, std::nullopt}, {token, bytes_of("later-token-value-2")}}));
  EXPECT_NE(log.all().find("[сеанс] DPAPI не зашифровал данные, запись отменена"), std::string::npos);
  // The key has to be readable again before the reads below, or both files would read as empty.
  ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
  EXPECT_EQ(read_token(nullptr), "earlier-token-value");
  EXPECT_EQ(read_vault(), "earlier vault");
}

TEST_F(SessionStore, BatchEdgeCases) {
  // An empty batch succeeds and creates nothing.
  EXPECT_TRUE(write_file_atomic({}));
  EXPECT_TRUE(names_in(folder).empty());

  EXPECT_TRUE(write_file_atomic({{vault, std::nullopt}}));  // removal of a missing file
  EXPECT_TRUE(names_in(folder).empty());

  ASSERT_TRUE(write_file_atomic({{vault, bytes_of("v1")}, {token, bytes_of("t1-token-value-xx")}}));
  // One entry removes while the other replaces, which is how a batch differs from two separate
  // writes.
  ASSERT_TRUE(write_file_atomic({{vault, std::nullopt}, {token, bytes_of("t2-token-value-xx")}}));
  EXPECT_EQ(read_vault(), "");
  EXPECT_EQ(read_token(nullptr), "t2-token-value-xx");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"session.token"}));
}

TEST_F(SessionStore, FailedTemporaryWriteTouchesNoTarget) {
  ASSERT_TRUE(write_file_atomic({{vault, bytes_of("v0")}, {token, bytes_of("t0-token-value-xx")}}));
  // A folder in the place of session.tmp makes opening it for writing fail. The vault comes first
  // in the batch, so its own tmp may already be written when this happens.
  std::filesystem::create_directory(sibling(token, "tmp"));  // the second entry's tmp cannot be written
  EXPECT_FALSE(write_file_atomic({{vault, bytes_of("v1")}, {token, bytes_of("t1-token-value-xx")}}));
  std::filesystem::remove(sibling(token, "tmp"));
  EXPECT_EQ(read_vault(), "v0");
  EXPECT_EQ(read_token(nullptr), "t0-token-value-xx");
  // The list is exact, so it also shows that no accounts.tmp was left by the abandoned batch.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"accounts.vault", "session.token"}));
}

TEST_F(SessionStore, FailedRenameRestoresTheCommittedEntries) {
  // A stale backup that cannot be cleared stops the batch before anything moves.
  ASSERT_TRUE(write_file_atomic({{vault, bytes_of("v0")}, {token, bytes_of("t0-token-value-xx")}}));
  // The folder has content, so a plain remove cannot clear it.
  std::filesystem::create_directories(sibling(token, "bak") / "stale");
  EXPECT_FALSE(write_file_atomic({{vault, bytes_of("v1")}, {token, bytes_of("t1-token-value-xx")}}));
  std::filesystem::remove_all(sibling(token, "bak"));
  EXPECT_EQ(read_vault(), "v0");

  // Sets a known starting state for the second half, with both siblings out of the way.
  ASSERT_TRUE(write_file_atomic({{vault, bytes_of("v0")}, {token, bytes_of("t0-token-value-xx")}}));
  // After the first target went aside, the second cannot follow: its backup name becomes a folder
  // that is not empty.
  auto blocker = sibling(token, "bak") / "blocker";
  bool vault_moved = false;
  EXPECT_FALSE(write_file_atomic({{vault, bytes_of("v1")}, {token, bytes_of("t1-token-value-xx")}}, [&](int) {
    // The callback runs between steps and waits until accounts.bak appears, the sign that the old
    // vault has been put aside. The flag makes it act once.
    if (!vault_moved && std::filesystem::exists(sibling(vault, "bak"))) {
      vault_moved = true;
      std::filesystem::create_directories(blocker);
    }
  }));
  // Proves that the failure came in the middle of the batch; otherwise the checks below would pass
  // without testing a rollback.
  EXPECT_TRUE(vault_moved);
  std::filesystem::remove_all(sibling(token, "bak"));
  // The old vault had already been moved aside, so reading v0 means it was put back.
  EXPECT_EQ(read_vault(), "v0");
  EXPECT_EQ(read_token(nullptr), "t0-token-value-xx");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"accounts.vault", "session.token"}));
}

// The writer killed before each of its steps in turn: the next reader sees the old set or the new
// set, complete.
TEST_F(SessionStore, KilledBatchLeavesTheOldOrTheNewSet) {
  // An empty optional means a missing file in the old set and a removal in the new one.
  struct Shape {
    std::string name;
    std::optional<std::string> old_vault, old_token;
    std::optional<std::string> new_vault, new_token;
  };
  std::vector<Shape> shapes{
      {"replace both", "vault-0", "token-0-value-xxxx", "vault-1", "token-1-value-xxxx"},
      {"remove vault, replace token", "vault-0", "token-0-value-xxxx", std::nullopt, "token-1-value-xxxx"},
      {"create both", std::nullopt, std::nullopt, "vault-1", "token-1-value-xxxx"},
  };
  // The vault always comes before the token, so the step numbers mean the same thing for every run
  // of a shape.
  auto batch_for = [&](const std::optional<std::string>& v, const std::optional<std::string>& t) {
    Batch batch;
    batch.push_back({vault, v ? std::optional<Bytes>(bytes_of(*v)) : std::nullopt});
    batch.push_back({token, t ? std::optional<Bytes>(bytes_of(*t)) : std::nullopt});
    return batch;
  };
  for (const auto& shape : shapes) {
    int completed_at = -1;
    // Each round kills one step later, until a writer gets through. The limit of 64 ends the loop
    // if none ever does.
    for (int stop = 0; stop < 64 && completed_at < 0; ++stop) {
      // Starts each round from an empty data folder. The key lives under the config folder, so it
      // is not lost with it.
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      if (shape.old_vault || shape.old_token) {
        ASSERT_TRUE(write_file_atomic(batch_for(shape.old_vault, shape.old_token)));
      }
      auto batch = batch_for(shape.new_vault, shape.new_token);
      // The writer runs in a child process, so the kill does not take the test with it.
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        bool done = write_file_atomic(batch, [stop](int step) {
          // SIGKILL cannot be caught, so no destructor or clean-up code runs and the disk stays as
          // the last step left it.
          if (step == stop) ::kill(::getpid(), SIGKILL);
        });
        ::_exit(done ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      // A normal exit means that stop lies past the last step. With steps 0 to 6, for instance,
      // stops 0 to 6 are killed and stop 7 gets through.
      if (WIFEXITED(status)) {
        ASSERT_EQ(WEXITSTATUS(status), 0) << shape.name << " step " << stop;
        completed_at = stop;
      } else {
        // An end by any other signal would be a crash of the writer and not the planned kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      }
      // Reading comes before the folder is listed, because it is the reader that finishes or
      // undoes an interrupted batch.
      std::string read_v = read_vault();
      std::string read_t = read_token(nullptr);
      // Missing files read as empty strings, so an absent value is compared as one. A new vault
      // with an old token matches neither set and fails.
      bool old_set = read_v == shape.old_vault.value_or("") && read_t == shape.old_token.value_or("");
      bool new_set = read_v == shape.new_vault.value_or("") && read_t == shape.new_token.value_or("");
      EXPECT_TRUE(old_set || new_set) << shape.name << " killed before step " << stop << ": vault '" << read_v
                                      << "', token '" << read_t << "'";
      if (completed_at >= 0) {
        // After a complete run the old set is no longer acceptable.
        EXPECT_TRUE(new_set) << shape.name;
      }
      // Whatever was interrupted has been finished or undone: no sibling remains.
      for (const auto& name : names_in(folder)) {
        EXPECT_TRUE(name == "accounts.vault" || name == "session.token")
            << shape.name << " step " << stop << ": " << name;
      }
    }
    // Also fails when no round completed, since the value is then still -1.
    EXPECT_GT(completed_at, 5) << shape.name;  // the writer has that many steps at least
  }
}

}  // namespace
}  // namespace quorin::session
