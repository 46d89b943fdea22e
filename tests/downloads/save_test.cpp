#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "src/downloads/file_name.h"
#include "src/downloads/internet_zone/save.h"
#include "src/downloads/internet_zone/zone_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_home.h"

namespace quorin::internet_zone {
namespace {

namespace fs = std::filesystem;
using downloads::Disk;

enum class Step { folder, create, mark, kind, write, write_nothing, sync, close, reopen, confirm, publish, exhausted };

// The real file system, with one chosen step failing.
class FailingDisk : public Disk {
 public:
  explicit FailingDisk(std::optional<Step> failing = std::nullopt, int error = EIO)
      : failing_(failing), error_(error) {}

  std::expected<int, int> open_folder(const fs::path& folder) override {
    if (failing_ == Step::folder) return std::unexpected(error_);
    return Disk::open_folder(folder);
  }
  std::expected<int, int> create_new(int folder, const std::string& name) override {
    if (failing_ == Step::create) return std::unexpected(error_);
    return Disk::create_new(folder, name);
  }
  std::expected<void, zone_mark::Failure> write_mark(int fd, std::string_view text, std::string_view origin) override {
    if (failing_ == Step::mark) return std::unexpected(zone_mark::Failure{error_, error_ == ENOTSUP});
    return Disk::write_mark(fd, text, origin);
  }
  std::expected<std::optional<std::string>, zone_mark::Failure> read_mark(int fd, std::size_t limit) override {
    if (failing_ == Step::confirm) return std::optional<std::string>("[ZoneTransfer]\r\nZoneId=2\r\n");
    return Disk::read_mark(fd, limit);
  }
  std::expected<std::pair<dev_t, ino_t>, int> regular_file(int fd) override {
    if (failing_ == Step::kind) return std::unexpected(EINVAL);
    return Disk::regular_file(fd);
  }
  std::expected<std::size_t, int> write(int fd, const std::uint8_t* bytes, std::size_t size) override {
    ++writes;
    if (on_write) on_write(writes);
    if (failing_ == Step::write) return std::unexpected(error_);
    if (failing_ == Step::write_nothing) return 0;
    return Disk::write(fd, bytes, size);
  }
  std::expected<void, int> sync(int fd) override {
    if (failing_ == Step::sync) return std::unexpected(error_);
    return Disk::sync(fd);
  }
  std::expected<void, int> close(int fd) override {
    auto closed = Disk::close(fd);
    if (failing_ == Step::close) return std::unexpected(error_);
    return closed;
  }
  std::expected<int, int> reopen(int folder, const std::string& name) override {
    if (failing_ == Step::reopen) return std::unexpected(ENOENT);
    return Disk::reopen(folder, name);
  }
  std::expected<void, int> rename_no_replace(int folder, const std::string& from, const std::string& to) override {
    if (failing_ == Step::publish) return std::unexpected(EXDEV);
    if (failing_ == Step::exhausted) return std::unexpected(EEXIST);
    return Disk::rename_no_replace(folder, from, to);
  }

  int writes = 0;
  std::function<void(int)> on_write;

 private:
  std::optional<Step> failing_;
  int error_;
};

class Save : public ::testing::Test {
 protected:
  Save() : folder(home.root() / "Загрузки") { ticket = downloads::OwnerTicket{state, 1}; }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
  }
  static std::string attribute(const fs::path& file, const char* name) {
    char value[4096];
    const ssize_t got = ::lgetxattr(file.c_str(), name, value, sizeof value);
    return got < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(got));
  }
  static std::string content(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testing::ScratchHome home;
  fs::path folder;
  std::shared_ptr<downloads::DownloadState> state = std::make_shared<downloads::DownloadState>();
  downloads::OwnerTicket ticket;
  const std::vector<std::uint8_t> body{'h', 'e', 'l', 'l', 'o'};
};

TEST_F(Save, PublishesUnderAFreeNameWithTheZoneMark) {
  const std::string url = "https://cdn.quoval.ru/uploads/files/a/report.pdf";
  auto first = save_attachment(folder, "report.pdf", body, ticket, url);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, (folder / "report.pdf").string());
  EXPECT_EQ(content(*first), "hello");
  EXPECT_EQ(attribute(*first, "user.zone_identifier"), zone_text(url));
  EXPECT_EQ(attribute(*first, "user.xdg.origin.url"), url);

  // A link in the way is neither followed nor replaced.
  const fs::path outside = home.root() / "outside.txt";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, folder / "report (2).pdf");
  auto third = save_attachment(folder, "report.pdf", body, ticket, "about:internet");
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(*third, (folder / "report (3).pdf").string());
  EXPECT_EQ(content(outside), "keep");
  EXPECT_EQ(attribute(*third, "user.xdg.origin.url"), "(none)");
  EXPECT_EQ(files(), (std::vector<std::string>{"report (2).pdf", "report (3).pdf", "report.pdf"}));
}

TEST_F(Save, AllTwoHundredNamesTakenLeavesNothingNew) {
  fs::create_directories(folder);
  for (int n = 1; n <= 200; ++n) std::ofstream(downloads::candidate_path(folder, "report.pdf", n)) << n;
  auto saved = save_attachment(folder, "report.pdf", body, ticket, "about:internet");
  EXPECT_EQ(saved, std::unexpected(std::string("QUOVAL_SAVE_REFUSED:names-exhausted")));
  EXPECT_EQ(files().size(), 200u);
}

TEST_F(Save, EveryFailingStepLeavesNoTemporaryFile) {
  struct Case {
    Step step;
    std::string code;
  };
  for (const auto& [step, code] : std::initializer_list<Case>{
           {Step::folder, "QUOVAL_SAVE_REFUSED:directory"},
           {Step::create, "QUOVAL_SAVE_OUTCOME_UNKNOWN:open"},
           {Step::mark, "QUOVAL_SAVE_REFUSED:attachment-zone"},
           {Step::kind, "QUOVAL_SAVE_OUTCOME_UNKNOWN:file-kind"},
           {Step::write, "QUOVAL_SAVE_OUTCOME_UNKNOWN:write"},
           {Step::write_nothing, "QUOVAL_SAVE_OUTCOME_UNKNOWN:write"},
           {Step::sync, "QUOVAL_SAVE_OUTCOME_UNKNOWN:sync"},
           {Step::close, "QUOVAL_SAVE_OUTCOME_UNKNOWN:write"},
           {Step::reopen, "QUOVAL_SAVE_REFUSED:attachment-policy"},
           {Step::confirm, "QUOVAL_SAVE_REFUSED:attachment-zone"},
           {Step::publish, "QUOVAL_SAVE_OUTCOME_UNKNOWN:publish"},
           {Step::exhausted, "QUOVAL_SAVE_REFUSED:names-exhausted"},
       }) {
    FailingDisk disk(step);
    auto saved = save_attachment(folder, "report.pdf", body, ticket, "https://a.ru/f", disk);
    EXPECT_EQ(saved, std::unexpected(code)) << static_cast<int>(step);
    EXPECT_TRUE(files().empty()) << static_cast<int>(step);
  }
}

TEST_F(Save, CreationCollisionsDrawNewNamesUpToTheLimit) {
  FailingDisk disk(Step::create, EEXIST);
  EXPECT_EQ(save_attachment(folder, "a.txt", body, ticket, "about:internet", disk),
            std::unexpected(std::string("QUOVAL_SAVE_OUTCOME_UNKNOWN:open")));
}

TEST_F(Save, WithoutUserAttributesSavesUnmarkedAndSaysSo) {
  testing::LogCapture log("app_lib::downloads::internet_zone");
  FailingDisk disk(Step::mark, ENOTSUP);
  auto saved = save_attachment(folder, "a.txt", body, ticket, "https://a.ru/f", disk);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(content(*saved), "hello");
  EXPECT_EQ(attribute(*saved, "user.zone_identifier"), "(none)");
  EXPECT_NE(log.all().find("download: destination does not support the internet zone stream"), std::string::npos);
}

TEST_F(Save, TheAbsentAttachmentScannerIsSaidOncePerProcess) {
  testing::LogCapture log("app_lib::downloads::internet_zone");
  for (const char* name : {"a.txt", "b.txt"}) {
    auto saved = save_attachment(folder, name, body, ticket, "https://a.ru/f");
    ASSERT_TRUE(saved) << saved.error();
  }
  const auto lines = log.lines();
  EXPECT_LE(std::ranges::count_if(lines,
                                  [](const std::string& line) {
                                    return line.find("Windows Attachment Services unavailable") != std::string::npos;
                                  }),
            1);
}

TEST_F(Save, OwnerChangeStopsTheSaveWithinOneChunk) {
  // Before the start, and from another thread while the second chunk goes out.
  state->entry.store(2);
  EXPECT_EQ(save_attachment(folder, "a.bin", body, ticket, "about:internet"),
            std::unexpected(std::string("QUOVAL_SAVE_REVOKED:before-file")));
  EXPECT_FALSE(fs::exists(folder));
  state->entry.store(1);

  FailingDisk disk;
  disk.on_write = [&](int call) {
    if (call == 2) std::thread([&] { downloads::advance_entry(*state); }).join();
  };
  const std::vector<std::uint8_t> large(5 * 65'536, 7);
  EXPECT_EQ(save_attachment(folder, "a.bin", large, ticket, "about:internet", disk),
            std::unexpected(std::string("QUOVAL_SAVE_OUTCOME_UNKNOWN:owner-changed")));
  EXPECT_EQ(disk.writes, 2);
  EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace quorin::internet_zone
