#pragma once
// The new file a save writes and then puts in place, whole: beside its target, so that the rename
// cannot cross file systems, or in the temporary folder for bytes that are to be copied.
#include <sys/stat.h>

#include <string>
#include <utility>

#include "files/file_calls.h"

namespace kvx {

class NewFile {
 public:
  // Makes a new file in the open folder `folder` for the target `name` there. It is unnamed
  // (O_TMPFILE) where the file system makes such files, so that a save that is killed leaves
  // nothing behind; elsewhere it is "NAME.XXXXXX", removed again unless it is put in place.
  //
  // Without `old` it gets what a plain create gives: 0666 less the umask, and the folder's
  // default ACL. With `old`, the stat of the file it is to replace (`name` in the same folder),
  // it gets what that file is before a byte is written, so that the bytes are never readable by
  // more people than could read the old file: its owner and group, then its mode with exactly its
  // ACL (none where it has none, whatever the folder's default ACL gave the new file), then its
  // extended attributes.
  static NewFile Make(int folder, const std::string& name, const struct stat* old);

  NewFile(NewFile&& other) noexcept
      : folder_(other.folder_),
        file_(std::move(other.file_)),
        scratch_(std::exchange(other.scratch_, {})),
        error_(other.error_),
        refused_(other.refused_) {}
  NewFile& operator=(NewFile&&) = delete;
  ~NewFile();

  // 0, or why the file could not be made.
  int Error() const { return error_; }
  // It could not be made a stand-in for the old file: the folder would not take a new file from
  // us, or it could not be given what the old file is (its owner or group, or an ACL or attribute
  // that we may not read or set). The old file itself may still be ours to rewrite in place.
  bool Refused() const { return refused_; }
  int Fd() const { return file_.get(); }
  // The name of a named new file while it has one, for a handler of stop signals that removes
  // it; empty for an unnamed file, which needs no removing.
  const std::string& ScratchName() const { return scratch_; }

  // Flushes the bytes to disk and puts the file in place as `name`: over whatever is there, or,
  // with `replace` false, only where nothing is (EEXIST otherwise, however late it appeared).
  // The folder is flushed after, as far as it can be. 0 or the error number.
  int Place(const std::string& name, bool replace);

 private:
  NewFile(int folder, FileDescriptor file, std::string scratch)
      : folder_(folder), file_(std::move(file)), scratch_(std::move(scratch)) {}

  int folder_ = -1;
  FileDescriptor file_;
  std::string scratch_;
  int error_ = 0;
  bool refused_ = false;
};

}  // namespace kvx
