// The File commands: Open, and Save / Save As (one handler; every save asks for a name).
// Exit lives with the window itself.
#include <sys/stat.h>

#include <QFile>
#include <span>
#include <string>

#include "app/sdimain.h"
#include "device/acquisition.h"
#include "device/acquisition_host.h"
#include "device/window_acquisition_host.h"
#include "files/capture_image.h"
#include "files/capture_load.h"
#include "files/file_io.h"
#include "files/save_name.h"
#include "platform/paint_box.h"
#include "platform/status_bar.h"
#include "platform/ui_services.h"

namespace kvx {
namespace {

const QString kFileFilter = QStringLiteral("KVX files (*.kvx)|*.kvx");
constexpr int kFileFilterIndex = 1;

const QString kReadErrorCaption = QStringLiteral("File Read Error");

// The boxes of the file commands: plain, without an icon.
void ShowReadError(UiServices& ui, const QString& text) {
  ui.MessageBox({MessageKind::Plain, kReadErrorCaption, text, mbOK});
}

void ShowFileDoesNotExist(UiServices& ui) {
  ShowReadError(ui, QStringLiteral("File does not exist"));
}

void ShowNotACaptureFile(UiServices& ui) {
  ShowReadError(ui, QStringLiteral("This is not proper *.kvx file format."));
}

// A file beyond the size limit is refused from its size alone, before anything is read.
void ShowTooLarge(UiServices& ui) {
  ShowReadError(ui, QStringLiteral("The file is too large for a capture: more than %1 samples.")
                        .arg(kMaxCaptureSamples));
}

// Which of OK or Cancel closes it makes no difference.
void ShowIoError(UiServices& ui) {
  ui.MessageBox({MessageKind::Plain, QStringLiteral("File Error"), QStringLiteral("IO error."),
                 mbOK | mbCancel});
}

// The path as the file system spells it.
std::string FileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Anything at that name counts, a dangling link included: a save writes over whatever is
// there, or through a link to what it names, so it asks first.
bool NameTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

void TSDIAppForm::FileOpen1Execute() {
  const std::optional<QString> chosen = Ui().OpenFileName({kFileFilter, kFileFilterIndex});
  if (!chosen) return;
  OpenCaptureFile(*chosen);
}

bool TSDIAppForm::OpenCaptureFile(const QString& path) {
  // Existence is decided by the read itself, so a file deleted after the dialog answered is
  // reported as missing, not half-read. Every refusal below leaves the window as it was.
  const FileReadResult read = ReadCaptureFile(FileSystemPath(path));
  switch (read.Status) {
    case FileReadStatus::Missing: ShowFileDoesNotExist(Ui()); return false;
    case FileReadStatus::TooLarge: ShowTooLarge(Ui()); return false;
    case FileReadStatus::Unreadable: ShowIoError(Ui()); return false;
    case FileReadStatus::Read: break;
  }
  std::optional<LoadedCapture> loaded =
      LoadCapture(ParseCaptureImage(read.Bytes), PendingSettings, ActiveSettings);
  if (!loaded) {
    ShowNotACaptureFile(Ui());
    return false;
  }

  // A running acquisition goes on with samples of its own, and keeps its progress bar; the
  // window's samples are the file's from now on (see WindowAcquisitionHost).
  const bool acquiring = Acquisition_->Running();
  if (acquiring) AcquisitionHost_->ReleaseWindowSamples();

  CurrentFileName = path;
  ShowWindowTitle();
  PendingSettings = std::move(loaded->PendingSettings);
  ActiveSettings = std::move(loaded->ActiveSettings);
  if (!acquiring) ProgressBar->SetMaximum(static_cast<int>(ActiveSettings.BufferSize));
  ShowSettingsSummary();
  TriggerLevels = loaded->Pattern.TriggerLevels;
  EdgeChannel = loaded->Pattern.EdgeChannel;
  if (loaded->Buttons) ShowChannelButtons(*loaded->Buttons);
  SampleBuffer = std::move(loaded->Samples);
  StatusBar->SetPanelText(kBytesStatusPanel,
                          QString::fromStdString(BytesReadText(loaded->BytesRead)));

  BuildTraces();
  InstallCapture();
  PaintBox1->Repaint();
  return true;
}

void TSDIAppForm::FileSave1Execute() {
  if (SampleBuffer.empty()) return;
  // Samples that arrive while the dialog is open are not written.
  const std::size_t count = SampleBuffer.size();

  const std::optional<QString> chosen = Ui().SaveFileName({kFileFilter, kFileFilterIndex});
  if (!chosen) return;
  const QString name = QString::fromStdString(CaptureSaveName(chosen->toStdString()));
  const std::string path = FileSystemPath(name);

  if (NameTaken(path) &&
      Ui().MessageDlg(MessageKind::Confirmation, QStringLiteral("File already exists. Override?"),
                      mbOK | mbCancel) != mbOK)
    return;

  // An acquisition may have emptied the buffer while the dialog was open.
  if (SampleBuffer.size() < count) {
    ShowIoError(Ui());
    return;
  }
  const std::vector<std::uint8_t> image = BuildCaptureImage(
      ActiveSettings.BufferSize, ActiveSettings.FrequencyIndex, ActiveSettings.TriggerMode,
      TriggerLevels, EdgeChannel, std::span<const Sample>(SampleBuffer.data(), count));
  // Not deleted and created anew, which would lose what the file is: an existing file keeps its
  // mode, owner, group and links, and a failed save leaves it as it was (see WriteCaptureFile).
  if (!WriteCaptureFile(path, image, CaptureFileWrite)) {
    ShowIoError(Ui());
    return;
  }

  CurrentFileName = name;
  ShowWindowTitle();
}

}  // namespace kvx
