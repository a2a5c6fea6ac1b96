/*
 * Carries out a StreamedSave over a SavePlan. The constructor plans the save and, when the target
 * is to be rewritten in place, makes a gathering file in the temporary folder. Write appends to
 * the file Target picks, preferring the gathering file, and counts the bytes in written_. Finish
 * runs under a StopSignalHold and either places the planned new file under the target's name or
 * copies the written_ gathered bytes into the existing file.
 */
#include "files/streamed_save.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "files/in_place_write.h"
#include "files/save_plan.h"
#include "files/stop_signal_hold.h"

namespace kvx {
namespace {

// The temporary folder of the user's choice, where bytes gather that are to be copied.
std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + '/';
}

}  // namespace

struct StreamedSave::State {
  explicit State(SavePlan plan) : Plan(std::move(plan)) {}
  SavePlan Plan;
  FileDescriptor GatherFolder;
  std::optional<NewFile> Gathered;  // the bytes of a save in place until they are copied
};

StreamedSave::StreamedSave(const std::string& path, bool replace)
    : replace_(replace), state_(std::make_unique<State>(PlanSave(path, replace))) {
  State& s = *state_;
  if (s.Plan.Taken) error_ = EEXIST;
  if (s.Plan.Error != 0) error_ = s.Plan.Error;
  if (error_ != 0 || !s.Plan.InPlace) return;
  gatherFolder_ = TemporaryFolder();
  s.GatherFolder.Reset(::open(gatherFolder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!s.GatherFolder.valid()) {
    error_ = errno;
    return;
  }
  s.Gathered.emplace(NewFile::Make(s.GatherFolder.get(), ".korvex", nullptr));
  error_ = s.Gathered->Error();
}

StreamedSave::~StreamedSave() = default;

NewFile* StreamedSave::Target() const {
  State& s = *state_;
  if (s.Gathered) return &*s.Gathered;
  return s.Plan.File ? &*s.Plan.File : nullptr;
}

bool StreamedSave::Write(std::span<const std::uint8_t> bytes) {
  if (error_ != 0) return false;
  // Target is never null here: with error_ at 0, the plan either holds File or is in place with
  // Gathered made.
  if (!WriteFully(Target()->Fd(), bytes, SystemWrite)) {
    error_ = errno;
    return false;
  }
  written_ += static_cast<off_t>(bytes.size());
  return true;
}

std::string StreamedSave::ScratchPath() const {
  const NewFile* file = Target();
  if (file == nullptr || file->ScratchName().empty()) return {};
  // The scratch name is relative to its folder, and both folder paths end in a slash: SplitPath
  // keeps it and TemporaryFolder adds it.
  return (state_->Gathered ? gatherFolder_ : state_->Plan.FolderPath) + file->ScratchName();
}

FileCreateResult StreamedSave::Finish() {
  const StopSignalHold hold;
  SavePlan& plan = state_->Plan;
  if (plan.Taken) return {FileCreateStatus::Exists};
  if (error_ != 0) return {FileCreateStatus::Failed, error_};
  if (!plan.InPlace) return CreateResult(plan.File->Place(plan.Name, replace_));
  const FileWriteResult written =
      WriteInPlace(plan.Folder.get(), plan.Name,
                   ByteSource::OfFile(state_->Gathered->Fd(), written_), SystemWrite);
  return CreateResult(written.Error);
}

}  // namespace kvx
