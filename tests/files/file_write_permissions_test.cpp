// Saving where the folder's permissions and the file's differ, as a user without privileges:
// root may write anywhere, so each case runs in a child process that has given them up.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/write_target.h"
#include "support/failing_write.h"
#include "support/unprivileged.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::kCannotDropPrivileges;
using testing::RunUnprivileged;

Bytes Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ino_t Inode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class FolderPermissions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvex-perms-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // Open to everyone, so that the unprivileged child can reach the folders inside.
    fs::permissions(root_, fs::perms(0755));
    dir_ = root_ / "folder";
    fs::create_directory(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms(0755));
    fs::remove_all(root_);
  }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }

  // Runs the case unprivileged; a machine that cannot give up privileges skips it.
  void ExpectUnprivileged(const std::function<int()>& work, const char* what) {
    const int status = RunUnprivileged(work);
    if (status == kCannotDropPrivileges)
      GTEST_SKIP() << testing::CannotDropPrivilegesText();
    EXPECT_EQ(status, 0) << what;
  }

  fs::path root_;
  fs::path dir_;
};

TEST_F(FolderPermissions, AWritableFileInAFolderWeMayNotWriteIsOverwrittenInPlace) {
  const Bytes old(300, 0x11);
  const Bytes image(1038, 0x22);
  Put(dir_ / "ours.kvx", old);
  Put(dir_ / "theirs.kvx", old);
  Put(dir_ / "short.kvx", old);
  fs::permissions(dir_ / "ours.kvx", fs::perms(0666));
  fs::permissions(dir_ / "short.kvx", fs::perms(0666));
  fs::permissions(dir_ / "theirs.kvx", fs::perms(0644));
  const ino_t inode = Inode(dir_ / "ours.kvx");
  fs::permissions(dir_, fs::perms(0555));

  // Each failed expectation sets its own bit of the child's status.
  ExpectUnprivileged(
      [&] {
        int failures = 0;
        if (!WriteCaptureFile((dir_ / "ours.kvx").string(), image)) failures |= 1;
        // Neither a file we may not write nor a new name can be saved there.
        if (WriteCaptureFile((dir_ / "theirs.kvx").string(), image)) failures |= 2;
        if (WriteCaptureFile((dir_ / "new.kvx").string(), image)) failures |= 4;
        // In place there is no old file to fall back on: a write that fails part way is a
        // failure, and the old bytes go back.
        if (WriteCaptureFile((dir_ / "short.kvx").string(), image,
                             testing::FailingAfter(500, EIO)).Error != EIO)
          failures |= 8;
        return failures;
      },
      "1: the writable file was not saved, 2: the read-only file was, 4: a new file was, "
      "8: a failed write was not reported as such");
  EXPECT_EQ(Contents(dir_ / "ours.kvx"), image);
  EXPECT_EQ(Inode(dir_ / "ours.kvx"), inode);  // the same file, written in place
  EXPECT_EQ(Contents(dir_ / "theirs.kvx"), old);
  EXPECT_EQ(Contents(dir_ / "short.kvx"), old);
  EXPECT_EQ(Names(), (std::set<std::string>{"ours.kvx", "short.kvx", "theirs.kvx"}));
}

TEST_F(FolderPermissions, ASaveThatIsInPlaceSucceedsThoughTheFolderCannotBeFlushed) {
  // Write and search permission, but no read: the rename goes through, and the folder cannot
  // be opened to flush it.
  Put(dir_ / "run.kvx", Bytes(20, 0x11));
  fs::permissions(dir_ / "run.kvx", fs::perms(0666));
  fs::permissions(dir_, fs::perms(0333));
  const Bytes image(1038, 0x33);
  ExpectUnprivileged(
      [&] {
        int failures = 0;
        if (!WriteCaptureFile((dir_ / "run.kvx").string(), image)) failures |= 1;
        if (CreateCaptureFile((dir_ / "new.kvx").string(), image).Status != FileCreateStatus::Created)
          failures |= 2;
        return failures;
      },
      "1: the replacing save, 2: the creating save reported a failure");
  fs::permissions(dir_, fs::perms(0755));
  EXPECT_EQ(Contents(dir_ / "run.kvx"), image);
  EXPECT_EQ(Contents(dir_ / "new.kvx"), image);
  EXPECT_EQ(Names(), (std::set<std::string>{"new.kvx", "run.kvx"}));
}


// The check korvex-cli makes before any work decides as the save itself does: for each case both
// give the same answer, the system's error number or 0.
TEST_F(FolderPermissions, TheCheckBeforeASaveAgreesWithTheSave) {
  if (const std::optional<std::string> why = testing::CannotGiveFilesAway()) GTEST_SKIP() << *why;
  const auto ownedFile = [](const fs::path& path, mode_t mode, uid_t owner) {
    Put(path, Bytes(10, 0x44));
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  };
  const fs::path open = dir_ / "open";
  const fs::path locked = dir_ / "locked";
  for (const fs::path& folder : {open, locked}) {
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), testing::kUnprivilegedId, testing::kUnprivilegedId), 0);
  }
  ownedFile(open / "mine.kvx", 0644, testing::kUnprivilegedId);
  ownedFile(open / "read-only.kvx", 0444, testing::kUnprivilegedId);
  ownedFile(open / "two.kvx", 0444, testing::kUnprivilegedId);
  fs::create_hard_link(open / "two.kvx", open / "two-again.kvx");
  ownedFile(open / "theirs.kvx", 0644, 0);
  ownedFile(open / "theirs-shared.kvx", 0666, 0);
  ownedFile(locked / "mine.kvx", 0644, testing::kUnprivilegedId);
  fs::create_symlink("loop.kvx", open / "loop.kvx");
  ASSERT_EQ(::mkfifo((open / "pipe.kvx").c_str(), 0666), 0);
  fs::permissions(locked, fs::perms(0555));

  struct Case { fs::path path; int error; } cases[] = {
      {open / "new.kvx", 0},
      {open / "mine.kvx", 0},
      {open / "read-only.kvx", 0},            // replaced by a new file of the same mode
      {open / "two.kvx", EACCES},             // two names: only in place, and it is read-only
      {open / "theirs.kvx", EACCES},          // a new file cannot be given to its owner
      {open / "theirs-shared.kvx", 0},        // ... but it may be written in place
      {locked / "new.kvx", EACCES},
      {locked / "mine.kvx", 0},
      {dir_ / "absent" / "x.kvx", ENOENT},
      {open / "mine.kvx" / "x.kvx", ENOTDIR},
      {open, EISDIR},
      {open / "loop.kvx", ELOOP},
      {open / "pipe.kvx", ENOTSUP},  // neither replaced by a file nor written to
  };
  const Bytes image(40, 0x55);
  const int status = RunUnprivileged([&] {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const int checked = CheckWritable(cases[i].path.string());
      const int written = WriteCaptureFile(cases[i].path.string(), image).Error;
      if (checked != cases[i].error || written != cases[i].error) return static_cast<int>(i) + 1;
    }
    return 0;
  });
  fs::permissions(locked, fs::perms(0755));
  if (status == kCannotDropPrivileges) GTEST_SKIP() << testing::CannotDropPrivilegesText();
  ASSERT_GE(status, 0);
  EXPECT_EQ(status, 0) << "the check or the save disagreed on "
                       << (status > 0 ? cases[status - 1].path.string() : std::string("?"));
  EXPECT_EQ(Contents(open / "two-again.kvx"), Bytes(10, 0x44));
  EXPECT_EQ(Contents(open / "theirs-shared.kvx"), image);
  EXPECT_EQ(Contents(locked / "mine.kvx"), image);
  EXPECT_EQ(fs::status(open / "pipe.kvx").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace kvx
