// The program's desktop entry, found and stamped with its activator class id in a data folder of
// the test's own: only an entry that already points at the program under its app id, never a new
// one, written whole with its mode kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "src/toasts/activator.h"

namespace quorin::toasts {
namespace {

namespace fs = std::filesystem;

constexpr const char* app_id = "ru.dravonite.quoval.test";

class ToastEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("quorin-toast-entry-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    program = root / "bin" / "quorin";
    std::ofstream(program) << "";
    applications = root / "applications";
    fs::create_directories(applications);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path write(const fs::path& relative, const std::string& exec, const std::string& id,
                 const std::string& extra = "") {
    auto path = applications / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=QUORIN\nExec=" << exec << "\n"
                        << std::string(app_id_key) << "=" << id << "\n"
                        << extra << "[Desktop Action quit]\nExec=" << exec << " --quit\n";
    return path;
  }
  static std::string read(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::expected<std::optional<fs::path>, std::string> ensure() {
    return ensure_toast_entry(root, app_id, "QUORIN", test_class_id, program);
  }
  std::vector<fs::path> everything() {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) out.push_back(entry.path());
    std::ranges::sort(out);
    return out;
  }

  fs::path root, program, applications;
};

TEST(ToastActivator, OnlyTheReleaseAndTestIdentifiersHaveAClassId) {
  const std::string release = "ru.dravonite.quoval";
  EXPECT_EQ(activator_class_id(release, release), release_class_id);
  EXPECT_EQ(activator_class_id(release + ".test", release), test_class_id);
  EXPECT_FALSE(activator_class_id(release + ".testx", release));
  EXPECT_FALSE(activator_class_id(release + ".desktop-test", release));
  EXPECT_FALSE(activator_class_id("ru.dravonite.quovaL", release));
  EXPECT_EQ(release_class_id, "{B52F6B5A-0C13-4317-AE1E-644AE1C3D7B5}");
  EXPECT_EQ(test_class_id, "{1D550C9D-0FB5-4924-9190-EE9FEFF73920}");
}

TEST_F(ToastEntry, TheEntryNamedLikeTheProductIsStampedOnceWithItsModeKept) {
  auto other = write("other.desktop", program.string(), app_id);
  auto named = write("sub/quorin.DESKTOP", "\"" + program.string() + "\" %U", app_id);
  ::chmod(named.c_str(), 0640);
  const auto other_before = read(other);

  auto found = ensure();
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(*found);
  EXPECT_EQ(**found, named);
  const auto stamped = read(named);
  const std::string line = std::string(class_id_key) + "=" + std::string(test_class_id) + "\n";
  EXPECT_NE(stamped.find(line), std::string::npos) << stamped;
  EXPECT_LT(stamped.find(line), stamped.find("[Desktop Action quit]")) << "in the entry's own group";
  EXPECT_NE(stamped.find("[Desktop Action quit]\nExec="), std::string::npos) << "the rest stays";
  struct stat info {};
  ASSERT_EQ(::stat(named.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(read(other), other_before) << "the other entry is left alone";

  const auto inode = info.st_ino;
  ASSERT_TRUE(ensure());
  ASSERT_EQ(::stat(named.c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, inode) << "stamped once: the second run writes nothing";
  EXPECT_EQ(read(named), stamped);
}

TEST_F(ToastEntry, AClassIdInLowerCaseIsAcceptedWithoutAWrite) {
  std::string lower(test_class_id);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto path = write("QUORIN.desktop", program.string(), app_id, std::string(class_id_key) + "=" + lower + "\n");
  const auto before = read(path);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  auto found = ensure();
  ASSERT_TRUE(found && *found);
  EXPECT_EQ(**found, path);
  EXPECT_EQ(read(path), before);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, info.st_ino);
}

TEST_F(ToastEntry, ATargetThatResolvesToTheProgramCounts) {
  fs::create_symlink(program, root / "bin" / "link");
  auto path = write("QUORIN.desktop", (root / "bin" / "link").string(), app_id);
  auto found = ensure();
  ASSERT_TRUE(found && *found);
  EXPECT_EQ(**found, path);
}

TEST_F(ToastEntry, DeepEntriesForeignTargetsAndOtherIdsAreNotFoundAndNothingIsMade) {
  write("a/b/QUORIN.desktop", program.string(), app_id);
  write("foreign.desktop", "/usr/bin/other", app_id);
  write("wrong-id.desktop", program.string(), "ru.dravonite.quoval");
  write("no-entry.txt", program.string(), app_id);
  std::ofstream(applications / "broken.desktop") << "[Other]\nExec=" << program.string() << "\n";
  const auto before = everything();
  const auto contents = read(applications / "foreign.desktop");
  auto found = ensure();
  ASSERT_TRUE(found) << found.error();
  EXPECT_FALSE(*found);
  EXPECT_EQ(everything(), before) << "nothing is created";
  EXPECT_EQ(read(applications / "foreign.desktop"), contents);
}

TEST_F(ToastEntry, NoApplicationsFolderGivesNone) {
  fs::remove_all(applications);
  auto found = ensure();
  ASSERT_TRUE(found);
  EXPECT_FALSE(*found);
  EXPECT_FALSE(fs::exists(applications));
}

}  // namespace
}  // namespace quorin::toasts
