// Where korvex-cli's outputs go, run as a user without privileges (root may write anything): an
// output that cannot be written fails with the system's reason before any work is done, and one
// that can is written keeping what the old file was, in place where the folder takes no new
// file, whole or not at all on a full disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "cli/capture_files.h"
#include "sim/simulated_device.h"
#include "support/acl_tools.h"
#include "support/unprivileged.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct stat Stat(const std::string& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

void GiveAway(const std::string& path) {
  ASSERT_EQ(::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0) << path;
}

class CliOutput : public CliFolder {
 protected:
  void SetUp() override {
    CliFolder::SetUp();
    if (const std::optional<std::string> why = CannotGiveFilesAway()) GTEST_SKIP() << *why;
    if (!OnPath("setpriv"))
      GTEST_SKIP() << "setpriv is not installed, and root would ignore the permissions";
    // Reachable by the unprivileged user; "open" takes new files from it, "locked" none.
    fs::permissions(dir_, fs::perms(0755));
    capture_ = Put("run.kvx", CaptureFile(Header{}, RandomSamples(1024, 3)));
    for (const char* folder : {"open", "locked"}) {
      fs::create_directory(dir_ / folder);
      GiveAway(Path(folder));
    }
  }
  void TearDown() override {
    std::error_code absent;  // when skipped before it was made
    fs::permissions(dir_ / "locked", fs::perms(0755), absent);
    CliFolder::TearDown();
  }

  // A file of the unprivileged user's, with the mode given.
  std::string PutOwned(const std::string& name, const Bytes& bytes, mode_t mode) {
    const std::string path = Put(name, bytes);
    GiveAway(path);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  void Lock() { fs::permissions(dir_ / "locked", fs::perms(0555)); }

  // korvex-cli as the unprivileged user; setpriv's own failure to drop privileges skips.
  Outcome Unprivileged(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) {
    const std::vector<std::string> all = AsUnprivileged(KORVEX_CLI_PATH, arguments);
    SpawnOptions options{environment, all.front()};
    return RunProgram(std::vector<std::string>(all.begin() + 1, all.end()), options);
  }

  std::set<std::string> Names(const std::string& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / folder))
      names.insert(entry.path().filename());
    return names;
  }

  std::string capture_;
};

// The export of each format and decode -o, as a table: each writes where it is told.
struct OutputCase {
  const char* format;  // what the output holds, for messages and names
  std::vector<std::string> arguments;  // the command without -o
};

std::vector<OutputCase> OutputCases(const std::string& capture) {
  return {
      {"vcd", {"export", capture, "-f", "vcd"}},
      {"csv", {"export", capture, "-f", "csv"}},
      {"png", {"export", capture, "-f", "png"}},
      {"sr", {"export", capture, "-f", "sr"}},
      {"txt", {"decode", capture, "-P", "uart:rx=ch1"}},
  };
}

// Every output korvex-cli writes to a file: the ones above, capture -o from the simulated device
// at `port`, and firmware -o where the build has the firmware.
std::vector<OutputCase> EveryOutput(const std::string& capture, const std::string& port) {
  std::vector<OutputCase> cases = OutputCases(capture);
  cases.push_back({"kvx", {"capture", "--port", port, "-q"}});
#ifdef KORVEX_PICO_UF2
  cases.push_back({"uf2", {"firmware"}});
#endif
  return cases;
}

TEST_F(CliOutput, AnOutputThatCannotBeWrittenFailsWithTheSystemsReason) {
  Lock();
  const std::string missing = Path("absent/out");
  const std::string locked = Path("locked/out");
  const std::string notFolder = capture_ + "/out";
  for (const OutputCase& c : OutputCases(capture_)) {
    const std::pair<std::string, std::string> places[] = {
        {missing, "No such file or directory"},
        {locked, "Permission denied"},
        {notFolder, "Not a directory"},
    };
    for (const auto& [place, reason] : places) {
      const std::string output = place + "." + c.format;
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), {"-o", output});
      const Outcome outcome = Unprivileged(arguments);
      if (outcome.exitCode == 1 && outcome.err.find("setpriv") != std::string::npos)
        GTEST_SKIP() << CannotDropPrivilegesText() << ": " << outcome.err;
      EXPECT_EQ(outcome.exitCode, 1) << output;
      EXPECT_EQ(outcome.err,
                "korvex-cli: " + arguments[0] + ": cannot write " + output + ": " + reason + "\n");
      EXPECT_EQ(outcome.out, "") << output;
    }
  }
  EXPECT_TRUE(Names("locked").empty());
  EXPECT_FALSE(fs::exists(Path("absent")));

  // The simulator's link, the same way.
  const std::string link = Path("locked/analyser");
  const Outcome simulate = Unprivileged({"simulate", "--link", link});
  EXPECT_EQ(simulate.exitCode, 1);
  EXPECT_EQ(simulate.err, "korvex-cli: simulate: cannot write " + link + ": Permission denied\n");
  EXPECT_TRUE(Names("locked").empty());
}

TEST_F(CliOutput, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  const Bytes old(5000, 'x');
  for (const OutputCase& c : OutputCases(capture_)) {
    // What the command writes as a new file, to compare with.
    std::vector<std::string> fresh = c.arguments;
    const std::string reference = Path(std::string("open/reference.") + c.format);
    fresh.insert(fresh.end(), {"-o", reference});
    const Outcome made = Cli(fresh);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    fs::permissions(dir_ / "locked", fs::perms(0755));
    const std::string output = PutOwned(std::string("locked/out.") + c.format, old, 0600);
    Lock();
    const ino_t inode = Stat(output).st_ino;
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", output, "--force"});
    const Outcome outcome = Unprivileged(arguments);
    ASSERT_EQ(outcome.exitCode, 0) << c.format << ": " << outcome.err;
    EXPECT_EQ(Stat(output).st_ino, inode) << c.format;
    EXPECT_EQ(Stat(output).st_mode & 07777, 0600u) << c.format;
    const std::string written = Contents(output);
    if (std::string(c.format) == "sr") {
      // A zip archive whose entries carry the time they were made: the same length, a new file.
      EXPECT_EQ(written.size(), Contents(reference).size());
      EXPECT_EQ(written.rfind("PK\x03\x04", 0), 0u);
    } else {
      EXPECT_EQ(written, Contents(reference)) << c.format;
    }
  }
  EXPECT_EQ(Names("locked"), (std::set<std::string>{"out.csv", "out.png", "out.sr", "out.txt",
                                                    "out.vcd"}));
}

TEST_F(CliOutput, OwnershipModeAndLinksOfAnExistingOutputAreKept) {
  const std::string real = PutOwned("open/real.vcd", Bytes(10, 'x'), 0640);
  const std::string first = PutOwned("open/first.vcd", Bytes(10, 'y'), 0600);
  ASSERT_EQ(::symlink("real.vcd", Path("open/link.vcd").c_str()), 0);
  ASSERT_EQ(::link(first.c_str(), Path("open/second.vcd").c_str()), 0);
  const Outcome reference = Cli({"export", capture_, "-f", "vcd", "-o", "-"});
  ASSERT_EQ(reference.exitCode, 0);

  for (const char* name : {"link.vcd", "second.vcd"}) {
    const Outcome outcome =
        Unprivileged({"export", capture_, "-f", "vcd", "--force", "-o", Path("open/") + name});
    ASSERT_EQ(outcome.exitCode, 0) << name << ": " << outcome.err;
  }
  EXPECT_TRUE(fs::is_symlink(Path("open/link.vcd")));
  EXPECT_EQ(Contents(real), reference.out);
  EXPECT_EQ(Stat(real).st_mode & 07777, 0640u);
  EXPECT_EQ(Contents(first), reference.out);
  EXPECT_EQ(Stat(first).st_ino, Stat(Path("open/second.vcd")).st_ino);
  EXPECT_EQ(Names("open"),
            (std::set<std::string>{"first.vcd", "link.vcd", "real.vcd", "second.vcd"}));
}

// Who may read an output never grows when it is replaced: the new file takes exactly the old
// one's ACL (none where it had none, whatever the folder's default ACL gives a new file) and its
// extended attributes.
TEST_F(CliOutput, AReplacedOutputKeepsItsAclAndAttributes) {
  if (const std::optional<std::string> why = CannotUseAcls(Path("open"))) GTEST_SKIP() << *why;
  ASSERT_TRUE(SetAcl("-d -m u:daemon:r", Path("open")));
  sim::SimulatedDevice device(sim::SimulatorOptions{false, sim::Fault::None});
  GiveAway(device.DevicePath());
  struct Old {
    const char* name;
    mode_t mode;
    const char* acl;  // setfacl -m
    const char* attribute;
  } olds[] = {
      {"private", 0600, "u:daemon:rw", "user.korvex.note"},  // group bits become the ACL's mask
      {"plain", 0640, nullptr, nullptr},
  };
  for (const OutputCase& c : EveryOutput(capture_, device.DevicePath())) {
    for (const Old& old : olds) {
      const std::string output =
          PutOwned(std::string("open/") + old.name + "." + c.format, Bytes(10, 'x'), 0600);
      ASSERT_TRUE(SetAcl("-b", output));  // none, though made in a folder with a default
      ASSERT_EQ(::chmod(output.c_str(), old.mode), 0);
      if (old.acl != nullptr) {
        ASSERT_TRUE(SetAcl(std::string("-m ") + old.acl, output));
      }
      if (old.attribute != nullptr) {
        ASSERT_EQ(::setxattr(output.c_str(), old.attribute, "kept", 4, 0), 0);
      }
      const std::string acl = AclText(output);
      const struct stat before = Stat(output);

      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), {"-o", output, "--force"});
      const Outcome outcome = Unprivileged(arguments);
      if (outcome.err.find("setpriv") != std::string::npos)
        GTEST_SKIP() << CannotDropPrivilegesText() << ": " << outcome.err;
      ASSERT_EQ(outcome.exitCode, 0) << output << ": " << outcome.err;
      const struct stat after = Stat(output);
      EXPECT_NE(Contents(output), std::string(10, 'x')) << output;
      EXPECT_NE(after.st_ino, before.st_ino) << output << ": not replaced";
      EXPECT_EQ(AclText(output), acl) << output;
      EXPECT_EQ(after.st_mode, before.st_mode) << output;
      EXPECT_EQ(after.st_uid, kUnprivilegedId) << output;
      if (old.attribute != nullptr) {
        EXPECT_EQ(Attribute(output, old.attribute), "kept") << output;
      }
    }
  }
}

TEST_F(CliOutput, AFullDiskLeavesNoFileAndCostsTheOldOneNothing) {
  fs::create_directory(dir_ / "disk");
  if (const std::optional<std::string> why = MountSmallDisk(dir_ / "disk", 64 * 1024))
    GTEST_SKIP() << *why << "; the full disk is not tried";
  const SmallDiskMount unmount{dir_ / "disk"};
  const std::string big = Put("big.kvx", CaptureFile(Header{}, RandomSamples(32768, 4)));
  const std::string kept = PutOwned("disk/kept.csv", Bytes(3000, 'k'), 0644);
  struct statvfs space {};
  ASSERT_EQ(::statvfs(Path("disk").c_str(), &space), 0);
  Put("disk/filler", Bytes(space.f_bavail * space.f_frsize - 2 * 4096, 0));

  // A new file, the old one replaced, the old one rewritten in place (the folder takes no new
  // file): neither the CSV of 32768 samples nor their decoded annotations, written as they are
  // decoded, fit in any of them; each says so in the system's words.
  struct Case { const char* output; mode_t folder; bool force; } cases[] = {
      {"disk/new.csv", 0777, false},
      {"disk/kept.csv", 0777, true},
      {"disk/kept.csv", 0555, true},
  };
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"export", big, "-f", "csv"},
        std::vector<std::string>{"decode", big, "-P", "timing:data=ch1"}}) {
    for (const Case& c : cases) {
      fs::permissions(dir_ / "disk", fs::perms(c.folder));
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), {"-o", Path(c.output)});
      if (c.force) arguments.push_back("--force");
      const Outcome outcome = Unprivileged(arguments);
      if (outcome.err.find("setpriv") != std::string::npos)
        GTEST_SKIP() << CannotDropPrivilegesText() << ": " << outcome.err;
      EXPECT_EQ(outcome.exitCode, 1) << command[0] << " " << c.output;
      EXPECT_EQ(outcome.err, "korvex-cli: " + command[0] + ": cannot write " + Path(c.output) +
                                 ": No space left on device\n");
      EXPECT_EQ(Contents(kept), std::string(3000, 'k')) << command[0] << " " << c.output;
      EXPECT_EQ(Names("disk"), (std::set<std::string>{"filler", "kept.csv"}))
          << command[0] << " " << c.output;
    }
  }
}

// A link another user planted in a sticky folder that everyone may write is not followed, as the
// kernel would not follow it with fs.protected_symlinks on: the file it points at, which that
// user could not write, stays as it was.
TEST_F(CliOutput, ALinkPlantedInASharedFolderIsNotFollowed) {
  fs::create_directory(dir_ / "shared");
  fs::permissions(dir_ / "shared", fs::perms(01777));
  fs::create_directory(dir_ / "private");
  const std::string secret = Put("private/cfg", Bytes{'s', 'e', 'c', 'r', 'e', 't'});
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string planted = Path("shared/report.csv");
  fs::create_symlink(secret, planted);
  ASSERT_EQ(::lchown(planted.c_str(), kUnprivilegedId, kUnprivilegedId), 0);

  for (const OutputCase& c : OutputCases(capture_)) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", planted, "--force"});
    const Outcome outcome = Cli(arguments);
    EXPECT_EQ(outcome.exitCode, 1) << c.format;
    EXPECT_EQ(outcome.err, "korvex-cli: " + arguments[0] + ": cannot write " + planted +
                               ": Permission denied\n");
    EXPECT_EQ(Contents(secret), "secret") << c.format;
  }
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(Names("shared"), std::set<std::string>{"report.csv"});
}

// korvex-cli rewriting a file in place waits for another writer's lock on it: it writes its
// whole output once the lock is given up, ends at once on a stop signal while it waits (nothing
// written yet), and gives up with the reason when the lock is held too long.
TEST_F(CliOutput, AnOutputLockedByAnotherWriterIsWaitedFor) {
  const std::string output = Put("open/out.csv", Bytes(100, 'o'));
  ASSERT_EQ(::link(output.c_str(), Path("open/again.csv").c_str()), 0);  // so rewritten in place
  const Outcome reference = Cli({"export", capture_, "-f", "csv", "-o", "-"});
  ASSERT_EQ(reference.exitCode, 0);
  const std::vector<std::string> arguments{"export", capture_, "-f", "csv", "-o", output,
                                           "--force"};
  const auto lock = [&] {
    UniqueFd file(::open(output.c_str(), O_RDWR | O_CLOEXEC));
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(file.Get(), F_OFD_SETLK, &whole), 0);
    return file;
  };
  const auto atItsTurn = [&](pid_t pid) {
    return WaitForOpenFile(pid, [&](const std::string& file) { return file == output; }, 30s);
  };

  {
    UniqueFd held = lock();
    Process writer = Spawn(arguments);
    ASSERT_TRUE(atItsTurn(writer.pid));
    std::this_thread::sleep_for(300ms);  // time to write, unless it waits
    EXPECT_EQ(::waitpid(writer.pid, nullptr, WNOHANG), 0) << "it did not wait";
    EXPECT_EQ(Contents(output), std::string(100, 'o'));
    held.Reset();
    EXPECT_EQ(Wait(writer.pid), 0);
    EXPECT_EQ(Contents(output), reference.out);
  }
  {
    UniqueFd held = lock();
    Process writer = Spawn(arguments);
    ASSERT_TRUE(atItsTurn(writer.pid));
    ::kill(writer.pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(writer.pid, &status, 0), writer.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  }
  {
    UniqueFd held = lock();
    Put("open/out.csv", Bytes(100, 'o'));
    const Outcome outcome = Cli(arguments);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "korvex-cli: export: cannot write " + output +
                               ": Resource temporarily unavailable (another program is writing "
                               "it)\n");
    EXPECT_EQ(Contents(output), std::string(100, 'o'));
  }
}

// A save killed at any moment leaves nothing behind on a file system that makes unnamed files (a
// small tmpfs): the output is the old file or the new one, whole, and nothing else is there. A
// file rewritten in place (it has two names) may be left half written, but never shows zeros
// that were never written. The moments are random; a failure names the seed that chose them.
TEST_F(CliOutput, ASaveKilledAtAnyMomentLeavesNothingBehind) {
  fs::create_directory(dir_ / "disk");
  if (const std::optional<std::string> why = MountSmallDisk(dir_ / "disk", 256 << 20))
    GTEST_SKIP() << *why << "; the killed saves are not tried";
  const SmallDiskMount unmount{dir_ / "disk"};
  Header large;
  large.count = 0;  // the count of a file this large does not fit its field
  const std::string big = Put("big.kvx", CaptureFile(large, RandomSamples(262144, 7)));
  const std::string small = Put("small.kvx", CaptureFile(large, RandomSamples(16384, 8)));
  struct Command {
    const char* output;
    std::vector<std::string> arguments;
  } commands[] = {
      {"out.csv", {"export", big, "-f", "csv"}},
      {"out.txt", {"decode", small, "-P", "timing:data=ch1"}},
  };
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const std::string old(3000, 'k');
  for (const Command& c : commands) {
    const std::string output = Path(std::string("disk/") + c.output);
    const std::string again = output + ".again";
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", output, "--force"});
    // What it writes, and how long it takes, when nothing stops it.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Cli(arguments).exitCode, 0) << c.output;
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const std::string whole = Contents(output);
    std::uniform_int_distribution<long> moment(0, took.count());
    for (const bool inPlace : {false, true}) {
      for (int run = 0; run < 5; ++run) {
        for (const auto& entry : fs::directory_iterator(dir_ / "disk")) fs::remove(entry.path());
        std::ofstream(output, std::ios::binary) << old;
        if (inPlace) fs::create_hard_link(output, again);
        Process writer = Spawn(arguments);
        ASSERT_GT(writer.pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(writer.pid, SIGKILL);
        Wait(writer.pid);
        const std::string now = Contents(output);
        const std::string what = std::string(c.output) + (inPlace ? " in place" : "") +
                                 ", seed " + std::to_string(seed);
        if (inPlace) {
          EXPECT_EQ(Names("disk"), (std::set<std::string>{c.output, c.output + std::string(".again")}))
              << what;
          EXPECT_EQ(now.find('\0'), std::string::npos) << what;
          EXPECT_EQ(Contents(again), now) << what;
        } else {
          EXPECT_EQ(Names("disk"), std::set<std::string>{c.output}) << what;
          EXPECT_TRUE(now == old || now == whole) << what << ": " << now.size() << " bytes";
        }
      }
    }
  }
}

// capture -o against the simulator, each run as the unprivileged user.
TEST_F(CliOutput, CaptureWritesInPlaceWhereItMayAndDoesNotStartWhereItCannot) {
  // A capture that cannot be saved is never taken: the device hears nothing. A file nobody may
  // change (chattr +i), or only add to (chattr +a), is refused as its writing would be.
  sim::SimulatedDevice device(sim::SimulatorOptions{false, sim::Fault::None});
  GiveAway(device.DevicePath());
  const std::string immutable = PutOwned("open/immutable.kvx", Bytes(100, 'i'), 0644);
  const std::string appendOnly = PutOwned("open/append-only.kvx", Bytes(100, 'a'), 0644);
  const bool flagged = CommandOutput("chattr +i " + ShellQuoted(immutable)) &&
                       CommandOutput("chattr +a " + ShellQuoted(appendOnly));
  struct Unflag {  // so that the folder can be removed, whatever happens
    std::string Files;
    ~Unflag() { CommandOutput("chattr -i -a " + Files); }
  } unflag{ShellQuoted(immutable) + " " + ShellQuoted(appendOnly)};
  Lock();
  struct Refused { std::string output; const char* reason; } refusals[] = {
      {Path("locked/run.kvx"), "Permission denied"},
      {immutable, "Operation not permitted"},
      {appendOnly, "Operation not permitted"},
  };
  for (const Refused& r : refusals) {
    if (r.output != refusals[0].output && !flagged) {
      ADD_FAILURE() << "chattr could not mark " << r.output;  // e2fsprogs, from scripts/setup
      continue;
    }
    const Outcome notStarted =
        Unprivileged({"capture", "--port", device.DevicePath(), "--force", "-o", r.output});
    if (notStarted.err.find("setpriv") != std::string::npos)
      GTEST_SKIP() << CannotDropPrivilegesText() << ": " << notStarted.err;
    EXPECT_EQ(notStarted.exitCode, 1) << r.output;
    EXPECT_EQ(notStarted.err,
              "korvex-cli: capture: cannot write " + r.output + ": " + r.reason + "\n");
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(device.ReceivedBytes().empty());
  EXPECT_EQ(Contents(immutable), std::string(100, 'i'));
  EXPECT_EQ(Contents(appendOnly), std::string(100, 'a'));

  // The simulator as a user runs it, its terminal reached through the link it makes.
  fs::create_directory(dir_ / "dev");
  GiveAway(Path("dev"));
  const std::string link = Path("dev/analyser");
  const std::vector<std::string> all =
      AsUnprivileged(KORVEX_CLI_PATH, {"simulate", "--unpaced", "--link", link});
  Process simulator =
      Spawn(std::vector<std::string>(all.begin() + 1, all.end()), {{}, all.front()});
  ASSERT_GT(simulator.pid, 0);
  const std::string terminal = ReadLine(simulator.out.Get(), 5s);
  ASSERT_FALSE(terminal.empty()) << ReadAll(simulator.err.Get());

  fs::permissions(dir_ / "locked", fs::perms(0755));
  const std::string output = PutOwned("locked/ours.kvx", Bytes(100, 'o'), 0600);
  Lock();
  const ino_t inode = Stat(output).st_ino;
  const Outcome captured = Unprivileged({"capture", "--port", link, "-q", "--force", "-o", output});
  ::kill(simulator.pid, SIGTERM);
  EXPECT_EQ(Wait(simulator.pid), 0);
  ASSERT_EQ(captured.exitCode, 0) << captured.err;
  const std::string file = Contents(output);
  ASSERT_EQ(file.size(), 14u + 1024u);
  EXPECT_EQ(ReferenceCrc8(Bytes(file.begin(), file.end())), 0);
  EXPECT_EQ(Stat(output).st_ino, inode);
  EXPECT_EQ(Stat(output).st_mode & 07777, 0600u);
  EXPECT_EQ(Names("locked"), std::set<std::string>{"ours.kvx"});
  EXPECT_FALSE(fs::exists(link));  // the simulator took its link away
}

}  // namespace
}  // namespace kvx::testing
