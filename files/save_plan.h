#pragma once
// Where a save goes, decided before a byte of it is written: into a new file put in the target's
// place, or into the existing file itself, rewritten in place (see WriteCaptureFile).
#include <optional>
#include <string>

#include "files/file_calls.h"
#include "files/file_io.h"
#include "files/new_file.h"

namespace kvx {

struct SavePlan {
  int Error = 0;       // the save cannot go on, for this reason
  bool Taken = false;  // a save that only makes new names found the name taken
  std::string FolderPath;
  FileDescriptor Folder;  // before File, which names files in it until it goes
  std::string Name;
  bool InPlace = false;         // the existing file is rewritten through its own name
  std::optional<NewFile> File;  // or this new file is written and put in its place
};

// With `replace`, as WriteCaptureFile decides; without, as CreateCaptureFile does (a name that
// is taken, by anything, is never written).
SavePlan PlanSave(const std::string& path, bool replace);

// What putting a new file in place (NewFile::Place) came to, for a save that makes a new name.
FileCreateResult CreateResult(int placed);

}  // namespace kvx
