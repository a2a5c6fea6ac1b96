#pragma once
// Where a save writes, and how: a symbolic link is followed to the file it names, and an
// existing file is replaced by a new one only where the new one can be the same file to
// everyone who uses it. Otherwise the file is rewritten in place.
#include <sys/stat.h>

#include <string>
#include <utility>

namespace kvx {

struct WriteTarget {
  std::string Path;  // the path with every symbolic link followed: no name in it is a link
  int Error = 0;     // why the links could not be followed (ELOOP, EACCES ...), or 0
  bool Exists = false;
  struct stat Info {};  // of what exists at Path (lstat)
};

// Whether a link as the path's last name is followed (a save over a file) or is itself what is
// there (a save that only ever makes a new name).
enum class LastName { Followed, Kept };

// Follows symbolic links as opening the path would, name by name, up to the kernel's limit of
// 40; a link relative to its folder is taken from there. A dangling link leads to the name it
// points at. A link is followed as the kernel follows it with fs.protected_symlinks on, whatever
// the system's setting: one in a sticky folder that everyone may write (/tmp) that belongs
// neither to us nor to the folder's owner is refused with EACCES.
WriteTarget ResolveWriteTarget(const std::string& path, LastName last = LastName::Followed);

// Opens the folder of a resolved target (its path without the name, "" for the current folder)
// for the save's own calls, which then name the file relative to it: a link that appears in the
// folder's path after it was resolved is refused (ELOOP) rather than followed. -1 with errno
// when it cannot be opened.
int OpenTargetFolder(const std::string& folder);

// Folder and file name; the folder keeps its trailing slash ("" for the current one).
std::pair<std::string, std::string> SplitPath(const std::string& path);

// EPERM for a file or folder that nobody may change (chattr +i) or only add to (chattr +a),
// root included: such a file can be neither rewritten nor replaced, and such a folder lets no
// file be replaced in it. 0 otherwise.
int UnchangeableError(const std::string& path);

// Whether a new file made in the folder can carry the existing file's owner and group: only
// root gives a file away, and a user sets only a group of their own.
bool CanCarryOwnership(const struct stat& existing);

// Whether a save to `path` can go through, decided the way the save decides: 0, or the error
// number the save would fail with (ENOENT for a missing folder, EACCES for one that takes no
// new file where the file cannot be written in place, EISDIR, EROFS, ENOTSUP for a device, pipe
// or socket, which a save neither replaces nor writes to ...). A file we may not read is
// rewritten in place, since what it carries (its ACL, its attributes) cannot be read to carry it
// over to a new file; an immutable or append-only file is refused (EPERM).
int CheckWritable(const std::string& path);

}  // namespace kvx
