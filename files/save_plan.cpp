#include "files/save_plan.h"

#include <sys/stat.h>

#include <cerrno>
#include <tuple>

#include "files/write_target.h"

namespace kvx {

SavePlan PlanSave(const std::string& path, bool replace) {
  SavePlan plan;
  const WriteTarget target =
      ResolveWriteTarget(path, replace ? LastName::Followed : LastName::Kept);
  const bool exists = target.Exists;
  plan.Taken = exists && !replace;
  plan.Error = target.Error;
  if (exists && S_ISDIR(target.Info.st_mode))
    plan.Error = EISDIR;
  else if (exists && !S_ISREG(target.Info.st_mode))
    plan.Error = ENOTSUP;  // a device, pipe or socket is neither replaced by a file nor written to
  else if (exists)
    plan.Error = UnchangeableError(target.Path);  // found now, not when the bytes are written
  if (plan.Error != 0 || plan.Taken) return plan;
  std::tie(plan.FolderPath, plan.Name) = SplitPath(target.Path);
  if (plan.Name.empty()) {
    plan.Error = EISDIR;
    return plan;
  }
  plan.Folder.Reset(OpenTargetFolder(plan.FolderPath));
  if (!plan.Folder.valid()) {
    plan.Error = errno;
    return plan;
  }
  // Every name of a file with several must see the new bytes; a folder that lets no file be
  // replaced in it keeps its files where they are.
  if (exists && (target.Info.st_nlink > 1 || UnchangeableError(plan.FolderPath) != 0)) {
    plan.InPlace = true;
    return plan;
  }
  NewFile file = NewFile::Make(plan.Folder.get(), plan.Name, exists ? &target.Info : nullptr);
  if (file.Error() == 0) {
    plan.File.emplace(std::move(file));
  } else if (file.Refused() && exists) {
    // Only a stand-in that could not be made sends us to the old file itself: after any other
    // failure (a full disk, say) the old file is best left alone.
    plan.InPlace = true;
  } else {
    plan.Error = file.Error();
  }
  return plan;
}

FileCreateResult CreateResult(int placed) {
  if (placed == EEXIST) return {FileCreateStatus::Exists};
  if (placed != 0) return {FileCreateStatus::Failed, placed};
  return {FileCreateStatus::Created};
}

}  // namespace kvx
