#pragma once
// One export at a time beside the user-interface thread: its bytes made by ExportCapture, then
// written as every save writes them, replacing a file only where the user agreed to. Cancelling
// leaves it behind at once: it then writes nothing it has not begun to write, and reports
// nothing.
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>

#include "capture/samples.h"
#include "export/capture_export.h"

namespace kvx {

struct ExportTask {
  std::shared_ptr<const SampleBuffer> Samples;
  std::uint8_t FrequencyIndex = 0;
  ExportRequest Request;
  std::string Path;      // as the file system spells it
  bool Replace = false;  // what is at Path may be replaced; otherwise nothing is written over it
};

// "Cannot write PATH: REASON.", with the system's words for the error number.
QString CannotWriteText(const QString& path, int error);

// What an export comes to: nothing for a file written whole, otherwise why nothing was written,
// in a sentence for a message box. Runs on the caller's thread; `abandoned` is looked at once
// the bytes are made.
QString RunExport(const ExportTask& task, const std::atomic<bool>& abandoned);

class ExportJob : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~ExportJob() override { Cancel(); }

  void Start(ExportTask task);
  void Cancel();
  bool Running() const { return watcher_ != nullptr; }

 signals:
  // On the thread the job belongs to; `error` as RunExport gives it.
  void Finished(const QString& error);

 private:
  QFutureWatcher<QString>* watcher_ = nullptr;
  std::shared_ptr<std::atomic<bool>> abandoned_;
};

}  // namespace kvx
