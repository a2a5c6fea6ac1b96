/*
 * Reads and writes whole capture files. ReadCaptureFile opens, checks and reads the file in one
 * pass. The two save functions block stop signals for their whole run and ask PlanSave either for
 * an in-place rewrite or for a new file. They write the bytes into that file and then place it
 * under the name: a save may replace what is there, while a create never does.
 */
#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "files/file_calls.h"
#include "files/in_place_write.h"
#include "files/save_plan.h"
#include "files/stop_signal_hold.h"

namespace kvx {

FileReadResult ReadCaptureFile(const std::string& path) {
  FileReadResult result;
  // O_NONBLOCK: opening a named pipe must not wait for a writer; it is refused below.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    // ENOTDIR counts as missing, because a path through a non-folder names no file.
    result.Status = (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing
                                                          : FileReadStatus::Unreadable;
    result.Error = errno;
    return result;
  }
  struct stat info {};
  // The default Status, Unreadable, stands for every failure from here on.
  if (::fstat(file.get(), &info) != 0) {
    result.Error = errno;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.Error = S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP;
    return result;
  }
  // The size is checked before the vector is allocated, so an oversized file costs no memory.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxCaptureFileSize) {
    result.Status = FileReadStatus::TooLarge;
    return result;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  std::vector<std::uint8_t> bytes(size);
  // A file that ends before its size (it shrank meanwhile) reads as EIO.
  if (!ReadAt(file.get(), bytes.data(), size, 0)) {
    result.Error = errno;
    return result;
  }
  result.Status = FileReadStatus::Read;
  result.Bytes = std::move(bytes);
  return result;
}

ssize_t SystemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

FileWriteResult WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteCaptureFile(path, bytes, SystemWrite);
}

FileWriteResult WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                 const WriteCall& write) {
  const StopSignalHold hold;
  // true allows the plan to replace an existing file; CreateCaptureFile passes false.
  SavePlan plan = PlanSave(path, true);
  if (plan.Error != 0) return {plan.Error};
  if (plan.InPlace) return WriteInPlace(plan.Folder.get(), plan.Name, ByteSource::Of(bytes), write);
  if (!WriteFully(plan.File->Fd(), bytes, write)) return {errno};
  return {plan.File->Place(plan.Name, true)};
}

FileCreateResult CreateCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const StopSignalHold hold;
  SavePlan plan = PlanSave(path, false);
  // Taken is tested before Error, so a name that is already in use reports Exists rather than
  // Failed.
  if (plan.Taken) return {FileCreateStatus::Exists};
  if (plan.Error != 0) return {FileCreateStatus::Failed, plan.Error};
  if (!WriteFully(plan.File->Fd(), bytes, SystemWrite)) return {FileCreateStatus::Failed, errno};
  return CreateResult(plan.File->Place(plan.Name, false));
}

}  // namespace kvx
