#include "files/file_io.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "files/capture_image.h"
#include "support/failing_write.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return bytes;
}

Bytes Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvex-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every name in the folder: a save must leave nothing behind but its target.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename());
    return names;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// ---- reading ----

TEST_F(FileIoTest, ReadsAWholeFile) {
  const Bytes bytes = Pattern(1038, 1);
  Put(Path("a.kvx"), bytes);
  const FileReadResult result = ReadCaptureFile(Path("a.kvx"));
  EXPECT_EQ(result.Status, FileReadStatus::Read);
  EXPECT_EQ(result.Bytes, bytes);

  Put(Path("empty.kvx"), {});
  EXPECT_EQ(ReadCaptureFile(Path("empty.kvx")).Status, FileReadStatus::Read);
}

TEST_F(FileIoTest, TellsAMissingFileFromOneThatCannotBeRead) {
  Put(Path("plain"), {1, 2, 3});
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);  // must not wait for a writer

  // With the system's reason, as a save reports one.
  struct Case { std::string path; FileReadStatus status; int error; } cases[] = {
      {Path("absent.kvx"), FileReadStatus::Missing, ENOENT},
      {Path("dangling"), FileReadStatus::Missing, ENOENT},
      {Path("plain") + "/inside.kvx", FileReadStatus::Missing, ENOTDIR},
      {"", FileReadStatus::Missing, ENOENT},
      {Path("folder"), FileReadStatus::Unreadable, EISDIR},
      {Path("pipe"), FileReadStatus::Unreadable, ENOTSUP},
      {"/dev/zero", FileReadStatus::Unreadable, ENOTSUP},  // endless: only regular files are read
  };
  for (const Case& c : cases) {
    const FileReadResult result = ReadCaptureFile(c.path);
    EXPECT_EQ(result.Status, c.status) << c.path;
    EXPECT_EQ(result.Error, c.error) << c.path;
    EXPECT_TRUE(result.Bytes.empty()) << c.path;
  }
}

TEST(FileRead, AFileYieldingFewerBytesThanItsSizeIsUnreadable) {
  // sysfs attributes claim a size of one page and yield a few bytes: a real short read.
  const char* path = "/sys/devices/system/cpu/online";
  struct stat info {};
  if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) <= Contents(path).size())
    GTEST_SKIP() << path << " is not a file whose size exceeds its contents here";
  const FileReadResult result = ReadCaptureFile(path);
  EXPECT_EQ(result.Status, FileReadStatus::Unreadable);
  EXPECT_EQ(result.Error, EIO);
}

TEST_F(FileIoTest, SizeLimitIsTakenFromTheSizeBeforeReading) {
  auto sparse = [&](const char* name, off_t size) {
    const int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
  };
  const auto limit = static_cast<off_t>(kMaxCaptureFileSize);
  sparse("over.kvx", limit + 1);
  // Far beyond this machine's memory: reading or even sizing a buffer by it would fail.
  sparse("huge.kvx", off_t{64} << 30);
  sparse("limit.kvx", limit);

  EXPECT_EQ(ReadCaptureFile(Path("over.kvx")).Status, FileReadStatus::TooLarge);
  EXPECT_EQ(ReadCaptureFile(Path("huge.kvx")).Status, FileReadStatus::TooLarge);

  // Zero bytes throughout have a CRC of 0, so the file at the limit is a sound capture.
  const FileReadResult atLimit = ReadCaptureFile(Path("limit.kvx"));
  ASSERT_EQ(atLimit.Status, FileReadStatus::Read);
  ASSERT_EQ(atLimit.Bytes.size(), kMaxCaptureFileSize);
  const ParsedCapture parsed = ParseCaptureImage(atLimit.Bytes);
  EXPECT_TRUE(parsed.Sound);
  EXPECT_EQ(parsed.Samples.size(), kMaxCaptureSamples);
}

// ---- writing ----

using testing::FailingAfter;

TEST_F(FileIoTest, SaveWritesExactlyTheBytesAndReplacesAnOldFile) {
  const Bytes first = Pattern(1038, 3);
  const Bytes second = Pattern(14, 9);
  const mode_t old = ::umask(027);
  ASSERT_TRUE(WriteCaptureFile(Path("run.kvx"), first));
  EXPECT_EQ(Contents(Path("run.kvx")), first);
  EXPECT_EQ(fs::status(Path("run.kvx")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteCaptureFile(Path("run.kvx"), second));
  ::umask(old);
  EXPECT_EQ(Contents(Path("run.kvx")), second);
  EXPECT_EQ(Names(), std::set<std::string>{"run.kvx"});
}

TEST_F(FileIoTest, SaveCopesWithShortAndInterruptedWrites) {
  int calls = 0;
  const WriteCall dribble = [&calls](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 5));
  };
  const Bytes bytes = Pattern(101, 4);
  ASSERT_TRUE(WriteCaptureFile(Path("run.kvx"), bytes, dribble));
  EXPECT_EQ(Contents(Path("run.kvx")), bytes);
  EXPECT_EQ(Names(), std::set<std::string>{"run.kvx"});
}

TEST_F(FileIoTest, FailedSaveLeavesTheOldFileAndNoTemporary) {
  const Bytes old = Pattern(300, 5);
  const Bytes image = Pattern(1038, 6);
  Put(Path("run.kvx"), old);
  for (const std::size_t written : {std::size_t{0}, std::size_t{1}, std::size_t{299},
                                    std::size_t{300}, image.size() - 1}) {
    EXPECT_FALSE(WriteCaptureFile(Path("run.kvx"), image, FailingAfter(written, ENOSPC)))
        << written;
    EXPECT_EQ(Contents(Path("run.kvx")), old) << written;
    EXPECT_EQ(Names(), std::set<std::string>{"run.kvx"}) << written;
  }
  // A write call that reports no progress must not hang the save.
  const WriteCall stuck = [](int, const void*, std::size_t) -> ssize_t { return 0; };
  EXPECT_FALSE(WriteCaptureFile(Path("run.kvx"), image, stuck));
  EXPECT_EQ(Contents(Path("run.kvx")), old);

  EXPECT_FALSE(WriteCaptureFile(Path("new.kvx"), image, FailingAfter(10, EIO)));
  EXPECT_EQ(Names(), std::set<std::string>{"run.kvx"});
}

TEST_F(FileIoTest, SaveRefusedByTheKernelLeavesTheOldFile) {
  // A file size limit makes the kernel itself cut the write short and then refuse it (EFBIG),
  // even for root. It is set in a child so that this process keeps its own limits.
  const Bytes old = Pattern(3000, 7);
  const Bytes image = Pattern(2062, 8);
  Put(Path("run.kvx"), old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::_exit(WriteCaptureFile(Path("run.kvx"), image) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save reported success, 2: no limit";
  EXPECT_EQ(Contents(Path("run.kvx")), old);
  EXPECT_EQ(Names(), std::set<std::string>{"run.kvx"});
}

// SIGINT or SIGTERM in the middle of a save: the save finishes first, then the signal ends the
// process as it would have. Neither a temporary file nor a half-rewritten file is left.
TEST_F(FileIoTest, AStopSignalDuringASaveWaitsForTheFileToBeWhole) {
  const Bytes old = Pattern(3000, 1);
  const Bytes image = Pattern(2062, 2);
  struct Case { int signal; bool hardLinked; } cases[] = {
      {SIGTERM, false}, {SIGINT, false},  // a new file renamed over the old one
      {SIGTERM, true},                    // the one file of two names, rewritten in place
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Put(Path("run.kvx"), old);
    if (c.hardLinked) fs::create_hard_link(Path("run.kvx"), Path("other.kvx"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool sent = false;
      const WriteCall interrupted = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        if (!sent) {
          sent = true;
          ::kill(::getpid(), c.signal);
        }
        return ::write(fd, data, std::min<std::size_t>(size, 100));
      };
      const bool saved = static_cast<bool>(WriteCaptureFile(Path("run.kvx"), image, interrupted));
      ::_exit(saved ? 0 : 1);  // reached only when the signal was lost
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.signal;
    EXPECT_EQ(Contents(Path("run.kvx")), image) << c.signal;
    const std::set<std::string> names =
        c.hardLinked ? std::set<std::string>{"other.kvx", "run.kvx"} : std::set<std::string>{"run.kvx"};
    EXPECT_EQ(Names(), names) << c.signal;
    if (c.hardLinked) {
      EXPECT_EQ(Contents(Path("other.kvx")), image);
    }
  }
}

// Where no unnamed file can be had (here /proc is hidden, through which an unnamed file gets its
// name), a save writes a named new file beside the target instead, and leaves none behind
// whether it goes through or fails. The child hides /proc in a mount namespace of its own.
TEST_F(FileIoTest, WithoutUnnamedFilesANamedNewFileIsWrittenAndNeverLeft) {
  const Bytes old = Pattern(300, 1);
  const Bytes image = Pattern(1038, 2);
  Put(Path("run.kvx"), old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("korvex-test", "/proc", "tmpfs", 0, nullptr) != 0)
      ::_exit(77);
    int failures = 0;
    std::set<std::string> whileWriting;
    const WriteCall watched = [&](int fd, const void* data, std::size_t size) -> ssize_t {
      whileWriting = Names();
      return ::write(fd, data, size);
    };
    if (WriteCaptureFile(Path("run.kvx"), Pattern(20, 3), FailingAfter(10, EIO))) failures |= 1;
    if (Names() != std::set<std::string>{"run.kvx"}) failures |= 2;
    if (!WriteCaptureFile(Path("run.kvx"), image, watched)) failures |= 4;
    if (whileWriting.size() != 2) failures |= 8;  // the old file and the named new one
    if (CreateCaptureFile(Path("new.kvx"), image).Status != FileCreateStatus::Created)
      failures |= 16;
    ::_exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot hide /proc in a mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a failed save reported success, 2: it left a file, "
                                       "4: the save failed, 8: no named new file was written, "
                                       "16: the new file was not created";
  EXPECT_EQ(Contents(Path("run.kvx")), image);
  EXPECT_EQ(Contents(Path("new.kvx")), image);
  EXPECT_EQ(Names(), (std::set<std::string>{"new.kvx", "run.kvx"}));
}

TEST_F(FileIoTest, SaveFailsCleanlyWhereNoFileCanBe) {
  const Bytes image = Pattern(20, 1);
  EXPECT_FALSE(WriteCaptureFile(Path("missing/run.kvx"), image));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  fs::create_directory(dir_ / "taken.kvx");
  Put(dir_ / "taken.kvx" / "inner", {1});
  EXPECT_FALSE(WriteCaptureFile(Path("taken.kvx"), image));
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.kvx"));
  EXPECT_EQ(Names(), std::set<std::string>{"taken.kvx"});

  EXPECT_FALSE(WriteCaptureFile(Path(""), image));  // the folder itself, no file name
}

TEST_F(FileIoTest, SaveWorksForANameAtTheFileSystemLimit) {
  const std::string name = std::string(251, 'n') + ".kvx";
  const Bytes image = Pattern(40, 2);
  ASSERT_TRUE(WriteCaptureFile((dir_ / name).string(), image));
  EXPECT_EQ(Contents(dir_ / name), image);
  EXPECT_EQ(Names(), std::set<std::string>{name});
}

TEST(FileWrite, SaveIntoTheCurrentFolderByBareName) {
  // A name without a folder: the temporary goes beside it and the folder flush uses ".".
  std::string pattern = (fs::temp_directory_path() / "korvex-cwd-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path previous = fs::current_path();
  fs::current_path(pattern);
  const bool saved = static_cast<bool>(WriteCaptureFile("bare.kvx", Pattern(30, 3)));
  fs::current_path(previous);
  EXPECT_TRUE(saved);
  EXPECT_EQ(Contents(fs::path(pattern) / "bare.kvx"), Pattern(30, 3));
  fs::remove_all(pattern);
}

TEST_F(FileIoTest, CreateNeverReplacesAnythingAndLeavesNoTemporary) {
  const Bytes image = Pattern(1038, 4);
  EXPECT_EQ(CreateCaptureFile(Path("new.kvx"), image).Status, FileCreateStatus::Created);
  EXPECT_EQ(Contents(Path("new.kvx")), image);
  EXPECT_EQ(fs::status(Path("new.kvx")).permissions(),
            fs::status(Path("new.kvx")).permissions() & fs::perms(0666));

  const Bytes old = Pattern(20, 5);
  Put(Path("old.kvx"), old);
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  EXPECT_EQ(CreateCaptureFile(Path("old.kvx"), image).Status, FileCreateStatus::Exists);
  EXPECT_EQ(CreateCaptureFile(Path("dangling"), image).Status, FileCreateStatus::Exists);
  EXPECT_EQ(Contents(Path("old.kvx")), old);
  EXPECT_FALSE(fs::exists(Path("nowhere")));

  const FileCreateResult missing = CreateCaptureFile(Path("missing/run.kvx"), image);
  EXPECT_EQ(missing.Status, FileCreateStatus::Failed);
  EXPECT_EQ(missing.Error, ENOENT);
  EXPECT_EQ(Names(), (std::set<std::string>{"dangling", "new.kvx", "old.kvx"}));
}

}  // namespace
}  // namespace kvx
