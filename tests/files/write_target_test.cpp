// Where a save writes: links followed name by name as the kernel follows them, with its
// protection for sticky folders that everyone may write always on.
#include "files/write_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/unprivileged.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

class WriteTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvex-target-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(WriteTargetTest, LinksAreFollowedNameByName) {
  fs::create_directories(dir_ / "a" / "b");
  std::ofstream(dir_ / "a" / "file.kvx") << "x";
  fs::create_symlink("a/b", dir_ / "to-b");              // relative to its folder
  fs::create_symlink(dir_ / "a", dir_ / "a" / "b" / "up");  // absolute
  fs::create_symlink("../file.kvx", dir_ / "a" / "b" / "back.kvx");
  fs::create_symlink("new.kvx", dir_ / "dangling.kvx");
  fs::create_symlink("self", dir_ / "self");

  struct Case {
    std::string path;
    std::string resolved;  // "" when the resolution fails
    bool exists;
    int error;
  } cases[] = {
      {Path("a/file.kvx"), Path("a/file.kvx"), true, 0},
      {Path("to-b/back.kvx"), Path("a/file.kvx"), true, 0},
      {Path("to-b/up/file.kvx"), Path("a/file.kvx"), true, 0},
      // ".." after a link goes up from where the link leads, as the kernel goes.
      {Path("to-b/../file.kvx"), Path("a/file.kvx"), true, 0},
      {Path("./a/./b/../file.kvx"), Path("a/file.kvx"), true, 0},
      {Path("dangling.kvx"), Path("new.kvx"), false, 0},
      {Path("a/missing/x.kvx"), "", false, ENOENT},
      {Path("a/file.kvx/x.kvx"), "", false, ENOTDIR},
      {Path("a/file.kvx/"), "", false, ENOTDIR},
      {Path("self"), "", false, ELOOP},
  };
  for (const Case& c : cases) {
    const WriteTarget target = ResolveWriteTarget(c.path);
    EXPECT_EQ(target.Error, c.error) << c.path;
    if (c.error != 0) continue;
    EXPECT_EQ(target.Path, c.resolved) << c.path;
    EXPECT_EQ(target.Exists, c.exists) << c.path;
  }
  // The last name kept as it is: a link there is what exists, and the links before it followed.
  const WriteTarget kept = ResolveWriteTarget(Path("to-b/back.kvx"), LastName::Kept);
  EXPECT_EQ(kept.Path, Path("a/b/back.kvx"));
  EXPECT_TRUE(kept.Exists);
  EXPECT_TRUE(S_ISLNK(kept.Info.st_mode));
}

// In a sticky folder that everyone may write, a link is followed only when it belongs to us or
// to the folder's owner, whatever fs.protected_symlinks says: the links are given to other users.
TEST_F(WriteTargetTest, ALinkAnotherUserPlantedInASharedFolderIsRefused) {
  if (const std::optional<std::string> why = testing::CannotGiveFilesAway()) GTEST_SKIP() << *why;
  constexpr uid_t kOther = testing::kUnprivilegedId;
  fs::create_directories(dir_ / "private");
  std::ofstream(dir_ / "private" / "cfg") << "secret";
  for (const char* folder : {"shared", "sticky-only", "open-only", "theirs"}) {
    fs::create_directory(dir_ / folder);
  }
  ASSERT_EQ(::chmod(Path("shared").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(Path("sticky-only").c_str(), 01755), 0);
  ASSERT_EQ(::chmod(Path("open-only").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(Path("theirs").c_str(), 01777), 0);
  ASSERT_EQ(::chown(Path("theirs").c_str(), kOther, kOther), 0);
  const auto plant = [&](const std::string& link, const std::string& to, uid_t owner) {
    fs::create_symlink(to, dir_ / link);
    ASSERT_EQ(::lchown(Path(link).c_str(), owner, owner), 0);
  };
  plant("shared/report.csv", Path("private/cfg"), kOther);
  plant("shared/mine.csv", Path("private/cfg"), ::geteuid());
  plant("shared/dir", Path("private"), kOther);
  plant("sticky-only/report.csv", Path("private/cfg"), kOther);
  plant("open-only/report.csv", Path("private/cfg"), kOther);
  plant("theirs/report.csv", Path("private/cfg"), kOther);  // the folder's owner's own

  struct Case { std::string path; int error; } cases[] = {
      {Path("shared/report.csv"), EACCES},
      {Path("shared/dir/cfg"), EACCES},  // a link to a folder on the way is refused as well
      {Path("shared/mine.csv"), 0},
      {Path("sticky-only/report.csv"), 0},
      {Path("open-only/report.csv"), 0},
      {Path("theirs/report.csv"), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveWriteTarget(c.path).Error, c.error) << c.path;
    EXPECT_EQ(CheckWritable(c.path), c.error) << c.path;
  }
}

}  // namespace
}  // namespace kvx
