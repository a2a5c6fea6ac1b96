/*
 * Runs an export on a pool thread and reports its outcome as a message, empty on success.
 * RunExport makes the bytes, then overwrites the file when Replace is set and otherwise creates it
 * only if it does not exist yet. ExportJob starts one job at a time: Start cancels the previous
 * job, and a cancelled job's result is never emitted.
 */
#include "export/export_job.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

#include "files/file_io.h"

namespace kvx {

namespace {

QString Named(const std::string& path) { return QString::fromLocal8Bit(path.c_str()); }

}  // namespace

QString CannotWriteText(const QString& path, int error) {
  return QStringLiteral("Cannot write %1: %2.")
      .arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

QString RunExport(const ExportTask& task, const std::atomic<bool>& abandoned) {
  const ExportResult made = ExportCapture(*task.Samples, task.FrequencyIndex, task.Request);
  if (!made.Error.empty())
    return QStringLiteral("Cannot export to %1: %2.")
        .arg(Named(task.Path), QString::fromStdString(made.Error));
  // Checked once, after the bytes are made and before the file is touched; a job abandoned after
  // this point still writes.
  if (abandoned) return {};
  if (task.Replace) {
    const FileWriteResult written = WriteCaptureFile(task.Path, made.Bytes);
    return written ? QString() : CannotWriteText(Named(task.Path), written.Error);
  }
  const FileCreateResult created = CreateCaptureFile(task.Path, made.Bytes);
  switch (created.Status) {
    case FileCreateStatus::Created: return {};
    case FileCreateStatus::Exists:
      return QStringLiteral("%1 appeared meanwhile and is left as it is; nothing was written.")
          .arg(Named(task.Path));
    case FileCreateStatus::Failed: break;
  }
  return CannotWriteText(Named(task.Path), created.Error);
}

void ExportJob::Start(ExportTask task) {
  Cancel();
  // Each job gets its own flag, so cancelling an older job cannot stop the new one.
  abandoned_ = std::make_shared<std::atomic<bool>>(false);
  auto* watcher = new QFutureWatcher<QString>(this);
  watcher_ = watcher;
  connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
    watcher->deleteLater();
    // Another job was started or Cancel was called after this one, so its result is dropped.
    if (watcher != watcher_) return;
    watcher_ = nullptr;
    emit Finished(watcher->result());
  });
  // The pool's threads are waited for when the application ends, so that a file being written
  // then is written whole.
  watcher->setFuture(QtConcurrent::run(
      [task = std::move(task), abandoned = abandoned_] { return RunExport(task, *abandoned); }));
}

void ExportJob::Cancel() {
  // The worker thread keeps its own reference to the flag, so it still sees the store after the
  // watcher is gone.
  if (abandoned_) abandoned_->store(true);
  if (watcher_ != nullptr) watcher_->deleteLater();
  watcher_ = nullptr;
}

}  // namespace kvx
