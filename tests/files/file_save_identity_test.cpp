// Save over an existing file keeps what the file is: its mode, owner and group, its symbolic and
// hard links, and its bytes when the disk is full. Each save runs as a user without privileges
// (root may write anything), in a child process of the test that has given them up.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/file_commands_support.h"
#include "support/acl_tools.h"
#include "support/unprivileged.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::FileCommandsTest;
using testing::HandMadeCapture;
using testing::kCannotDropPrivileges;
using testing::kUnprivilegedId;
using testing::ReadBytes;
using testing::RunUnprivileged;
using testing::WriteBytes;

// Debian's group "users": one the unprivileged user may be given for a case.
constexpr gid_t kUsersGroup = 100;

Bytes Ramp(std::size_t n, std::uint8_t seed) {
  Bytes samples(n);
  for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::uint8_t>(i * 11 + seed);
  return samples;
}

struct stat Stat(const QString& path) {
  struct stat info {};
  ::lstat(QFile::encodeName(path).constData(), &info);
  return info;
}

class SaveIdentity : public FileCommandsTest {
 protected:
  void SetUp() override {
    FileCommandsTest::SetUp();
    if (const std::optional<std::string> why = testing::CannotGiveFilesAway()) GTEST_SKIP() << *why;
    // The unprivileged user's own folder, reachable through the temporary folder above it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kUnprivilegedId, kUnprivilegedId), 0);
    ShowCapture(3000);
  }

  // Shows a capture of n samples, and notes what Save writes for it, saved once as a new file.
  void ShowCapture(std::size_t n) {
    f.ShowCapture(Ramp(n, 1));
    Save(Path("reference.kvx"));
    expected_ = ReadBytes(Path("reference.kvx"));
    ASSERT_EQ(expected_.size(), 14 + n);
    QFile::remove(Path("reference.kvx"));
  }

  // Saves over `chosen` (answering the question with OK) in a child without privileges. Returns
  // false, having skipped the test, when privileges cannot be given up here.
  bool SaveUnprivileged(const QString& chosen, bool expectSaved,
                        const std::vector<gid_t>& groups = {}) {
    const int status = RunUnprivileged(
        [&] {
          f.ui.Messages.clear();
          f.ui.MessageAnswers.push_back(mbOK);
          Save(chosen);
          const bool asked = !f.ui.Messages.empty() &&
                             f.ui.Messages[0].Kind == MessageKind::Confirmation;
          const bool ioError = f.ui.Messages.size() == 2 && f.ui.Messages[1].Text == "IO error.";
          const bool titled = f.form->CurrentFileName == chosen;
          if (expectSaved) return asked && f.ui.Messages.size() == 1 && titled ? 0 : 1;
          return asked && ioError && !titled ? 0 : 1;
        },
        groups);
    if (status == kCannotDropPrivileges) return false;
    EXPECT_EQ(status, 0) << chosen.toStdString()
                         << (expectSaved ? ": not saved, or saved with a message"
                                         : ": the failure was not reported as \"IO error.\"");
    return true;
  }

  Bytes expected_;
};

TEST_F(SaveIdentity, AFileKeepsItsModeOwnerAndGroup) {
  struct Case {
    const char* name;
    mode_t mode;
    gid_t group;
    bool sameFile;  // rewritten in place, because a new file could not carry the group
  } cases[] = {
      {"private.kvx", 0600, kUnprivilegedId, false},
      {"read-only.kvx", 0400, kUnprivilegedId, false},
      {"shared.kvx", 0640, kUsersGroup, false},  // a group of the user's, set on the new file
      {"roots.kvx", 0660, 0, true},              // a group the user may not give a file
  };
  const Bytes old = HandMadeCapture{1024, 0, 0, {}, 0, Ramp(100, 7)}.File();
  for (const Case& c : cases) {
    const QString path = Put(c.name, old);
    const std::string native = path.toStdString();
    ASSERT_EQ(::chown(native.c_str(), kUnprivilegedId, c.group), 0);
    ASSERT_EQ(::chmod(native.c_str(), c.mode), 0);
    const ino_t inode = Stat(path).st_ino;
    if (!SaveUnprivileged(path, true, {kUsersGroup})) GTEST_SKIP() << testing::CannotDropPrivilegesText();
    const struct stat after = Stat(path);
    EXPECT_EQ(ReadBytes(path), expected_) << c.name;
    EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(after.st_uid, kUnprivilegedId) << c.name;
    EXPECT_EQ(after.st_gid, c.group) << c.name;
    if (c.sameFile) {
      EXPECT_EQ(after.st_ino, inode) << c.name;
    }
  }
  EXPECT_EQ(Names(), (QStringList{"private.kvx", "read-only.kvx", "roots.kvx", "shared.kvx"}));
}

// Who may read a file never grows through a save: a new file takes exactly the old one's ACL
// (none where it had none, whatever the folder's default ACL gives a new file) and its extended
// attributes. One that only a privileged user may set cannot be given to a new file, so that file
// is rewritten in place, which keeps it.
TEST_F(SaveIdentity, AFileKeepsItsAclAndAttributes) {
  if (const std::optional<std::string> why = testing::CannotUseAcls(dir.path().toStdString()))
    GTEST_SKIP() << *why;
  ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
  const std::string shared = Path("shared").toStdString();
  ASSERT_EQ(::chown(shared.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  ASSERT_TRUE(testing::SetAcl("-d -m u:daemon:r", shared));  // what a new file there would get

  struct Case {
    const char* name;
    mode_t mode;
    const char* acl;        // setfacl -m
    const char* attribute;  // set to "kept"
    bool replaced;          // a new file, not the old one rewritten in place
  } cases[] = {
      {"private.kvx", 0600, "u:daemon:rw", nullptr, true},  // group bits become the ACL's mask
      {"shared/plain.kvx", 0640, nullptr, nullptr, true},
      {"noted.kvx", 0644, nullptr, "user.korvex.note", true},
      {"sealed.kvx", 0600, nullptr, "security.korvex", false},
  };
  const Bytes old = HandMadeCapture{1024, 0, 0, {}, 0, Ramp(100, 7)}.File();
  for (const Case& c : cases) {
    const QString path = Put(c.name, old);
    const std::string native = path.toStdString();
    ASSERT_TRUE(testing::SetAcl("-b", native));  // none, though made in a folder with a default
    ASSERT_EQ(::chown(native.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    ASSERT_EQ(::chmod(native.c_str(), c.mode), 0);
    if (c.acl != nullptr) {
      ASSERT_TRUE(testing::SetAcl(std::string("-m ") + c.acl, native));
    }
    if (c.attribute != nullptr) {
      ASSERT_EQ(::setxattr(native.c_str(), c.attribute, "kept", 4, 0), 0) << c.attribute;
    }
    const std::string acl = testing::AclText(native);
    const struct stat before = Stat(path);

    if (!SaveUnprivileged(path, true)) GTEST_SKIP() << testing::CannotDropPrivilegesText();
    const struct stat after = Stat(path);
    EXPECT_EQ(ReadBytes(path), expected_) << c.name;
    EXPECT_EQ(testing::AclText(native), acl) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_uid, kUnprivilegedId) << c.name;
    EXPECT_EQ(after.st_gid, kUnprivilegedId) << c.name;
    if (c.attribute != nullptr) {
      EXPECT_EQ(testing::Attribute(native, c.attribute), "kept") << c.name;
    }
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << c.name;
  }
  EXPECT_EQ(Names(), (QStringList{"noted.kvx", "private.kvx", "sealed.kvx", "shared"}));
  EXPECT_EQ(QDir(Path("shared")).entryList(QDir::Files | QDir::Hidden), QStringList{"plain.kvx"});
}

TEST_F(SaveIdentity, LinksAreFollowedAndKept) {
  const Bytes old = HandMadeCapture{1024, 0, 0, {}, 0, Ramp(50, 3)}.File();
  ASSERT_TRUE(QDir(dir.path()).mkdir("elsewhere"));
  const std::string elsewhere = Path("elsewhere").toStdString();
  ASSERT_EQ(::chown(elsewhere.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  const QString real = Put("real.kvx", old);
  const QString far = Put("elsewhere/far.kvx", old);
  const QString first = Put("first.kvx", old);
  for (const QString& path : {real, far, first})
    ASSERT_EQ(::chown(path.toStdString().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  const QString second = Path("second.kvx");
  ASSERT_EQ(::link(first.toStdString().c_str(), second.toStdString().c_str()), 0);

  struct Case {
    const char* link;    // saved to
    const char* points;  // what the link says
    QString target;      // the file that gets the bytes
  } cases[] = {
      {"link.kvx", "real.kvx", real},                 // relative, in the same folder
      {"far-link.kvx", nullptr, far},                 // absolute, into another folder
      {"chain.kvx", "link.kvx", real},                // a link to a link
      {"dangling.kvx", "made.kvx", Path("made.kvx")}, // the save makes the file it names
  };
  for (Case& c : cases) {
    const std::string points = c.points != nullptr ? c.points : far.toStdString();
    ASSERT_EQ(::symlink(points.c_str(), Path(c.link).toStdString().c_str()), 0);
  }
  for (const Case& c : cases) {
    if (!SaveUnprivileged(Path(c.link), true)) GTEST_SKIP() << testing::CannotDropPrivilegesText();
    EXPECT_TRUE(QFileInfo(Path(c.link)).isSymLink()) << c.link;
    const std::string points = c.points != nullptr ? c.points : far.toStdString();
    EXPECT_EQ(fs::read_symlink(Path(c.link).toStdString()).string(), points) << c.link;
    EXPECT_EQ(ReadBytes(c.target), expected_) << c.link;
    WriteBytes(c.target, old);
  }

  // Two names of one file: both see the new bytes, and they stay one file.
  const ino_t inode = Stat(first).st_ino;
  if (!SaveUnprivileged(second, true)) GTEST_SKIP() << testing::CannotDropPrivilegesText();
  EXPECT_EQ(ReadBytes(first), expected_);
  EXPECT_EQ(ReadBytes(second), expected_);
  EXPECT_EQ(Stat(first).st_ino, inode);
  EXPECT_EQ(Stat(second).st_ino, inode);
  EXPECT_EQ(Stat(second).st_nlink, 2u);
  EXPECT_EQ(Names(), (QStringList{"chain.kvx", "dangling.kvx", "elsewhere", "far-link.kvx",
                                  "first.kvx", "link.kvx", "made.kvx", "real.kvx", "second.kvx"}));
}

// A link another user planted in a sticky folder that everyone may write is not followed, as the
// kernel would not follow it with fs.protected_symlinks on; the save fails as any other does.
TEST_F(SaveIdentity, ALinkPlantedInASharedFolderIsNotFollowed) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
  ASSERT_EQ(::chmod(Path("shared").toStdString().c_str(), 01777), 0);
  const Bytes secret{'s', 'e', 'c', 'r', 'e', 't'};
  const QString target = Put("cfg", secret);
  const std::string planted = Path("shared/report.kvx").toStdString();
  ASSERT_EQ(::symlink(target.toStdString().c_str(), planted.c_str()), 0);
  ASSERT_EQ(::lchown(planted.c_str(), kUnprivilegedId, kUnprivilegedId), 0);

  const QString title = f.form->windowTitle();
  f.ui.MessageAnswers.push_back(mbOK);  // "File already exists. Override?"
  Save(Path("shared/report.kvx"));
  ASSERT_EQ(f.ui.Messages.size(), 2u);
  EXPECT_EQ(f.ui.Messages[1].Caption, "File Error");
  EXPECT_EQ(f.ui.Messages[1].Text, "IO error.");
  EXPECT_EQ(f.form->windowTitle(), title);
  EXPECT_EQ(ReadBytes(target), secret);
  EXPECT_TRUE(QFileInfo(Path("shared/report.kvx")).isSymLink());
}

// A small file system of its own, filled so that the old file fits and the new one does not.
TEST_F(SaveIdentity, AFullDiskCostsTheOldFileNothing) {
  const QString disk = Path("disk");
  ASSERT_TRUE(QDir(dir.path()).mkdir("disk"));
  const fs::path mount = disk.toStdString();
  if (const std::optional<std::string> why = testing::MountSmallDisk(mount, 64 * 1024))
    GTEST_SKIP() << *why << "; the full disk is not tried";
  const testing::SmallDiskMount unmount{mount};
  // Five pages to save over one.
  ShowCapture(20000);
  const Bytes old = HandMadeCapture{1024, 0, 0, {}, 0, Ramp(2000, 5)}.File();
  const QString kept = Put("disk/kept.kvx", old);
  ASSERT_EQ(::chown(kept.toStdString().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  struct statvfs space {};
  ASSERT_EQ(::statvfs(mount.c_str(), &space), 0);
  // Two pages left: room for neither a new file of the capture nor the capture in place.
  const std::size_t free = space.f_bavail * space.f_frsize;
  WriteBytes(Path("disk/filler"), Bytes(free - 2 * 4096, 0xFF));

  // With the folder writable a new file is tried beside the old one; without, the old file is
  // rewritten in place, and its room must be reserved before a byte of it is overwritten.
  for (const mode_t folderMode : {mode_t{0777}, mode_t{0555}}) {
    ASSERT_EQ(::chmod(mount.c_str(), folderMode), 0);
    if (!SaveUnprivileged(kept, false)) GTEST_SKIP() << testing::CannotDropPrivilegesText();
    EXPECT_EQ(ReadBytes(kept), old) << std::oct << folderMode;
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"filler", "kept.kvx"}))
        << std::oct << folderMode;
  }
  // With room again the same save goes through, in place.
  ASSERT_TRUE(QFile::remove(Path("disk/filler")));
  EXPECT_TRUE(SaveUnprivileged(kept, true));
  EXPECT_EQ(ReadBytes(kept), expected_);
}

}  // namespace
}  // namespace kvx
